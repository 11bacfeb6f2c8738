// The announcements page offscreen against the local backend: an announcement drafted through
// its dialog, published, archived; a draft deleted; the bulk SMS dialog refusing a link without
// a request and a preview without eligible guardians.
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Drives the announcements page in the full application window and confirms publishing, archiving
// and deleting in the database as well as on screen. statusOf finds an announcement by school and
// title and gives an empty string when there is no row, which is how a deleted draft is
// recognised. Multi-line messages are filled in by accessible name, while the other fields go
// through the shared helpers. The SMS test stays within one dialog and reads only what the dialog
// and the snack bar say.
QString statusOf(const TestSchool& school, const QString& title) {
    const QJsonArray rows =
        TestBackend::get().sql(QStringLiteral("SELECT status FROM public.school_announcements "
                                              "WHERE school_id = $1::uuid AND title = $2"),
                               {school.id, title});
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("status")).toString();
}

// setPlainText replaces the whole content, so a second call does not add to the first. If no field
// has the label nothing happens and no failure is raised, so a wrong label shows up only in the
// checks that follow.
void typeMessage(QWidget* dialog, const QString& label, const QString& text) {
    for (QPlainTextEdit* field : dialog->findChildren<QPlainTextEdit*>())
        if (field->accessibleName() == label)
            field->setPlainText(text);
}

// Parent meeting goes from draft to published to archived, while Sports day stays a draft so that
// there is one left to delete.
TEST(CommunicationsPageTest, AnAdministratorDraftsPublishesAndArchivesAnnouncements) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill Basic"));
    // The dialog is told "Specific class" but never which one, so the school's only class has to
    // be filled in by itself. The page is later expected to show Basic 7.
    hill.school.addClass(QStringLiteral("Basic 7"), 7);
    AppWindow window;
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/communications")), QStringLiteral("/communications"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("No announcements yet.")));

    for (const char* title : {"Parent meeting", "Sports day"}) {
        ASSERT_TRUE(press(window.page(), QStringLiteral("Create announcement")));
        QWidget* dialog = shownDialog(&window.window);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, QStringLiteral("Title"), QString::fromLatin1(title));
        ASSERT_TRUE(press(dialog, QStringLiteral("Save draft")));
        EXPECT_TRUE(dialog->isVisible()) << "no message yet: nothing happens";
        typeMessage(dialog, QStringLiteral("Message"), QStringLiteral("Friday at 2 pm."));
        ASSERT_TRUE(
            chooseOption(dialog, QStringLiteral("Audience"), QStringLiteral("Specific class")));
        ASSERT_TRUE(press(dialog, QStringLiteral("Save draft")));
        // The new title has to be on the page before the next round starts, so that the next
        // dialog is not opened while this save is still under way.
        ASSERT_TRUE(drawsSoon(window.page(), QString::fromLatin1(title)));
    }
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("Basic 7")));
    EXPECT_TRUE(showsText(window.page(), QStringLiteral("DRAFT")));

    ASSERT_TRUE(
        clickNear(window.page(), QStringLiteral("Parent meeting"), QStringLiteral("Publish")));
    // The stored status is awaited before the next click, so archiving starts from an announcement
    // that is already published.
    ASSERT_TRUE(waitUntil(
        [&] { return statusOf(hill.school, QStringLiteral("Parent meeting")) == "published"; }));
    ASSERT_TRUE(
        clickNear(window.page(), QStringLiteral("Parent meeting"), QStringLiteral("Archive")));
    ASSERT_TRUE(waitUntil(
        [&] { return statusOf(hill.school, QStringLiteral("Parent meeting")) == "archived"; }));
    ASSERT_TRUE(
        clickNear(window.page(), QStringLiteral("Sports day"), QStringLiteral("Delete draft")));
    ASSERT_TRUE(
        waitUntil([&] { return statusOf(hill.school, QStringLiteral("Sports day")).isEmpty(); }));
    // The row is gone by now, but the page has to follow, so its list is awaited separately.
    EXPECT_TRUE(waitUntil([&] { return !showsText(window.page(), QStringLiteral("Sports day")); }));
}

// No learner or guardian is added to this school, so even an acceptable message has nobody to go
// to.
TEST(CommunicationsPageTest, TheBulkSmsDialogRefusesLinksAndAnEmptyAudience) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Ridge Basic"));
    AppWindow window;
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/communications")), QStringLiteral("/communications"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Send bulk SMS")));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Send bulk SMS")));
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    // The scheme is written in capitals, so a check that knew only lower-case letters would let
    // this link through.
    typeMessage(dialog, QStringLiteral("SMS message"),
                QStringLiteral("Read HTTPS://example.test now"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Preview recipients")));
    EXPECT_TRUE(buttonShowing(dialog, QStringLiteral("Preview recipients")))
        << "no request was made";
    // One character over the limit, set in one go and not typed key by key. The field has to cut
    // it to 320 by itself, which the counter confirms.
    typeMessage(dialog, QStringLiteral("SMS message"), QString(321, QLatin1Char('a')));
    EXPECT_TRUE(showsText(dialog, QStringLiteral("320/320")))
        << "the field takes no 321st character";
    typeMessage(dialog, QStringLiteral("SMS message"), QStringLiteral("School closes at noon."));
    ASSERT_TRUE(press(dialog, QStringLiteral("Preview recipients")));
    EXPECT_EQ(
        snackBarSaying(&window.window,
                       QStringLiteral("Eligible guardians: 0. Live sending supports 1\u2013100 "
                                      "recipients per request.")),
        QStringLiteral(
            "Eligible guardians: 0. Live sending supports 1\u2013100 recipients per request."));
    // With 0 guardians the count is below the lower bound of 1, so the dialog stays open and does
    // not move on to sending.
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
} // namespace velmora::test
