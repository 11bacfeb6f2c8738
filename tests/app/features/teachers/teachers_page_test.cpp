// The teachers page against the local backend, clicking what an administrator sees: inviting a
// teacher (the mail reaches the outbox), deleting the pending invitation, assigning subjects in
// classes for a year, removing a teacher; and a failed reload, which keeps the lists it had.
#include "app/core/config/app_config.h"
#include "app/features/teachers/teachers_page.h"
#include "app/widgets/selectable_link.h"
#include "platform/host/plugin_registry.h"
#include "platform/ui/url_launcher.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;
using test::clickNear;
using test::clickText;
using test::shownDialog;
using test::showsText;
using test::TestBackend;
using test::waitUntil;

namespace {

// Works the teachers page through its visible texts and dialogs and confirms the outcome in the
// database, the mail outbox and the clipboard. The fixture holds just the window; the tests create
// their own school, sign in its administrator and open the page, in that order, so that rows put
// in beforehand are there when it loads. Texts are looked for in the whole window rather than in
// the page, which takes in dialogs and messages too. One test follows an invitation and the
// assignments from start to end, the others cover a quick second Return and a reload that fails.
class TeachersPageTest : public ::testing::Test {
protected:
    QWidget* root() { return &window.window; }
    ::testing::AssertionResult shows(const QString& text) { return test::showsSoon(root(), text); }
    // Finds a tick box of the assignments grid by its accessible name, such as "Science in Basic
    // 5". Null means that no visible box has the name, which the test also uses to prove that a
    // subject is not offered in a class.
    QAbstractButton* box(QWidget* dialog, const QString& name) {
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->accessibleName() == name && button->isVisible())
                return button;
        }
        return nullptr;
    }

    test::AppWindow window{1280, 900};
};

} // namespace

