// An ended session on every route, as each role that may open it, against the local backend: with
// the route open, the account's password changes on another device, which ends this session, and
// the route reads again as a person makes it (F5 where the page reloads; a route without reads of
// its own is opened again, which checks the account). The person is asked to sign in again over
// the page, which stays as it was, and is never shown a failure worded as the backend's own or
// the account-error page; once signed in again the page is the same, has read again by itself
// what failed meanwhile, and reads without a failure.
#include "tests/app/features/auth/session_ended.h"
#include "tests/app/widgets/hurried_user.h"
#include "tests/support/qt_printers.h"

#include <QShortcut>

namespace velmora::test {
namespace {

class SessionEndedWalk : public HurriedUser {
protected:
    SessionEndedWalk() { refuseWrites = false; }

    // The account the visit is signed in as.
    StaffAccount visitor() const {
        if (portal())
            return portal()->parent;
        return GetParam().role == QLatin1String("admin") ? school()->school.admin
                                                         : school()->teacher;
    }

    // Whether the page reads again on F5.
    bool reloads() const {
        for (const QShortcut* shortcut : window.page()->findChildren<QShortcut*>()) {
            if (shortcut->key() == QKeySequence(Qt::Key_F5))
                return true;
        }
        return false;
    }

    // The route reads again as a person makes it.
    void readAgain(bool byReload) {
        if (byReload)
            pressF5(window.page());
        else
            EXPECT_EQ(window.open(GetParam().path), GetParam().path);
    }
};

TEST_P(SessionEndedWalk, TheRouteAsksToSignInAgainOverItsPage) {
    StaffAccount account = visitor();
    const QPointer<QWidget> page = window.page();
    const bool byReload = reloads();
    // What the page says of itself before (a term without dates, say), which it says again.
    const QPointer<const app::WorkspacePage> frame = framePage();
    const QString standing = frame ? frame->errorShown() : QString();
    RecordProperty("read", byReload ? "reload" : "opened again");
    endSessionElsewhere(account);

    readAgain(byReload);
    app::SignInAgainDialog* again = offerIn(&window.window);
    ASSERT_NE(again, nullptr) << "no sign-in offered";
    EXPECT_TRUE(showsText(again, sessionExpired));
    EXPECT_EQ(foreignWordingIn(&window.window), QStringList());
    EXPECT_EQ(window.currentPath(), GetParam().path);
    EXPECT_EQ(window.page(), page.data()) << "the page in sight stays";

    typeInto(again, QStringLiteral("Password"), account.password);
    ASSERT_TRUE(press(again, QStringLiteral("Sign in")));
    ASSERT_TRUE(offerGone(&window.window));
    settle();
    EXPECT_EQ(window.currentPath(), GetParam().path);
    EXPECT_EQ(window.page(), page.data()) << "the page is the one left";
    // What failed for want of the session has been read again, unasked, and the end is no
    // longer told anywhere.
    EXPECT_TRUE(waitUntil([&] { return !showsText(&window.window, sessionExpired); }))
        << "the ended session is still told";
    if (frame)
        EXPECT_TRUE(waitUntil([&] { return !frame || frame->errorShown() == standing; }))
            << "the page read itself again: " << frame->errorShown().toStdString();

    if (byReload) {
        readAgain(true);
        settle();
        if (frame)
            EXPECT_EQ(frame->errorShown(), standing) << "the page reads as before";
    }
    EXPECT_EQ(foreignWordingIn(&window.window), QStringList());
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, SessionEndedWalk, ::testing::ValuesIn(everyStaffVisit()),
                         nameOf);

} // namespace
} // namespace velmora::test