// The school is built so that the grid has something to tell apart: two academic years, Basic 5
// with Science and English, Basic 6 with Science alone, and one assignment in the earlier year.
// Kofi gets the new assignments, while Yaw is there to be removed at the end.
TEST_F(TeachersPageTest, AnAdministratorInvitesAssignsAndRemovesTeachers) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    const test::StaffAccount yaw =
        hill.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Yaw Mensah"));
    const QString earlier = hill.school.addYear(QStringLiteral("2024/2025"));
    hill.school.addYear(QStringLiteral("2025/2026"));
    const QString basic5 = hill.school.addClass(QStringLiteral("Basic 5"), 5);
    const QString basic6 = hill.school.addClass(QStringLiteral("Basic 6"), 6);
    const QJsonArray subjects = TestBackend::get().sql(
        "INSERT INTO public.subjects (school_id, name, code, phase) VALUES "
        "($1::uuid, 'Science', 'SCI', 'Basic 2–9'), ($1::uuid, 'English', 'ENG', 'Basic 2–9') "
        "RETURNING id, name",
        {hill.school.id});
    QString science, english;
    // The rows are matched by name because the order of returned rows is not relied on. Whatever
    // is not "Science" is taken as English, so a third subject in the insert would need a change
    // here.
    for (const QJsonValue& row : subjects)
        (row.toObject().value("name").toString() == "Science" ? science : english) =
            row.toObject().value("id").toString();
    // English is left out for Basic 6, and this is the gap that the grid later shows without a
    // box.
    TestBackend::get().sql("INSERT INTO public.class_subjects (school_id, class_id, subject_id) "
                           "VALUES ($1::uuid, $2::uuid, $3::uuid), ($1::uuid, $2::uuid, $4::uuid), "
                           "($1::uuid, $5::uuid, $3::uuid) RETURNING id",
                           {hill.school.id, basic5, science, english, basic6});
    // An assignment of an earlier year.
    TestBackend::get().sql(
        "INSERT INTO public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, "
        "academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, $5::uuid) RETURNING id",
        {hill.school.id, hill.teacher.userId, basic6, science, earlier});

    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/teachers")), QStringLiteral("/teachers"));
    ASSERT_TRUE(shows(QStringLiteral("Kofi Boateng")));
    // The count on the page spans the years: the one assignment found here belongs to 2024/2025,
    // not to the latest year.
    EXPECT_TRUE(showsText(root(), QStringLiteral("1 assignment")));
    ASSERT_TRUE(shows(QStringLiteral("No invitations yet.")));

    // Inviting: both fields are needed; the role chosen is sent.
    ASSERT_TRUE(clickText(root(), QStringLiteral("Invite teacher")));
    QWidget* invite = shownDialog(root());
    ASSERT_NE(invite, nullptr);
    // Sent with both fields empty, the form has to answer with the message and stay open, as the
    // same dialog is filled in next.
    ASSERT_TRUE(test::press(invite, QStringLiteral("Send invitation")));
    ASSERT_TRUE(shows(QStringLiteral("Please enter the teacher name and email address.")));
    EXPECT_TRUE(invite->isVisible());
    const QString email = TestBackend::uniqueEmail(QStringLiteral("ama"));
    test::typeInto(invite, QStringLiteral("Teacher name"), QStringLiteral("Ama Owusu"));
    // The address is typed in capitals with spaces around it. The outbox and the list are later
    // searched with its lower-case form, so the test fails unless the address is trimmed and
    // lowered on the way.
    test::typeInto(invite, QStringLiteral("Email address"),
                   QStringLiteral("  ") + email.toUpper() + QStringLiteral(" "));
    ASSERT_TRUE(test::choose(invite, QStringLiteral("Role"), QStringLiteral("Class teacher")));
    ASSERT_TRUE(test::press(invite, QStringLiteral("Send invitation")));
    ASSERT_TRUE(shows(QStringLiteral("The invitation for Ama Owusu has been created.")));
    // The dialog is looked up again because the form has given way to another one, which shows the
    // result.
    QWidget* created = shownDialog(root());
    ASSERT_TRUE(showsText(created, QStringLiteral("Invitation link")));
    ASSERT_TRUE(test::press(created, QStringLiteral("Copy link")));
    ASSERT_TRUE(shows(QStringLiteral("Invitation link copied to clipboard.")));
    // The copied text is the reference for what follows: the link shown and the link opened must
    // both equal it.
    const QString link = QApplication::clipboard()->text();
    // The link is shown whole, as selectable text, wrapped inside the dialog.
    auto* shownLink = created->findChild<app::SelectableLink*>();
    ASSERT_NE(shownLink, nullptr);
    EXPECT_EQ(shownLink->toPlainText(), link);
    // Three checks for a wrapped link: it lies within its parent, its right edge is inside the
    // window, and it is at least as high as its text needs at that width.
    EXPECT_TRUE(shownLink->parentWidget()->rect().contains(shownLink->geometry()));
    EXPECT_LE(shownLink->mapTo(root(), QPoint(shownLink->width(), 0)).x(), root()->width());
    EXPECT_GE(shownLink->height(), shownLink->heightForWidth(shownLink->width()));
    // One and a half font heights is the dividing line between one row and two: with a font height
    // of 16, a link of 24 or less would still count as a single row.
    EXPECT_GT(shownLink->height(), shownLink->fontMetrics().height() * 3 / 2)
        << "a link longer than the dialog is wide takes more than one line";
    EXPECT_FALSE(TestBackend::get().lastEmailLink(email.toLower()).isEmpty())
        << "the invitation mail is in the outbox";
    // "Open link": the link is of the application's own scheme and reaches its own link handler
    // through the launcher, as the runner wires it.
    ui::DesktopUrlLauncher launcher;
    QList<QUrl> handled;
    // Links with the application's own scheme go to this handler, which just collects them, so the
    // test can see what was opened.
    launcher.openOwnLinksWith(app::AppConfig::deepLinkScheme(),
                              [&handled](const QUrl& opened) { handled.append(opened); });
    const QString launcherName = QString::fromLatin1(platform::plugin_names::urlLauncher);
    platform::PluginRegistry::instance().registerPlugin(launcherName, &launcher);
    // The result is kept and asserted later on purpose. The registry holds a pointer to a local
    // launcher, and an ASSERT that left the test at this point would skip the unregistering and
    // leave that pointer behind.
    const bool pressed = test::press(created, QStringLiteral("Open link"));
    platform::PluginRegistry::instance().unregisterPlugin(launcherName);
    ASSERT_TRUE(pressed);
    // Comparing the whole list proves that the link arrived once and unchanged.
    EXPECT_EQ(handled, QList<QUrl>{QUrl(link)});
    EXPECT_FALSE(showsText(root(), QStringLiteral("Could not open the invitation link.")));
    ASSERT_TRUE(test::press(created, QStringLiteral("Done")));
    ASSERT_TRUE(shows(QStringLiteral("Pending")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("class teacher")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("Expires ")));

    // Deleting the pending invitation takes its row away at once.
    ASSERT_TRUE(clickNear(root(), email.toLower(), QStringLiteral("Delete pending invitation")));
    ASSERT_TRUE(shows(QStringLiteral("Delete the invitation for ") + email.toLower() +
                      QStringLiteral("? Its email link will stop working.")));
    ASSERT_TRUE(test::press(shownDialog(root()), QStringLiteral("Delete invitation")));
    ASSERT_TRUE(shows(QStringLiteral("Pending invitation deleted.")));
    ASSERT_TRUE(shows(QStringLiteral("No invitations yet.")));

    // Teaching assignments of the latest year; the earlier year's stay as they were.
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Kofi Boateng"), QStringLiteral("Manage")));
    ASSERT_TRUE(shows(QStringLiteral("Teaching assignments")));
    QWidget* grid = shownDialog(root());
    // The boxes appear after the dialog does, so the first one is waited for before others are
    // looked up and clicked.
    ASSERT_TRUE(waitUntil([&] { return box(grid, QStringLiteral("Science in Basic 5")); }));
    EXPECT_NE(test::findWidgetByText(grid, QStringLiteral("2025/2026")), nullptr);
    // Nothing is selected although Kofi teaches Science in Basic 6 in 2024/2025: the grid opens on
    // the latest year and counts that year's boxes.
    EXPECT_TRUE(showsText(grid, QStringLiteral("0 selected")));
    EXPECT_EQ(box(grid, QStringLiteral("English in Basic 6")), nullptr) << "a dash, no box";
    // Going to the earlier year and back shows that the ticks belong to the chosen year: Science
    // in Basic 6 is ticked in 2024/2025 and clear in 2025/2026.
    ASSERT_TRUE(test::choose(grid, QStringLiteral("Academic year"), QStringLiteral("2024/2025")));
    EXPECT_TRUE(box(grid, QStringLiteral("Science in Basic 6"))->isChecked());
    ASSERT_TRUE(test::choose(grid, QStringLiteral("Academic year"), QStringLiteral("2025/2026")));
    EXPECT_FALSE(box(grid, QStringLiteral("Science in Basic 6"))->isChecked());
    box(grid, QStringLiteral("Science in Basic 5"))->click();
    box(grid, QStringLiteral("English in Basic 5"))->click();
    EXPECT_TRUE(showsText(grid, QStringLiteral("2 selected")));
    ASSERT_TRUE(test::press(grid, QStringLiteral("Save assignments")));
    // The message counts the two boxes just saved, while the page then says three, because the
    // assignment of the earlier year is added. The subjects read English before Science, though
    // Science was ticked first.
    ASSERT_TRUE(shows(QStringLiteral("2 teaching assignments saved successfully.")));
    ASSERT_TRUE(shows(QStringLiteral("English • Science")));
    EXPECT_TRUE(showsText(root(), QStringLiteral("3 assignments")));
    // Counted over all years: two new rows and the old one make three. A save that replaced the
    // teacher's rows regardless of year would leave two.
    EXPECT_EQ(TestBackend::get()
                  .sql("SELECT id FROM public.teacher_assignments WHERE teacher_user_id = $1::uuid",
                       {hill.teacher.userId})
                  .size(),
              3);

    // Removing a teacher.
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Yaw Mensah"), QStringLiteral("Remove teacher")));
    ASSERT_TRUE(shows(QStringLiteral("Remove Yaw Mensah from this school? Their school access will "
                                     "be removed.")));
    ASSERT_TRUE(test::press(shownDialog(root()), QStringLiteral("Remove")));
    ASSERT_TRUE(shows(QStringLiteral("Teacher removed.")));
    ASSERT_TRUE(waitUntil([&] { return !showsText(root(), QStringLiteral("Yaw Mensah")); }));
    // The row that made Yaw a member of the school must be gone from the table, not merely hidden
    // in the list.
    EXPECT_TRUE(TestBackend::get()
                    .sql("SELECT id FROM public.school_users WHERE id = $1::uuid", {yaw.userId})
                    .isEmpty());
}

// Return twice in quick succession in "Invite teacher": the first sends the invitation, and the
// second, which comes as "Invitation created" opens, does nothing there (it neither copies the
// link nor closes the dialog before the link was seen). That dialog opens on "Done", not on
// "Copy link", and a Return once it has opened closes it.
TEST_F(TeachersPageTest, ASecondQuickReturnNeverActsInTheInvitationCreated) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/teachers")), QStringLiteral("/teachers"));
    ASSERT_TRUE(shows(QStringLiteral("No invitations yet.")));
    // A known text on the clipboard makes an unwanted copy visible: if "Copy link" is pressed by
    // mistake, this text is replaced.
    QApplication::clipboard()->setText(QStringLiteral("what the user copied before"));
    // The time within which a Return still belongs to the hand that pressed before, longer than
    // the test ever takes to press the second.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->keyboardInputInterval();
    // The interval is a setting of the whole application, so the guard puts it back even when an
    // ASSERT leaves the test early. Otherwise later tests would run with the long one.
    const auto restored = qScopeGuard([&] { hints->setKeyboardInputInterval(interval); });

    ASSERT_TRUE(clickText(root(), QStringLiteral("Invite teacher")));
    QWidget* invite = shownDialog(root());
    ASSERT_NE(invite, nullptr);
    test::typeInto(invite, QStringLiteral("Teacher name"), QStringLiteral("Ama Owusu"));
    test::typeInto(invite, QStringLiteral("Email address"),
                   TestBackend::uniqueEmail(QStringLiteral("ama")));
    // 600,000 milliseconds are ten minutes, so the second Return counts as a quick one however
    // slow the machine is.
    hints->setKeyboardInputInterval(600'000);
    QTest::keyClick(test::fieldLabelled(invite, QStringLiteral("Email address")), Qt::Key_Return);
    ASSERT_TRUE(shows(QStringLiteral("The invitation for Ama Owusu has been created.")));
    // The pointer turns null when the dialog is deleted, so the checks below can tell a dialog
    // that was closed and destroyed from one still open.
    QPointer<QWidget> created = shownDialog(root());
    ASSERT_NE(created, nullptr);
    // The key goes to the widget with the focus, where a real Return would land, or to the dialog
    // itself when nothing in it has the focus.
    QTest::keyClick(created->focusWidget() ? created->focusWidget() : created.data(),
                    Qt::Key_Return);
    EXPECT_TRUE(created && created->isVisible()) << "the second Return closed it unseen";
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("what the user copied before"))
        << "the second Return copied the link";

    // With the long interval still set, the deliberate Return further down would be taken for a
    // quick repeat as well and would not close the dialog.
    hints->setKeyboardInputInterval(interval);
    ASSERT_TRUE(test::waitUntilOpened(created));
    EXPECT_EQ(test::visibleText(created->focusWidget()), QStringLiteral("Done"));
    ASSERT_TRUE(test::keyOnOpened(created));
    EXPECT_TRUE(waitUntil([&] { return !created || !created->isVisible(); }));
    ASSERT_TRUE(shows(QStringLiteral("Pending")));
    // Checked once more at the end, so that the Return that closed the dialog is covered too: it
    // pressed "Done" and copied nothing.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("what the user copied before"));
}

TEST_F(TeachersPageTest, AFailedReloadSaysSoAndKeepsTheListsItHad) {
    const test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/teachers")), QStringLiteral("/teachers"));
    ASSERT_TRUE(shows(QStringLiteral("Kofi Boateng")));
    // The concrete type is needed to call load directly, which starts the reload at a chosen
    // moment, after the row has been deleted.
    auto* page = qobject_cast<app::TeachersPage*>(window.page());
    ASSERT_NE(page, nullptr);

    // The administrator's staff row goes away under the page: every read now fails.
    TestBackend::get().sql("DELETE FROM public.school_users WHERE id = $1::uuid RETURNING id",
                           {hill.school.admin.userId});
    page->load();
    ASSERT_TRUE(shows(QStringLiteral("Your school profile could not be found.")));
    // Another reload (the shell's profile refresh) may still be drawing its busy panel.
    EXPECT_TRUE(waitUntil([&] { return showsText(root(), QStringLiteral("Kofi Boateng")); }));
    // This text would mean that the failed read had been taken for a school without teachers.
    EXPECT_FALSE(showsText(root(), QStringLiteral("No teachers yet.")));
}
