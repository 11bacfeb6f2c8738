// Screenshots of the account pages and the workspace shell at their breakpoints, for a person to
// look at. tools/screenshots runs it under Xvfb against a throwaway local backend; it is built
// with the tests but is not one of them.
#include "app/core/assessment/sba_register_service.h"
#include "app/core/config/app_config.h"
#include "app/core/elections/election_records.h"
#include "app/core/elections/election_service.h"
#include "app/core/exams/exam_schedule_service.h"
#include "app/core/exams/exam_service.h"
#include "app/core/school/classes_service.h"
#include "app/core/staff/teachers_service.h"
#include "app/core/teacher_workspace/teacher_tools_service.h"
#include "app/core/timetable/timetable_service.h"
#include "app/features/landing/landing_page.h"
#include "app/features/platform_admin/platform_admin_home_page.h"
#include "app/features/settings/report_style_settings.h"
#include "app/shell/app_shell.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "app/theme/styles.h"
#include "app/widgets/birth_date_field.h"
#include "app/widgets/date_field.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/workspace_page.h"
#include "app/widgets/school_setup_checklist.h"
#include "app/widgets/support_ticket_detail_sheet.h"
#include "app/widgets/term_progress_card.h"
#include "app/widgets/today_lessons_card.h"
#include "app/widgets/velmora_assistant_sheet.h"
#include "app/widgets/velmora_support_sheet.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/documents/document_presenter.h"
#include "tests/app/features/auth/session_ended.h"
#include "tests/app/features/elections/election_fixture.h"
#include "tests/support/analytics_school.h"
#include "tests/support/dashboard_school.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/exam_school.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/guardian_sms_school.h"
#include "tests/support/hurried_hand.h"
#include "tests/support/large_school.h"
#include "tests/support/layout_settles.h"
#include "tests/support/marks_school.h"
#include "tests/support/mock_school.h"
#include "tests/support/page_helpers.h"
// Screenshots of the account pages, the workspace shell and the staff HR page at their
// breakpoints, for a person to look at. tools/screenshots runs it under Xvfb against a throwaway
// local backend; it is built with the tests but is not one of them.
#include "app/core/common/money.h"
#include "app/core/common/request_key.h"
#include "app/core/fees/fees_service.h"
#include "app/core/payroll/payroll_service.h"
#include "app/core/results/results_service.h"
#include "app/core/staff/staff_hr_service.h"
#include "tests/app/features/staff_hr/staff_hr_page_driver.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/markup_school.h"
#include "tests/support/page_session.h"
#include "tests/support/portal_school.h"
#include "tests/support/results_school.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/timetable_school.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Saves what the screen shows of the window, as `import -window root` would, cut to the window.
void shoot(QWidget& window, const QString& name) {
    // The condition never holds, so this wait ends only at its 400 ms limit: a fixed pause between
    // the caller's last resize, click or page change and the grab. Each shot therefore costs at
    // least 400 ms, and a state that lasts less than that after an action will be gone from the
    // image. NotificationsAndCommunications holds an answer back for 4000 ms for that reason.
    waitUntil([] { return false; }, std::chrono::milliseconds(400));
    // Without the variable the images go to the working directory. The folder must already exist:
    // QPixmap::save does not create it and answers false, which the check below reports.
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR", QStringLiteral("."));
    // Window id 0 makes grabWindow read the screen itself, cut to this rectangle, and not the
    // widget's own drawing. That is why menus, sheets and separate top-level windows standing over
    // the window show in its image, such as the file dialog of GesStatistics. Anything else
    // covering that part of the screen would show too, and parts of the window off the screen
    // would be missing.
    const QRect area = window.frameGeometry();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    // An EXPECT and not an ASSERT: one image that cannot be written marks the test failed under
    // its name, and the remaining shots are still taken.
    EXPECT_TRUE(shot.save(QDir(folder).filePath(name + QStringLiteral(".png"))))
        << name.toStdString();
}

// Lets the tests pass an AppWindow straight in. The grab needs the QWidget inside it, while
// resize, open and signInAs belong to the AppWindow around it.
void shoot(AppWindow& window, const QString& name) {
    shoot(window.window, name);
}

// Narrows the window to each width in turn at the given height and shoots it there; the window
// stays at the last width.
void shootAtWidths(AppWindow& window, int height,
                   std::initializer_list<std::pair<int, const char*>> shots) {
    // The widths are taken in the order written, each resize starting from the width before it. A
    // caller can use this to lead a window down in steps, as the elections pages do by passing 800
    // on the way from 1280 to 420.
    for (const auto& [width, name] : shots) {
        window.resize(width, height);
        shoot(window, QString::fromLatin1(name));
    }
}

// The page at the widths a person checks it at: wide, medium and a phone's.
void shootAtThreeWidths(AppWindow& window, const QString& name) {
    // The height is read once, before the loop, so the three images share the height the window
    // has on entry. The name gets the width appended: "exams" gives exams-1280, exams-800 and
    // exams-420. Callers that go on afterwards must widen the window again, because it is left at
    // 420.
    const int height = window.window.height();
    for (const int width : {1280, 800, 420}) {
        window.resize(width, height);
        shoot(window, name + QStringLiteral("-%1").arg(width));
    }
}

// An account of the test backend without a school yet.
StaffAccount newcomer() {
    // Only the email, password and user id are filled in; the other members keep their defaults.
    // The tests therefore use such an account to sign a window in, or as the subject of a row or
    // an invitation, and do not make service calls through its client. The email is made unique
    // because several tests create a newcomer in the same backend.
    StaffAccount account;
    account.email = TestBackend::uniqueEmail(QStringLiteral("newcomer"));
    account.password = QStringLiteral("newcomer-password");
    account.userId = TestBackend::get().createUser(account.email, account.password);
    return account;
}

// The fixture the screenshot tests share. It keeps no state between tests: each one builds its own
// school and windows, so any single test can be run on its own to renew its images.
class Screenshots : public ::testing::Test {
protected:
    // Runs before each test and sets up the whole application object, not one window. The widgets
    // that some tests show without an AppWindow, such as the landing page, the bare WorkspacePage
    // and single cards, are drawn with the application's theme for this reason.
    void SetUp() override {
        app::initResources();
        app::AppTheme::apply(*qApp);
    }
};

// Walks the pages a person meets before having a school: sign-in, registration and password
// recovery in one window without an account, then the school set-up in a second window signed in
// as a newcomer.
TEST_F(Screenshots, AccountPages) {
    AppWindow wide(1280, 800);
    // open answers with the path the window ended on, without any query. Comparing it with the
    // path asked for stops the test when the visit was sent elsewhere, since the image would then
    // show another page under this name. SessionEndedWhileWorking uses the same answer the other
    // way round, to expect a redirect.
    ASSERT_EQ(wide.open(QStringLiteral("/login")), QStringLiteral("/login"));
    shoot(wide, QStringLiteral("sign-in"));
    wide.resize(1280, 900);
    ASSERT_EQ(wide.open(QStringLiteral("/register")), QStringLiteral("/register"));
    shoot(wide, QStringLiteral("registration-wide"));
    wide.resize(420, 900);
    shoot(wide, QStringLiteral("registration-narrow"));
    // The longest sentence a password field says under it: 40 letters "ɛ" pass the 72-byte limit.
    const QString tooLong(40, QChar(0x025B));
    // The letter U+025B takes two bytes in UTF-8, so 40 of them make 80 bytes, over the limit of
    // 72 although they are only 40 characters. The same text goes into both fields, so that the
    // two do not differ and the length is what is complained of.
    typeInto(wide.page(), QStringLiteral("Password"), tooLong);
    typeInto(wide.page(), QStringLiteral("Confirm password"), tooLong);
    // Pressed with the other fields still empty, at the width of 420 set above, so the image shows
    // the form's messages in the narrowest layout.
    ASSERT_TRUE(clickText(wide.page(), QStringLiteral("Create account")));
    shoot(wide, QStringLiteral("registration-password-limit-narrow"));
    wide.resize(1280, 800);
    ASSERT_EQ(wide.open(QStringLiteral("/forgot-password")), QStringLiteral("/forgot-password"));
    shoot(wide, QStringLiteral("password-recovery"));

    // A separate window, because the pages above are visited without an account and this one needs
    // a signed-in user who belongs to no school.
    AppWindow setup(1000, 900);
    setup.signInAs(newcomer());
    ASSERT_EQ(setup.open(QStringLiteral("/school-setup")), QStringLiteral("/school-setup"));
    shoot(setup, QStringLiteral("set-up"));
}

// Shows the frame around the pages in two roles: the administrator's with its menu beside the page
// and then as a drawer, and the teacher's with the help menu and the sheet opened from it.
TEST_F(Screenshots, WorkspaceShell) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    AppWindow window(1280, 800);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/marks")), QStringLiteral("/marks"));
    shoot(window, QStringLiteral("shell-wide"));

    window.resize(760, 800);
    // The shell changes its layout after the resize, not necessarily within it. Looking for the
    // drawer's button before the wide layout is gone could find none that is visible, and the
    // image would show the closed shell.
    ASSERT_TRUE(waitUntil([&] { return !window.shell()->usesWideLayout(); }));
    // The button carries an icon and no text, so it is found by its tool tip. The check for
    // visibility passes over a button of the same tip that the present layout keeps hidden.
    for (QToolButton* button : window.shell()->findChildren<QToolButton*>()) {
        if (button->isVisible() && button->toolTip() == QLatin1String("Open menu"))
            button->click();
    }
    shoot(window, QStringLiteral("shell-drawer"));

    AppWindow teacher(1280, 800);
    teacher.signInAs(hill.teacher);
    ASSERT_EQ(teacher.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
    shoot(teacher, QStringLiteral("shell-teacher"));
    for (QToolButton* button : teacher.shell()->findChildren<QToolButton*>()) {
        if (button->isVisible() && button->toolTip() == QLatin1String("Help and support"))
            button->click();
    }
    shoot(teacher, QStringLiteral("shell-help-menu"));
    // The menu is looked up by its object name because it has no text of its own to search for.
    // Nothing is asserted here: if no menu is found, the next image simply shows the page without
    // a sheet.
    if (auto* menu = teacher.shell()->findChild<QMenu*>(QStringLiteral("shellHelpMenu"))) {
        // Triggering an action from code runs it but does not close the popup, as a person's click
        // would. The menu is closed by hand, or it would stand over the sheet in the next image.
        menu->actions().first()->trigger();
        menu->close();
    }
    shoot(teacher, QStringLiteral("shell-sheet"));
}

// Builds one paper with a section and two questions through the exam service, adds two questions
// to the bank, and then shoots the page and the dialog for a manual question.
TEST_F(Screenshots, Examinations) {
    const ExamSchool exams = ExamSchool::create(QStringLiteral("Hill View Basic School"));
    app::exams::ExamService service(*exams.school.admin.client);
    // The id in the reply ties the rest together: the section needs the paper's id, and each
    // question below needs the ids of both the paper and the section.
    const QString paperId =
        runTask(service.createPaper(exams.basic7Period, QStringLiteral("End-of-Term Examination"),
                                    QStringLiteral("MATH-B7-T1-ETE"),
                                    QStringLiteral("Answer all questions. Show your working."), 90,
                                    10))
            .value(QStringLiteral("id"))
            .toString();
    const QString sectionId =
        runTask(service.addSection(paperId, QStringLiteral("Section A"),
                                   QStringLiteral("Answer all questions in this section."), 1))
            .value(QStringLiteral("id"))
            .toString();
    // One short question and one long enough to wrap, so that both row heights appear in the
    // paper.
    const QStringList texts{QStringLiteral("What is the value of 3 x 4?"),
                            QStringLiteral("Explain why every even number greater than 2 is not "
                                           "prime, with an example.")};
    for (int i = 0; i < texts.size(); ++i) {
        app::exams::ExamQuestion question;
        question.paperId = paperId;
        question.sectionId = sectionId;
        // The loop counts from 0 and the sequence numbers start at 1, so the two questions get 1
        // and 2.
        question.sequenceNo = i + 1;
        question.questionText = texts.at(i);
        question.questionType = QStringLiteral("short_answer");
        question.marks = 3;
        runTask(service.addQuestion(question));
    }
    exams.addBankQuestion(QStringLiteral("Name the smallest prime number."));
    exams.addBankQuestion(QStringLiteral("Which of these is a multiple of 7?"), true,
                          QStringLiteral("multiple_choice"), QStringLiteral("1"),
                          QStringLiteral("[\"14\", \"15\", \"16\", \"17\"]"));

    AppWindow window(1440, 900);
    window.signInAs(exams.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/exams")), QStringLiteral("/exams"));
    // The click is made inside the wait because the list arrives after the page has opened. The
    // condition is tried until the text is there and clicked; the first success ends the wait, so
    // the paper is clicked once.
    ASSERT_TRUE(waitUntil(
        [&] { return clickText(window.page(), QStringLiteral("End-of-Term Examination")); }));
    // The section comes with the paper's detail, which loads after the click. Waiting for it keeps
    // the image from showing an opened but still empty paper.
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("Section A")); }));
    shoot(window, QStringLiteral("exams-wide"));
    window.resize(900, 900);
    shoot(window, QStringLiteral("exams-narrow"));
    shootAtThreeWidths(window, QStringLiteral("exams"));
    // shootAtThreeWidths leaves the window at 420. The dialog is meant to be seen on a wide
    // window, so the width is set before it is opened.
    window.resize(1280, 900);
    ASSERT_TRUE(
        waitUntil([&] { return clickText(window.page(), QStringLiteral("Add manual question")); }));
    shoot(window, QStringLiteral("exams-question-dialog"));
}

// A refused save told where the user typed: the question bank's review stays open with the
// marks as typed and the refusal above its actions.
TEST_F(Screenshots, RefusedSaveInItsDialog) {
    const DashboardSchool school = DashboardSchool::create(QStringLiteral("Hill Basic School"));
    AppWindow window(1366, 900);
    window.signInAs(school.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/question-bank")), QStringLiteral("/question-bank"));
    ASSERT_TRUE(waitUntil([&] { return press(window.page(), QStringLiteral("Edit")); }));
    // shownDialog answers null when no dialog is on view, so the pointer is checked before
    // anything is typed into it.
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, QStringLiteral("Marks"), QStringLiteral("-2"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save review")));
    // The refusal must be on view before the first resize; otherwise the images would show the
    // form as typed, without an answer.
    ASSERT_TRUE(showsSoon(dialog, QStringLiteral("Marks cannot be negative. Enter 0 or more.")));
    shootAtWidths(
        window, 900,
        {{1366, "refused-save-1366"}, {800, "refused-save-800"}, {420, "refused-save-420"}});
}

// Shows the marks grid with rows in different states, at widths on both sides of its layout
// changes, and then scrolled down to the grid where the page is narrow.
TEST_F(Screenshots, MarksEntry) {
    const MarksSchool hill =
        MarksSchool::create({QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Boateng"),
                             QStringLiteral("Esi Owusu"), QStringLiteral("Yaw Darko")},
                            QStringLiteral("Hill View Basic School"));
    const QString period = hill.addPeriod(hill.termId);
    // Four learners in three states: the first two have both marks stored (24 and 56, 3 and 47),
    // the third gets a mark that is typed but not saved, and the fourth has none. One image so
    // shows stored, unsaved and empty rows together.
    hill.storeMark(period, hill.learnerIds.at(0), hill.classScoreId, QStringLiteral("24"));
    hill.storeMark(period, hill.learnerIds.at(0), hill.examId, QStringLiteral("56"));
    hill.storeMark(period, hill.learnerIds.at(1), hill.classScoreId, QStringLiteral("3"));
    hill.storeMark(period, hill.learnerIds.at(1), hill.examId, QStringLiteral("47"));
    AppWindow window(1280, 900);
    window.signInAs(hill.teacher);
    // The period goes into the address, so the grid opens on it without a choice being made on the
    // page first.
    window.open(QStringLiteral("/marks?period=") + period);
    waitUntil([&] { return showsText(window.page(), QStringLiteral("Learner marks")); });
    // The cells carry no visible label of their own, so the right one is found by its accessible
    // name, made of the learner and the column. Keys are sent rather than a text set, so that the
    // cell reacts as it does to a person typing.
    for (QLineEdit* cell : window.page()->findChildren<QLineEdit*>()) {
        if (cell->accessibleName() == QStringLiteral("Esi Owusu — Internal Assessment (IAS)"))
            QTest::keyClicks(cell, QStringLiteral("27.5"));
    }
    shoot(window, QStringLiteral("marks-wide"));
    // From 1400 pixels of page the buttons stand beside the title.
    window.resize(1800, 900);
    shoot(window, QStringLiteral("marks-1800"));
    window.resize(1366, 900);
    shoot(window, QStringLiteral("marks-1366"));
    window.resize(760, 900);
    shoot(window, QStringLiteral("marks-narrow"));
    // The maximum is read after the resize because the range depends on the layout: a narrower
    // page is usually taller. Every scroll area of the page is moved, both the page's own and any
    // inside it, so that the end of the grid comes up.
    for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    shoot(window, QStringLiteral("marks-narrow-grid"));
    // The page has another height at 800 than at 760, so the areas are scrolled to their ends
    // again and not left where the last shot had them.
    window.resize(800, 900);
    for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    shoot(window, QStringLiteral("marks-800-grid"));
}

// Shows the results of one period twice: first calculated with one learner lacking a mark, then
// complete and approved, with the dialog for sending results by SMS.
TEST_F(Screenshots, ResultsPage) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill View Basic School"),
                              {QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Asare"),
                               QStringLiteral("Abena Owusu-Ansah"), QStringLiteral("Yaw Darko"),
                               QStringLiteral("Esi Boateng")});
    // One row for each of the first four learners, class score first and examination second. The
    // second pair has halves, 20.5 and 49.5, to show marks with decimals in the table.
    const double marks[][2] = {{25, 60}, {20.5, 49.5}, {28, 66}, {12, 30}};
    for (int learner = 0; learner < 4; ++learner)
        hill.mark(hill.mathematicsPeriod, learner, marks[learner][0], marks[learner][1]);
    // The fifth learner has a class score of 18 and no examination mark when the results are
    // calculated, so the first images include an incomplete learner.
    hill.mark(hill.mathematicsPeriod, 4, 18, std::nullopt);
    hill.addGuardian(0, QStringLiteral("0244123456"));
    hill.calculate(hill.mathematicsPeriod);
    // The id is percent-encoded because it is put into a query; a reserved character in it would
    // otherwise cut the value short.
    const QString location = QStringLiteral("/results?period=") +
                             QString::fromUtf8(QUrl::toPercentEncoding(hill.mathematicsPeriod));

    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(location), QStringLiteral("/results"));
    // The answer of this wait is not checked, as in several tests here: if the rows do not come in
    // time, the image is still taken and shows what the page had instead.
    waitUntil(
        [&] { return findWidgetByText(window.page(), QStringLiteral("Ama Mensah")) != nullptr; });
    shoot(window, QStringLiteral("results-wide"));
    shootAtWidths(window, 900,
                  {{800, "results-medium"}, {420, "results-narrow"}, {340, "results-narrowest"}});

    // Gives the fifth learner the missing examination mark. The order of the three calls matters:
    // the marks are completed, then the results calculated from them, and only then is the period
    // set to approved.
    hill.mark(hill.mathematicsPeriod, 4, std::nullopt, 55);
    hill.calculate(hill.mathematicsPeriod);
    hill.setStatus(hill.mathematicsPeriod, QStringLiteral("approved"));
    // A new window signs in and loads the page after the change. The first window still holds the
    // rows it read before the approval.
    AppWindow approved(1280, 900);
    approved.signInAs(hill.school.admin);
    ASSERT_EQ(approved.open(location), QStringLiteral("/results"));
    waitUntil(
        [&] { return buttonShowing(approved.page(), QStringLiteral("Results SMS")) != nullptr; });
    shoot(approved, QStringLiteral("results-approved"));
    clickText(approved.page(), QStringLiteral("Results SMS"));
    // The dialog's "Close" button is taken as the sign that the dialog is built. It is searched in
    // the whole window, as dialogs stand over the page and not in it.
    waitUntil([&] { return buttonShowing(&approved.window, QStringLiteral("Close")) != nullptr; });
    shoot(approved, QStringLiteral("results-sms-dialog"));
}

// Follows one invitation from both sides: as a visitor who opens the link from the email, and as
// the same person signed in, who finds it waiting in a list.
TEST_F(Screenshots, TeacherInvitationPages) {
    const TestSchool hill = TestSchool::create(QStringLiteral("Hill View Basic School"));
    const StaffAccount invited = newcomer();
    // The invitation is made by the real service call as the administrator, and not by a row
    // written to the database, because the test needs the email that it sends.
    runTask(app::staff::TeachersService(*hill.admin.client)
                .addTeacher(invited.email, QStringLiteral("Kofi Boateng"),
                            QStringLiteral("class_teacher")));
    // Only the query of the emailed link is used. It is put behind the application's own route, so
    // the address the link itself points to does not matter here.
    const QUrl link(TestBackend::get().lastEmailLink(invited.email));

    AppWindow window(1280, 900);
    ASSERT_EQ(window.open(QStringLiteral("/teacher-invitation?") + link.query()),
              QStringLiteral("/teacher-invitation"));
    ASSERT_TRUE(
        waitUntil([&] { return showsText(window.page(), QStringLiteral("Kofi Boateng")); }));
    shoot(window, QStringLiteral("teacher-invitation"));
    // These two clicks follow each other with nothing typed between them, so the next image shows
    // the form as it answers an empty submission.
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Continue with a password")));
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Create Teacher Account")));
    window.resize(420, 900);
    shoot(window, QStringLiteral("teacher-invitation-narrow"));

    AppWindow pending(1280, 800);
    // The invited person already has an account, made by newcomer, so the pending invitation can
    // be shown by signing in, without finishing the form above.
    pending.signInAs(invited);
    ASSERT_EQ(pending.open(QStringLiteral("/teacher-invitations")),
              QStringLiteral("/teacher-invitations"));
    ASSERT_TRUE(
        waitUntil([&] { return showsText(pending.page(), QStringLiteral("School code")); }));
    shoot(pending, QStringLiteral("pending-invitations"));
    pending.resize(420, 800);
    shoot(pending, QStringLiteral("pending-invitations-narrow"));
    // Opens the question and stops there. The invitation stays unaccepted.
    ASSERT_TRUE(clickText(pending.page(), QStringLiteral("Review and accept invitation")));
    shoot(pending, QStringLiteral("pending-invitations-question"));
}

// Shows a member of staff whose seat at a school waits for an answer. The state is written
// straight to the database instead of being reached through the pages.
TEST_F(Screenshots, WaitingSeat) {
    const TestSchool hill = TestSchool::create(QStringLiteral("Hill View Basic School"));
    const StaffAccount owner = newcomer();
    // All three statements take the same two parameters, the user as $1 and the school as $2, so
    // one loop can run them. They run in the order written: the membership, then the staff
    // profile, then the waiting seat, all for one account.
    for (const char* statement :
         {"INSERT INTO public.school_users (id, school_id, role, full_name) VALUES ($1::uuid, "
          "$2::uuid, 'class_teacher', 'Kofi Boateng') RETURNING id",
          "INSERT INTO public.staff_profiles (staff_user_id, school_id) VALUES ($1::uuid, "
          "$2::uuid) RETURNING staff_user_id",
          "INSERT INTO velmora_private.waiting_seats (user_id, school_id) VALUES ($1::uuid, "
          "$2::uuid) RETURNING user_id"})
        TestBackend::get().sql(QString::fromLatin1(statement), {owner.userId, hill.id});

    AppWindow window(1280, 800);
    window.signInAs(owner);
    ASSERT_EQ(window.open(QStringLiteral("/teacher-invitations")),
              QStringLiteral("/teacher-invitations"));
    ASSERT_TRUE(waitUntil([&] {
        return showsText(window.page(), QStringLiteral("A school seat waits for your answer"));
    }));
    shoot(window, QStringLiteral("waiting-seat"));
    window.resize(420, 800);
    shoot(window, QStringLiteral("waiting-seat-narrow"));
    // "Decline" asks before it acts. The question is shot and left unanswered, so the seat is
    // still waiting when the test ends.
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Decline")));
    shoot(window, QStringLiteral("waiting-seat-decline-question"));
}

// Shows the classes, subjects and teachers pages of a school with the standard structure, an
// assigned teacher and an open invitation, along with the dialogs that change them.
TEST_F(Screenshots, SchoolStructurePages) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    hill.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Abena Sarpong"));
    hill.school.addYear(QStringLiteral("2025/2026"));
    // Creates the classes and their subjects by the application's own service. The statement below
    // and the clicks near "Basic 6" rely on what it made, so it has to come first.
    runTask(
        app::school::ClassesService(*hill.school.admin.client).setupStandardAcademicStructure());
    // Gives one teacher a row for each subject of the classes at levels 5 and 6, in each academic
    // year of the school. Written as one INSERT from a SELECT, because the test does not know the
    // ids that the set-up gave the classes and subjects.
    TestBackend::get().sql(
        "INSERT INTO public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, "
        "academic_year_id) SELECT c.school_id, $2::uuid, c.id, s.subject_id, y.id FROM "
        "public.classes c JOIN public.class_subjects s ON s.class_id = c.id JOIN "
        "public.academic_years y ON y.school_id = c.school_id WHERE c.school_id = $1::uuid AND "
        "c.level IN (5, 6) RETURNING id",
        {hill.school.id, hill.teacher.userId});
    const QString invitee = TestBackend::uniqueEmail(QStringLiteral("invitee"));
    const QString name = QStringLiteral("Esi Appiah");
    const QString role = QStringLiteral("teacher");
    // An address without an account, so the teachers page has an unanswered invitation to list
    // beside the members of staff.
    runTask(app::staff::TeachersService(*hill.school.admin.client).addTeacher(invitee, name, role));

    AppWindow window(1280, 860);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/classes")), QStringLiteral("/classes"));
    shoot(window, QStringLiteral("classes-wide"));
    shootAtWidths(window, 900, {{700, "classes-narrow"}, {420, "classes-phone"}});
    window.resize(1280, 860);
    // Each class has the same buttons, so the click is aimed at the one near the text "Basic 6". A
    // plain click by text could land on another class.
    clickNear(&window.window, QStringLiteral("Basic 6"), QStringLiteral("Class teacher"));
    shoot(window, QStringLiteral("classes-class-teacher"));
    // The dialog covers the page, so it is closed before the next button is looked for.
    // shownDialog is called afresh each time because each button opens a new dialog.
    press(shownDialog(&window.window), QStringLiteral("Cancel"));
    clickNear(&window.window, QStringLiteral("Basic 6"), QStringLiteral("Subjects"));
    shoot(window, QStringLiteral("classes-subjects"));
    press(shownDialog(&window.window), QStringLiteral("Done"));

    ASSERT_EQ(window.open(QStringLiteral("/subjects")), QStringLiteral("/subjects"));
    shoot(window, QStringLiteral("subjects-wide"));
    shootAtWidths(window, 900, {{640, "subjects-narrow"}, {420, "subjects-phone"}});

    window.resize(1280, 860);
    ASSERT_EQ(window.open(QStringLiteral("/teachers")), QStringLiteral("/teachers"));
    shoot(window, QStringLiteral("teachers-wide"));
    window.resize(700, 900);
    shoot(window, QStringLiteral("teachers-narrow"));
    window.resize(1280, 860);
    clickNear(&window.window, QStringLiteral("Kofi Boateng"), QStringLiteral("Manage"));
    shoot(window, QStringLiteral("teachers-assignments"));
    press(shownDialog(&window.window), QStringLiteral("Cancel"));
    // Closing may take a moment. "Invite teacher" is clicked only after the dialog is gone, since
    // the button lies on the page under it.
    waitUntil([&] { return !showsDialog(&window.window); });
    if (clickText(window.page(), QStringLiteral("Invite teacher"))) {
        QWidget* invite = shownDialog(&window.window);
        typeInto(invite, QStringLiteral("Teacher name"), QStringLiteral("Ama Owusu"));
        typeInto(invite, QStringLiteral("Email address"),
                 TestBackend::uniqueEmail(QStringLiteral("ama")));
        press(invite, QStringLiteral("Send invitation"));
        // The window is searched and not the dialog that was typed into, because the answer to the
        // invitation may stand in another dialog.
        waitUntil([&] { return showsText(&window.window, QStringLiteral("Invitation link")); });
        shoot(window, QStringLiteral("teachers-invitation-created"));
        window.resize(420, 860);
        shoot(window, QStringLiteral("teachers-invitation-created-phone"));
    }
}

// Shoots the manual as a visitor without an account, and the help and about pages as a signed-in
// administrator, all three at the same widths.
TEST_F(Screenshots, HelpAndAboutPages) {
    AppWindow visitor(1200, 860);
    for (const int width : {600, 900, 1200}) {
        // The page is opened again after each resize, so that each image shows a page laid out for
        // its width from the start and standing at its top.
        visitor.resize(width, 860);
        ASSERT_EQ(visitor.open(QStringLiteral("/manual")), QStringLiteral("/manual"));
        shoot(visitor, QStringLiteral("manual-%1").arg(width));
    }
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    AppWindow window(1200, 860);
    window.signInAs(hill.school.admin);
    for (const int width : {600, 900, 1200}) {
        window.resize(width, 860);
        ASSERT_EQ(window.open(QStringLiteral("/help")), QStringLiteral("/help"));
        shoot(window, QStringLiteral("help-%1").arg(width));
        ASSERT_EQ(window.open(QStringLiteral("/about")), QStringLiteral("/about"));
        shoot(window, QStringLiteral("about-%1").arg(width));
        // Done after the shot of the top and before the next width. The next pass opens the help
        // page first, so the scrolled position does not carry over.
        for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        shoot(window, QStringLiteral("about-%1-end").arg(width));
    }
}

// The router sends every visit to "/" onward, so the landing page is shown on its own.
TEST_F(Screenshots, LandingPage) {
    // A fresh page for each width, so each one starts unscrolled. It is a plain widget without an
    // AppWindow: no router and no account are involved.
    for (const int width : {420, 600, 900, 1200}) {
        app::LandingPage page;
        page.resize(width, 860);
        page.show();
        shoot(page, QStringLiteral("landing-%1").arg(width));
        QScrollBar* bar = page.scrollArea()->verticalScrollBar();
        int part = 1;
        // The page is 860 high, and the first shot has shown its top. The parts start at 860 and
        // move by 760, so from the second part on, neighbours share 100 pixels. With a maximum of
        // 2000 the steps are 860, 1620 and 2380; the bar holds the last at 2000, which shows the
        // foot, and 3140 ends the loop.
        for (int at = 860; at < bar->maximum() + 860; at += 760) {
            bar->setValue(at);
            shoot(page, QStringLiteral("landing-%1-part%2").arg(width).arg(part++));
        }
    }
}

// Shows the learner register and the admissions list with their editors. The school has four
// enrolled learners, one without a class, and four applications in different states.
TEST_F(Screenshots, LearnersAndAdmissions) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    const QString year = hill.school.addYear(QStringLiteral("2026/2027"));
    // The year is made current by a direct statement, before the window reads the school. The
    // enrolments and applications below all belong to this year.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = $1::uuid "
                       "RETURNING id"),
        {year});
    const QString basic4 = hill.school.addClass(QStringLiteral("Basic 4"), 4);
    for (const QString& name : {QStringLiteral("Yaw Boateng"), QStringLiteral("Kwame Amankwah"),
                                QStringLiteral("Esi Ofori"), QStringLiteral("Ama Mensah")}) {
        // Each name takes two rows: the learner, and an enrolment that ties the learner to Basic 4
        // in the current year. The enrolment needs the learner's id, so the two cannot be swapped.
        const QString learner = hill.school.addStudent(name);
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, "
                           "class_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                           "$4::uuid) RETURNING id"),
            {hill.school.id, learner, basic4, year});
    }
    // A fifth learner without an enrolment, to show how the register treats someone who is in no
    // class.
    hill.school.addStudent(QStringLiteral("Abena Asare"));
    const QStringList statuses{QStringLiteral("submitted"), QStringLiteral("waitlisted"),
                               QStringLiteral("rejected"), QStringLiteral("under_review")};
    // One application for each status in the list. The index also makes the rows differ: for 0 to
    // 3 the names run from "Applicant 1" to "Applicant 4", and the telephone numbers end in 0100
    // to 0103.
    for (int index = 0; index < statuses.size(); ++index)
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.admission_applications (school_id, "
                           "academic_year_id, full_name, guardian_name, guardian_phone, "
                           "requested_class_id, status) VALUES ($1::uuid, $2::uuid, $3, "
                           "'Efua Quaye', '024 555 010' || $4, $5::uuid, $6) RETURNING id"),
            {hill.school.id, year, QStringLiteral("Applicant %1").arg(index + 1),
             QString::number(index), basic4, statuses[index]});

    AppWindow window(1280, 860);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/students")), QStringLiteral("/students"));
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("Esi Ofori")); }));
    shoot(window, QStringLiteral("students-wide"));
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Add learner")));
    shoot(window, QStringLiteral("learner-editor"));
    window.resize(420, 860);
    // The editor stays open while the window shrinks from 1280 to 420. Its layout has to come to
    // rest first, or the image could catch it between the two widths.
    ASSERT_TRUE(layoutSettles(&window.window));
    shoot(window, QStringLiteral("learner-editor-phone"));
    clickText(&window.window, QStringLiteral("Cancel"));
    window.resize(760, 900);
    // A fixed pause of 300 ms on top of the one in shoot, for the editor to close and the list to
    // be laid out again at the new width. Nothing on the page could be waited for instead, as its
    // texts are the same before and after.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    shoot(window, QStringLiteral("students-narrow"));
    window.resize(420, 860);
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    shoot(window, QStringLiteral("students-phone"));
    for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    shoot(window, QStringLiteral("students-phone-end"));
    // Comes last for this page: it overwrites nothing taken above, since its names end in the
    // width and the others in a word, and it leaves the window at 420.
    shootAtThreeWidths(window, QStringLiteral("students"));

    window.resize(1280, 860);
    ASSERT_EQ(window.open(QStringLiteral("/admissions")), QStringLiteral("/admissions"));
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("Applicant 1")); }));
    shoot(window, QStringLiteral("admissions-wide"));
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("New admission")));
    shoot(window, QStringLiteral("admission-form"));
    clickText(&window.window, QStringLiteral("Cancel"));
    window.resize(700, 900);
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    shoot(window, QStringLiteral("admissions-narrow"));
    shootAtThreeWidths(window, QStringLiteral("admissions"));
}

// Scrolls the page shown in window to its end, to shoot what lies below the first screen.
void scrollToEnd(AppWindow& window) {
    // The hidden areas are left alone. The maximum is the one known at this moment: a list that
    // builds rows only near the visible part can grow once it is scrolled. Callers that must reach
    // the true end call this repeatedly inside waitUntil and check for the last row.
    for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
        if (area->isVisible())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
}

// The register of a school of 2,000 learners: its first page, at its top and scrolled to the
// pager, wide and at a phone's width.
TEST_F(Screenshots, StudentsOfALargeSchool) {
    const TestSchool school = TestSchool::create(QStringLiteral("Large Basic School"));
    // One statement makes the 2,000 rows, which is far quicker than 2,000 calls. Even numbers are
    // female and odd ones male, and the padded numbers keep names and codes equally long: number 7
    // becomes "Learner 0007" with the code STU00007.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.students (school_id, full_name, gender, student_code) "
                       "SELECT $1::uuid, 'Learner ' || lpad(n::text, 4, '0'), CASE WHEN n % 2 = 0 "
                       "THEN 'Female' ELSE 'Male' END, 'STU' || lpad(n::text, 5, '0') FROM "
                       "generate_series(1, 2000) n RETURNING id"),
        {school.id});
    AppWindow window(1366, 900);
    window.signInAs(school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/students")), QStringLiteral("/students"));
    // The highest number is on the first page, so the register runs from the end of the series
    // backwards.
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Learner 2000")));
    for (const int width : {1366, 420}) {
        window.resize(width, 900);
        // The second width starts where the first one ended, at the foot of the page, so the areas
        // are put back to the top before the layout is awaited.
        for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(0);
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("students-2000-%1").arg(width));
        // The first page runs from Learner 2000 down to Learner 1951, which is 50 rows. Scrolling
        // once may not reach the last of them, since rows are built as they come near, so it is
        // repeated until that row is in view.
        ASSERT_TRUE(waitUntil([&] {
            scrollToEnd(window);
            return showsTextInView(window.page(), QStringLiteral("Learner 1951"));
        }));
        shoot(window, QStringLiteral("students-2000-end-%1").arg(width));
    }
}

// The pages whose lists run long, in a school of 2,000 learners, 5,000 portal accounts, 120 staff,
// 1,000 announcements and AI drafts and an election of every Basic 7 to 9 learner: each at its top
// and at the end of its list (End pressed in its first row), wide and at a phone's width.
TEST_F(Screenshots, LongListsOfALargeSchool) {
    const DashboardSchool school = largeSchool(QStringLiteral("Hillview Large School"));
    // What one pass of the loop needs: the address, the stem of the image names, a piece of text
    // proving that the rows are there, and the role to sign in with. The role defaults to the
    // administrator, so only the exception has to say so.
    struct Page {
        const char* path;
        const char* name;
        const char* row; // shown once the list is drawn
        bool classTeacher = false;
    };
    const Page pages[] = {
        {"/students", "large-students", "STU0"},
        {"/teachers", "large-teachers", "Bench Staff"},
        {"/payroll", "large-payroll-staff", "Bench Staff"},
        {"/class-learners", "large-class-learners", "Learner 0", true},
        {"/elections", "large-voter-register", "(STU0"},
        {"/communications", "large-announcements", "Bench notice"},
        {"/question-bank", "large-question-bank", "Bench question"},
        {"/portal-access", "large-portal-access", "Guardian 0"},
    };
    for (const Page& page : pages) {
        // Names the page in the message of a failure. Without it the same assertion line would
        // serve eight pages, and the report would not tell which of them failed.
        SCOPED_TRACE(page.path);
        // Each page gets its own window, because the roles differ and a long list from the page
        // before should not influence the next.
        AppWindow window(1366, 900);
        window.signInAs(page.classTeacher ? school.classTeacher : school.school.admin);
        ASSERT_EQ(window.open(QString::fromLatin1(page.path)), QString::fromLatin1(page.path));
        // The voter register belongs to an election, so the page has to have one chosen before its
        // rows can appear. The other pages show their list as soon as they open.
        if (QString::fromLatin1(page.path) == QLatin1String("/elections"))
            ASSERT_TRUE(waitUntil([&] {
                return chooseOption(window.page(), QStringLiteral("Election"),
                                    QStringLiteral("Bench election (draft)"));
            }));
        ASSERT_TRUE(showsSoon(window.page(), QString::fromLatin1(page.row)));
        for (const int width : {1366, 420}) {
            window.resize(width, 900);
            // At the second width the list still stands at its end from the key press of the
            // first, so everything is put back to the top.
            for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
                area->verticalScrollBar()->setValue(0);
            ASSERT_TRUE(layoutSettles(&window.window));
            shoot(window, QStringLiteral("%1-%2").arg(QLatin1String(page.name)).arg(width));
            // End in the list's first row that has a control.
            app::LongList* list = nullptr;
            // A page may hold more than one such list. The visible one with the most rows is
            // taken, which is the long one this test is about; on a tie the first found stays.
            for (app::LongList* shown : window.page()->findChildren<app::LongList*>())
                if (shown->isVisible() && (!list || shown->count() > list->count()))
                    list = shown;
            ASSERT_NE(list, nullptr);
            QWidget* control = nullptr;
            // Finds the first visible control of the row that Tab can reach. The policies are bit
            // flags, and strong focus contains the Tab flag, so the bit is tested instead of
            // comparing the whole value.
            for (QWidget* part : list->rowWidget(0)->findChildren<QWidget*>())
                if (!control && (part->focusPolicy() & Qt::TabFocus) && part->isVisible())
                    control = part;
            ASSERT_NE(control, nullptr);
            // The window is brought to the front before the focus is set, since a widget in a
            // window that is not active does not hold the application's keyboard focus.
            window.window.activateWindow();
            control->setFocus(Qt::TabFocusReason);
            QTest::keyClick(control, Qt::Key_End);
            ASSERT_TRUE(layoutSettles(&window.window));
            // The end was reached by one key press, without scrolling by hand, so the last row
            // must really be built and visible. An EXPECT, so the image that shows what went wrong
            // is still taken.
            EXPECT_TRUE(drawnInView(list->rowWidget(list->count() - 1)));
            shoot(window, QStringLiteral("%1-end-%2").arg(QLatin1String(page.name)).arg(width));
        }
    }
}

// Shows the staff HR page in three widths and three tabs, and then its dialogs. The records are
// made through the HR service, so they pass the same checks as ones typed by a person.
TEST_F(Screenshots, StaffHr) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    const StaffAccount esi =
        hill.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Esi Owusu-Mensah"));
    hill.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Yaw Darko"));
    app::staff::StaffHrService service(*hill.school.admin.client);
    app::staff::StaffProfileForm profile;
    profile.staffUserId = esi.userId;
    profile.status = QStringLiteral("on_leave");
    profile.employmentType = QStringLiteral("part_time");
    profile.staffCode = QStringLiteral("HV-021");
    profile.jobTitle = QStringLiteral("Basic 6 class teacher");
    runTask(service.saveProfile(profile));
    // Read once and used for all dates below, so that the records still agree with each other if
    // midnight passes while the test runs.
    const QDate today = QDate::currentDate();
    runTask(service.saveAttendance(today, esi.userId, QStringLiteral("leave")));
    runTask(service.saveAttendance(today, hill.teacher.userId, QStringLiteral("present")));
    // The leave runs from three days ago to sixty days ahead, so it covers today and fits the
    // attendance of "leave" saved above. The second one lies wholly in the future, from day 7 to
    // day 9, and carries no note.
    runTask(service.createLeave({esi.userId, QStringLiteral("maternity"), today.addDays(-3),
                                 today.addDays(60), QStringLiteral("Maternity leave")}));
    runTask(service.createLeave(
        {hill.teacher.userId, QStringLiteral("study"), today.addDays(7), today.addDays(9), {}}));

    StaffHrPageDriver page(hill.school.admin, 1280, 900);
    ASSERT_EQ(page.open(), QStringLiteral("/staff"));
    const QList<QPair<int, QString>> widths{{1280, QStringLiteral("wide")},
                                            {760, QStringLiteral("narrow")},
                                            {480, QStringLiteral("phone")}};
    // One width at a time, through the tabs inside it. The nine names are built from both: the
    // width's word and the last word of the tab in lower case, so "Staff directory" on the wide
    // window gives staff-wide-directory.
    for (const auto& [width, name] : widths) {
        page.window().resize(width, 900);
        for (const char* tab : {"Staff directory", "Attendance", "Leave"}) {
            ASSERT_TRUE(page.clickTab(QString::fromLatin1(tab)));
            shoot(page.window(),
                  QStringLiteral("staff-") + name + QLatin1Char('-') +
                      QString::fromLatin1(tab).section(QLatin1Char(' '), -1).toLower());
        }
    }
    // The loop ended at 480 on the Leave tab. Both the width and the tab are set again, because
    // the dialogs below are meant for the wide layout.
    page.window().resize(1280, 900);
    ASSERT_TRUE(page.clickTab(QStringLiteral("Staff directory")));
    // Each entry has the same button, so the driver is told whose entry to click in.
    ASSERT_TRUE(
        page.clickInEntry(QStringLiteral("Esi Owusu-Mensah"), QStringLiteral("Edit HR profile")));
    shoot(page.window(), QStringLiteral("staff-profile-editor"));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Cancel")));
    ASSERT_TRUE(page.clickTab(QStringLiteral("Leave")));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Record leave")));
    shoot(page.window(), QStringLiteral("staff-record-leave"));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Cancel")));
    ASSERT_TRUE(page.clickInEntry(QStringLiteral("Esi Owusu-Mensah"), QStringLiteral("Review")));
    shoot(page.window(), QStringLiteral("staff-review-leave"));
    // The review on a wide window and a phone's: each of its three answers read whole.
    for (const int width : {1366, 420}) {
        // Closes the review left open by the lines above or by the pass before. The dialog has to
        // be opened at the width it is shot at, not narrowed while open, so it is rejected,
        // awaited and then opened again.
        if (showsDialog(page.root()))
            qobject_cast<QDialog*>(shownDialog(page.root()))->reject();
        ASSERT_TRUE(waitUntil([&] { return !showsDialog(page.root()); }));
        page.window().resize(width, 900);
        ASSERT_TRUE(
            page.clickInEntry(QStringLiteral("Esi Owusu-Mensah"), QStringLiteral("Review")));
        ASSERT_TRUE(showsSoon(page.root(), QStringLiteral("Keep pending")));
        shoot(page.window(), QStringLiteral("staff-review-leave-%1").arg(width));
    }
}

// Each list scrolled to its end, a row saved from there: the learner register after "Edit learner"
// and "Save learner", and the staff HR leave register after a review, at a laptop's width and a
// phone's. The saved row stays in view.
TEST_F(Screenshots, ListsKeepTheirPlaceThroughASave) {
    // One school serves both widths. The saves in the first pass change a learner and a leave
    // record, and the second pass works on the same lists.
    const DashboardSchool made = DashboardSchool::create(QStringLiteral("Hill View Basic School"));
    made.lengthenLists();
    // Takes a page and not a window, because it serves both kinds used below: an AppWindow and the
    // one inside the HR page's driver.
    const auto toTheEnds = [](QWidget* page) {
        for (QScrollArea* area : page->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    };
    for (const int width : {1366, 420}) {
        AppWindow window(width, 900);
        window.signInAs(made.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/students")), QStringLiteral("/students"));
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Walk Learner")));
        toTheEnds(window.page());
        ASSERT_TRUE(layoutSettles(&window.window));
        // The list builds only the rows near what is in sight: Ama Mensah's, near its end, is
        // found as a user finds it, by scrolling down to it.
        ASSERT_TRUE(scrollUntilInView(window.page(), QStringLiteral("Ama Mensah")));
        ASSERT_TRUE(chooseFromMenu(toolButtonOnLine(window.page(), QStringLiteral("Ama Mensah"),
                                                    QStringLiteral("Learner actions")),
                                   QStringLiteral("Edit learner")));
        ASSERT_TRUE(clickText(&window.window, QStringLiteral("Save learner")));
        // The same page object is asked after the save whether it is still loading. A save reloads
        // the page in place; it does not open another.
        const auto* learnerPage = qobject_cast<app::WorkspacePage*>(window.page());
        // Two things have to be over: the editor must be gone and the reload that follows the save
        // must have ended. The first alone would allow an image of the page while it is loading.
        ASSERT_TRUE(waitUntil([&] {
            return !showsText(&window.window, QStringLiteral("Save learner")) &&
                   !learnerPage->isLoading();
        }));
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("students-after-edit-%1").arg(width));

        StaffHrPageDriver staff(made.school.admin, width, 900);
        ASSERT_EQ(staff.open(), QStringLiteral("/staff"));
        ASSERT_TRUE(staff.clickTab(QStringLiteral("Leave")));
        toTheEnds(staff.window().page());
        ASSERT_TRUE(layoutSettles(staff.root()));
        // The leave is reviewed from the scrolled position and without going back to the top. What
        // is on trial is whether the list keeps that place through the reload that follows.
        ASSERT_TRUE(staff.clickInEntry(QStringLiteral("Walk Staff 01"), QStringLiteral("Review")));
        ASSERT_TRUE(clickText(staff.root(), QStringLiteral("Approve")));
        // An EXPECT, because a wrong message does not prevent the image; the settling below is
        // what the image depends on.
        EXPECT_EQ(staff.snack(), QStringLiteral("Leave approved."));
        ASSERT_TRUE(staff.settled());
        ASSERT_TRUE(layoutSettles(staff.root()));
        shoot(staff.window(), QStringLiteral("staff-after-review-%1").arg(width));
    }
}

// The results of a period longer than the table's box, scrolled to their end, page and table,
// after F5, at a laptop's width and a phone's: the rows at the end stay in view.
TEST_F(Screenshots, ResultsAfterAReloadWhileScrolled) {
    const DashboardSchool made = DashboardSchool::create(QStringLiteral("Hill View Basic School"));
    made.lengthenLists();
    made.addResults();
    for (const int width : {1366, 420}) {
        AppWindow window(width, 900);
        window.signInAs(made.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/results")), QStringLiteral("/results"));
        ASSERT_TRUE(
            waitUntil([&] { return showsText(window.page(), QStringLiteral("Walk Learner")); }));
        // The layout must rest before the scrolling: the maximum read from a bar is only as right
        // as the layout behind it.
        ASSERT_TRUE(layoutSettles(&window.window));
        for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        ASSERT_TRUE(layoutSettles(&window.window));
        auto* page = qobject_cast<app::WorkspacePage*>(window.page());
        // F5 reaches the page of the window in front.
        window.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
        // The spy is set up before the key is pressed, so that the start of the reload cannot slip
        // by unseen.
        QSignalSpy loads(page, &app::WorkspacePage::loadingChanged);
        QTest::keyClick(page, Qt::Key_F5);
        // The signal has to be there right after the key press. Without this check, the wait below
        // could be met at once by a page that never began to reload, and the image would prove
        // nothing.
        ASSERT_FALSE(loads.isEmpty()) << "F5 reloads";
        ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("results-after-f5-%1").arg(width));
    }
}

// Shows the mock examinations: the list with one published and one unpublished sitting, the set-up
// dialog with its refusals, one sitting's marks, results and progress, and the index numbers.
TEST_F(Screenshots, Mocks) {
    const MockSchool mocks = MockSchool::create(QStringLiteral("Hill View Basic School"));
    const QString first =
        mocks.createSitting(QStringLiteral("Mock 1"), QStringLiteral("2026-10-05"));
    // Three learners, one entry each in every call. The first sitting is complete and then
    // published; the second has an entry without a mark, and it stays unpublished.
    mocks.saveMarks(first, QStringLiteral("Paper 1"), {"25", "50", "0"});
    mocks.saveMarks(first, QStringLiteral("Paper 2"), {"25", "100", "0"});
    mocks.saveMarks(first, QStringLiteral("Combined"), {"60", "70", "80"});
    mocks.publish(first);
    const QString second =
        mocks.createSitting(QStringLiteral("Mock 2"), QStringLiteral("2026-11-02"));
    mocks.saveMarks(second, QStringLiteral("Paper 1"), {"50", "", "0"});
    mocks.saveMarks(second, QStringLiteral("Paper 2"), {"50", "100", "0"});
    mocks.saveMarks(second, QStringLiteral("Combined"), {"65", "70", "75"});
    AppWindow window(1280, 900);
    window.signInAs(mocks.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/mocks")), QStringLiteral("/mocks"));
    // The second sitting was created last, so its card on the page shows that both have arrived.
    ASSERT_TRUE(
        waitUntil([&] { return showsText(window.page(), QStringLiteral("Mock 2 — Basic 9")); }));
    shoot(window, QStringLiteral("mocks-wide"));
    window.resize(760, 900);
    shoot(window, QStringLiteral("mocks-narrow"));
    shootAtThreeWidths(window, QStringLiteral("mocks"));
    window.resize(1280, 900);
    ASSERT_TRUE(
        waitUntil([&] { return clickText(window.page(), QStringLiteral("Create mock sitting")); }));
    ASSERT_TRUE(waitUntil(
        [&] { return showsText(&window.window, QStringLiteral("Create Basic 9 mock")); }));
    shoot(window, QStringLiteral("mocks-setup-dialog"));
    ASSERT_TRUE(clickText(&window.window, QStringLiteral("Cancel")));
    // The set-up's refusal before any paper is added, on a wide window and a phone's.
    for (const int width : {1366, 420}) {
        // The dialog is opened anew at each width, after the resize, since a person would meet it
        // that way.
        window.resize(width, 900);
        ASSERT_TRUE(waitUntil(
            [&] { return clickText(window.page(), QStringLiteral("Create mock sitting")); }));
        ASSERT_TRUE(waitUntil(
            [&] { return showsText(&window.window, QStringLiteral("Create Basic 9 mock")); }));
        QWidget* dialog = shownDialog(&window.window);
        // Pressed at once, before any paper is added, so the first refusal is the one about the
        // number of papers.
        press(dialog, QStringLiteral("Create sitting"));
        showsSoon(&window.window, QStringLiteral("Add between 1 and 50 papers."));
        shoot(window, QStringLiteral("mocks-setup-refused-%1").arg(width));
        // Refused again with a sentence of two lines at a phone's width.
        typeInto(dialog, QStringLiteral("Sitting title"), QString());
        // The title is now empty, and this check answers before the one about the papers: no paper
        // was added in between, yet the message is another one.
        press(dialog, QStringLiteral("Create sitting"));
        showsSoon(&window.window,
                  QStringLiteral("Choose the class, academic year and sitting title."));
        shoot(window, QStringLiteral("mocks-setup-refused-again-%1").arg(width));
        ASSERT_TRUE(clickText(&window.window, QStringLiteral("Cancel")));
        // The next pass clicks a button on the page, so the dialog has to be gone and not merely
        // closing.
        ASSERT_TRUE(waitUntil([&] { return !showsDialog(&window.window); }));
    }
    window.resize(1280, 900);
    // Both sittings have an "Open" button, so the one near the second sitting's title is aimed at.
    // It is the incomplete one, which the images below are about.
    ASSERT_TRUE(waitUntil([&] {
        return clickNear(&window.window, QStringLiteral("Mock 2 — Basic 9"),
                         QStringLiteral("Open"));
    }));
    ASSERT_TRUE(waitUntil(
        [&] { return showsText(window.page(), QStringLiteral("Mock index: NOT ASSIGNED")); }));
    shoot(window, QStringLiteral("mock-sitting-marks-wide"));
    window.resize(760, 900);
    shoot(window, QStringLiteral("mock-sitting-marks-narrow"));
    shootAtThreeWidths(window, QStringLiteral("mock-sitting"));
    window.resize(1280, 900);
    // The same two steps for both sections. The image takes the last word in lower case, giving
    // mock-sitting-results and mock-sitting-progress. The pause of 800 ms stands in for a text to
    // wait for, which the two sections do not share.
    for (const char* section : {"Learner results", "Mock progress"}) {
        ASSERT_TRUE(waitUntil([&] { return press(window.page(), QString::fromUtf8(section)); }));
        waitUntil([] { return false; }, std::chrono::milliseconds(800));
        shoot(window, QStringLiteral("mock-sitting-") +
                          QString::fromUtf8(section).section(QLatin1Char(' '), -1).toLower());
    }
    ASSERT_TRUE(waitUntil(
        [&] { return press(window.page(), QStringLiteral("Assign mock index numbers")); }));
    ASSERT_TRUE(waitUntil(
        [&] { return showsText(&window.window, QStringLiteral("Basic 9 mock index numbers")); }));
    shoot(window, QStringLiteral("mock-index-dialog"));
}

// Scrolls the page shown in window so that the widget showing text stands near the top.
void scrollTo(AppWindow& window, const QString& text) {
    // The text is looked for in the page, and the first scroll area found there is taken as the
    // page's own.
    QWidget* shown = findWidgetByText(window.page(), text);
    QScrollArea* area = window.page()->findChild<QScrollArea*>();
    // When the text or the area is missing, the page simply stays where it is. The caller is not
    // told, so the image then shows the old position.
    if (!shown || !area)
        return;
    // The position is measured against the area's content and not the window, so it does not
    // depend on how far the page is scrolled now. 24 pixels are left above the widget: one at 500
    // scrolls to 476, and one at 10 to 0, since the difference is held at zero.
    const int top = shown->mapTo(area->widget(), QPoint(0, 0)).y();
    area->verticalScrollBar()->setValue(std::max(0, top - 24));
}

// Fills a WorkspacePage by hand with title, subtitle, two actions and an error banner. No router,
// account or backend takes part, so what the image shows comes from the frame alone.
TEST_F(Screenshots, WorkspaceFrame) {
    app::WorkspacePage page;
    page.setWindowTitle(QStringLiteral("Classes & Academic Structure"));
    page.setSubtitle(QStringLiteral("Build the class ladder first, then control the subjects "
                                    "available to each class."));
    page.addAction(app::theme::button(QStringLiteral("Add class")));
    page.addAction(
        app::theme::button(QStringLiteral("Subject catalogue"), app::theme::ButtonStyle::Outlined));
    // An empty function is enough: it tells the page that it can be reloaded, and nothing here
    // presses the button.
    page.setReload([] {});
    page.showError(QStringLiteral("Connection problem — Please check your internet connection "
                                  "and try again."));
    page.body()->addWidget(app::theme::label(QStringLiteral("Basic 7A · 32 learners")));
    // The pairs 599 and 600, and 999 and 1000, lie one pixel apart, so that both sides of each
    // change of layout are shown; 420 and 1280 are the ends. The same page is resized each time,
    // and show has no effect after the first pass.
    for (const int width : {420, 599, 600, 999, 1000, 1280}) {
        page.resize(width, 700);
        page.show();
        shoot(page, QStringLiteral("frame-banner-") + QString::number(width));
    }
}

// Goes through the settings page section by section at three widths, the dates of a term with its
// date picker, the administration page, and the set-up checklist in a window of its own.
TEST_F(Screenshots, SettingsAndAdministration) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    const QString year = hill.school.addYear(QStringLiteral("2025/2026"));
    hill.school.addYear(QStringLiteral("2026/2027"));
    // One term has both dates and the other has neither, so the list shows a dated and an undated
    // term. Both belong to the first year, which is why $1 appears in both rows.
    TestBackend::get().sql(
        "INSERT INTO public.terms (academic_year_id, name, start_date, end_date) VALUES "
        "($1::uuid, 'Term 1', '2025-09-08', '2025-12-18'), ($1::uuid, 'Term 3', NULL, NULL) "
        "RETURNING id",
        {year});
    hill.school.addClass(QStringLiteral("Basic 5"), 5);

    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/settings")), QStringLiteral("/settings"));
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("School name")); }));
    // The history is opened before the loop, so that it is part of the page in the images at each
    // width.
    clickText(window.page(), QStringLiteral("School activity history"));
    waitUntil([&] { return showsText(window.page(), QStringLiteral("Refresh activity")); });
    const QList<QPair<int, QString>> widths{{1280, QStringLiteral("wide")},
                                            {760, QStringLiteral("narrow")},
                                            {480, QStringLiteral("phone")}};
    // Each section is brought to the top before its shot, because the page is far longer than the
    // window. The positions change with the width, so they are looked up again in each pass.
    for (const auto& [width, name] : widths) {
        window.resize(width, 900);
        scrollTo(window, QStringLiteral("School Setup"));
        shoot(window, QStringLiteral("settings-") + name + QStringLiteral("-top"));
        scrollTo(window, QStringLiteral("School identity"));
        shoot(window, QStringLiteral("settings-") + name + QStringLiteral("-identity"));
        scrollTo(window, QStringLiteral("Academic year & terms"));
        shoot(window, QStringLiteral("settings-") + name + QStringLiteral("-years"));
        scrollTo(window, QStringLiteral("2025/2026"));
        shoot(window, QStringLiteral("settings-") + name + QStringLiteral("-terms"));
        scrollTo(window, QStringLiteral("Next setup areas"));
        shoot(window, QStringLiteral("settings-") + name + QStringLiteral("-next"));
    }
    window.resize(1280, 900);
    // Term 1 starts on 8 Sep 2025: its picker shows that day chosen.
    waitUntil([&] {
        return toolButtonOnLine(&window.window, QStringLiteral("Term 1"),
                                QStringLiteral("Edit dates")) != nullptr;
    });
    // The button is found on the term's line, because the other term has one like it.
    if (QToolButton* edit = toolButtonOnLine(&window.window, QStringLiteral("Term 1"),
                                             QStringLiteral("Edit dates"))) {
        edit->click();
        QWidget* dates = nullptr;
        // The dialog is kept while it is waited for: the assignment is the condition. If none
        // appears, the pointer is still null, which the line for the date checks before using it.
        waitUntil([&] { return (dates = shownDialog(&window.window)) != nullptr; });
        shoot(window, QStringLiteral("term-dates-dialog"));
        // The date field is a button that shows its date, so pressing that text opens the picker.
        // The text is the stored start date of 8 September 2025 as the field writes it.
        if (dates && press(dates, QStringLiteral("8 Sep 2025"))) {
            shoot(window, QStringLiteral("date-picker"));
            // Moves the pointer to the window's corner, so that it rests on no day and the picker
            // is seen without the effect of hovering.
            QTest::mouseMove(&window.window, QPoint(5, 5));
            shoot(window, QStringLiteral("date-picker-pointer-away"));
            // The picker stands over the dialog for the dates, so it is closed first. The same
            // call two lines below then finds the dialog under it.
            press(shownDialog(&window.window), QStringLiteral("Cancel"));
        }
        press(shownDialog(&window.window), QStringLiteral("Cancel"));
    }

    ASSERT_EQ(window.open(QStringLiteral("/admin")), QStringLiteral("/admin"));
    waitUntil([&] { return showsText(window.page(), QStringLiteral("Kofi Boateng")); });
    for (const auto& [width, name] : widths) {
        window.resize(width, 900);
        scrollTo(window, QStringLiteral("Administration"));
        shoot(window, QStringLiteral("admin-") + name + QStringLiteral("-top"));
        scrollTo(window, QStringLiteral("Academic years"));
        shoot(window, QStringLiteral("admin-") + name + QStringLiteral("-reviews"));
    }
    window.resize(1280, 900);
    // The button is on the page at the wide layout again, after the loop left the window at 480.
    press(window.page(), QStringLiteral("Academic year"));
    shoot(window, QStringLiteral("admin-new-year"));

    // The checklist is shown by itself in a plain window. The three finished steps are passed in
    // directly, so no school has to be brought into that state; the stretch under it keeps the
    // card at its own height at the top.
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(24, 24, 24, 24);
    const QVariantMap status{{QStringLiteral("year"), true},
                             {QStringLiteral("terms"), true},
                             {QStringLiteral("classes"), true}};
    layout->addWidget(new app::SchoolSetupChecklist(status, [] {}));
    layout->addStretch(1);
    frame.resize(760, 1000);
    frame.show();
    shoot(frame, QStringLiteral("setup-checklist-closed"));
    // The heading opens and closes the list, so one click turns the closed card of the first image
    // into the open one of the second.
    clickText(&frame, QStringLiteral("Your school setup"));
    shoot(frame, QStringLiteral("setup-checklist-open"));
}

// Adds one activity to the SBA register and scores two of the three learners, through the service
// and as the teacher, and then shows the register on the marks page.
TEST_F(Screenshots, SbaActivityRegister) {
    const MarksSchool hill = MarksSchool::create(
        {QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Boateng"), QStringLiteral("Esi Owusu")},
        QStringLiteral("Hill View Basic School"));
    const QString period = hill.addPeriod(hill.termId);
    app::assessment::SbaRegisterService service(*hill.teacher.client);
    const QJsonObject homework{{QStringLiteral("title"), QStringLiteral("Homework 1")},
                               {QStringLiteral("kind"), QStringLiteral("assignment")},
                               {QStringLiteral("max_score"), 20}};
    const QJsonObject reply = runTask(service.change(period, QStringLiteral("add"), homework, 1));
    // The new activity's id is known only from the reply, and the scores below have to name it, so
    // the two changes must run in this order.
    const QJsonValue activity = reply.value(QStringLiteral("activities"))
                                    .toArray()
                                    .first()
                                    .toObject()
                                    .value(QStringLiteral("id"));
    // Two learners get 17.5 and 12 out of 20; the third has no row, so the register also shows a
    // learner without a score.
    const QJsonArray rows{QJsonObject{{QStringLiteral("student_id"), hill.learnerIds.at(0)},
                                      {QStringLiteral("score"), 17.5}},
                          QJsonObject{{QStringLiteral("student_id"), hill.learnerIds.at(1)},
                                      {QStringLiteral("score"), 12}}};
    const QJsonObject scores{{QStringLiteral("activity_id"), activity},
                             {QStringLiteral("rows"), rows}};
    runTask(service.change(period, QStringLiteral("save_scores"), scores, 2));
    AppWindow window(1280, 900);
    window.signInAs(hill.teacher);
    window.open(QStringLiteral("/marks?period=") + period);
    waitUntil([&] { return showsText(window.page(), QStringLiteral("Learner marks")); });
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("SBA activity register")));
    // The column title joins the activity and its maximum, "Homework 1 /20". Once it is there, the
    // register has loaded and not just opened.
    waitUntil([&] { return showsText(window.page(), QStringLiteral("Homework 1 /20")); });
    shoot(window, QStringLiteral("sba-register-wide"));
    window.resize(760, 900);
    shoot(window, QStringLiteral("sba-register-narrow"));
}

// Shows the assessments page and the chain of dialogs behind it: the blueprint, the coverage
// opened from it, and the dialog for a new assessment.
TEST_F(Screenshots, AssessmentsPage) {
    // No learners are needed. The page lists periods, and one in each of two terms gives it two
    // groups to show.
    const MarksSchool hill = MarksSchool::create({}, QStringLiteral("Hill View Basic School"));
    hill.addPeriod(hill.termId);
    hill.addPeriod(hill.secondTermId);
    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/assessments")), QStringLiteral("/assessments"));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Mathematics · Basic 7 Gold")));
    shoot(window, QStringLiteral("assessments-wide"));
    shootAtWidths(window, 900, {{800, "assessments-medium"}, {420, "assessments-narrow"}});
    window.resize(1280, 900);

    // Each group has its own blueprint button, so the one near the first term's line is pressed.
    ASSERT_TRUE(clickNear(window.page(), QStringLiteral("Term 1 · 2026/2027 · Key Phase 4 · B7–B9"),
                          QStringLiteral("NaCCA blueprint")));
    // The pointer is kept because a second dialog will stand over this one. After that is saved
    // and gone, the blueprint is read and closed through the same pointer.
    QWidget* blueprint = shownDialog(&window.window);
    ASSERT_TRUE(showsSoon(blueprint, QStringLiteral("Curriculum coverage")));
    ASSERT_TRUE(clickText(blueprint, QStringLiteral("Add coverage")));
    // The dialog in front is now the coverage form, which is why the same call answers with
    // another dialog than before.
    QWidget* coverage = shownDialog(&window.window);
    ASSERT_TRUE(showsSoon(coverage, QStringLiteral("Add curriculum coverage")));
    typeInto(coverage, QStringLiteral("Strand"), QStringLiteral("Number"));
    typeInto(coverage, QStringLiteral("Content standard code"), QStringLiteral("B7.1.2"));
    clickText(coverage, QStringLiteral("CP · Critical Thinking and Problem Solving"));
    shoot(window, QStringLiteral("assessments-coverage-dialog"));
    ASSERT_TRUE(clickText(coverage, QStringLiteral("Save coverage")));
    // The saved standard has to appear in the blueprint underneath: it shows that the coverage was
    // stored and the list read again before the image is taken.
    ASSERT_TRUE(showsSoon(blueprint, QStringLiteral("B7.1.2")));
    shoot(window, QStringLiteral("assessments-blueprint-dialog"));
    ASSERT_TRUE(clickText(blueprint, QStringLiteral("Cancel")));

    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Create assessment")));
    ASSERT_TRUE(showsSoon(shownDialog(&window.window), QStringLiteral("Create period")));
    shoot(window, QStringLiteral("assessments-create-dialog"));
}

// Shows the settings for the look of report cards in a plain window, folded open, with their
// sample preview.
TEST_F(Screenshots, ReportStyleSettings) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    // This window only signs the administrator in and is not shot. The settings widget lives in
    // the second window and works with the session made here, so this one has to come first and
    // stay alive.
    AppWindow session;
    session.signInAs(hill.school.admin);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new app::ReportStyleSettings);
    layout->addStretch(1);
    window.resize(1000, 760);
    window.show();
    ASSERT_TRUE(clickText(&window, QStringLiteral("Report-card colours and fields")));
    ASSERT_TRUE(showsSoon(&window, QStringLiteral("Colour palette")));
    // The section is opened once, before the loop, and the two widths show the same open section.
    for (const auto& [width, name] : {std::pair{1000, "wide"}, std::pair{480, "phone"}}) {
        window.resize(width, 760);
        shoot(window, QStringLiteral("report-style-") + QString::fromLatin1(name));
    }
    window.resize(1000, 760);
    // The colour is changed before the preview, so the sample shows a choice other than the one
    // the page opened with.
    ASSERT_TRUE(
        chooseOption(&window, QStringLiteral("Colour palette"), QStringLiteral("Burgundy")));
    ASSERT_TRUE(press(&window, QStringLiteral("Preview")));
    ASSERT_TRUE(showsSoon(&window, QStringLiteral("Sample preview — current report layout")));
    shoot(window, QStringLiteral("report-style-preview"));
}

// Shows a class teacher's own register, the editor for a new learner, and the export of the class
// list with its preview.
TEST_F(Screenshots, ClassLearners) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    const StaffAccount teacher =
        hill.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Ama Mensah"));
    const QString year = hill.school.addYear(QStringLiteral("2026/2027"));
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = $1::uuid "
                       "RETURNING id"),
        {year});
    const QString gold = hill.school.addClass(QStringLiteral("B5 Gold"), 5);
    // The right to register learners is set on the assignment. Without it, the "Register learner"
    // button that this test presses could not be counted on.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.class_teacher_assignments (school_id, class_id, "
                       "academic_year_id, teacher_user_id, can_register_learners) VALUES "
                       "($1::uuid, $2::uuid, $3::uuid, $4::uuid, true) RETURNING id"),
        {hill.school.id, gold, year, teacher.userId});
    int index = 0;
    for (const QString& name :
         {QStringLiteral("Kofi Asante"), QStringLiteral("Esi Ofori"),
          QStringLiteral("Yaw Mensah Boateng"), QStringLiteral("Abena Asare")}) {
        const QString learner = hill.school.addStudent(name);
        // The index grows by one with each name and its remainder chooses the gender: 0 and 2 give
        // Male, 1 and 3 give Female, so the list is mixed.
        TestBackend::get().sql(
            QStringLiteral(
                "UPDATE public.students SET gender = $2 WHERE id = $1::uuid RETURNING id"),
            {learner, index++ % 2 ? QStringLiteral("Female") : QStringLiteral("Male")});
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, "
                           "class_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                           "$4::uuid) RETURNING id"),
            {hill.school.id, learner, gold, year});
    }

    AppWindow window(1280, 860);
    window.signInAs(teacher);
    ASSERT_EQ(window.open(QStringLiteral("/class-learners")), QStringLiteral("/class-learners"));
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("Esi Ofori")); }));
    shoot(window, QStringLiteral("class-learners-wide"));
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Register learner")));
    shoot(window, QStringLiteral("class-learner-editor"));
    clickText(&window.window, QStringLiteral("Close"));
    // The editor has to be gone before the export button on the page is clicked, as it covers the
    // page.
    ASSERT_TRUE(waitUntil([&] { return !showsText(&window.window, QStringLiteral("Close")); }));
    ASSERT_TRUE(waitUntil([&] {
        return clickText(window.page(), QStringLiteral("Export class list (Excel / PDF)"));
    }));
    shoot(window, QStringLiteral("class-list-export-options"));
    clickText(&window.window, QStringLiteral("Preview"));
    // The preview is built after the options are confirmed. "Edit name" belongs to the preview and
    // not to the options, so it tells the two apart.
    waitUntil([&] { return showsText(&window.window, QStringLiteral("Edit name")); });
    shoot(window, QStringLiteral("class-list-export-preview"));
    clickText(&window.window, QStringLiteral("Cancel"));
    window.resize(700, 900);
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    shoot(window, QStringLiteral("class-learners-narrow"));
}

// Shows the analytics page at three widths, at its top and, for the two wider ones, at its end.
TEST_F(Screenshots, Analytics) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Hill View Basic School"));
    AppWindow window(1400, 1000);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/analytics")), QStringLiteral("/analytics"));
    ASSERT_TRUE(waitUntil(
        [&] { return findWidgetByText(window.page(), QStringLiteral("Ama Owusu")) != nullptr; }));
    shoot(window, QStringLiteral("analytics-wide"));
    // The first scroll area found is taken as the page's own. The pointer stays good through the
    // resizes below because the page is not opened again.
    auto* scroll = window.page()->findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    shoot(window, QStringLiteral("analytics-wide-bottom"));
    window.resize(900, 1000);
    shoot(window, QStringLiteral("analytics-narrow"));
    // The maximum is read again after the resize. The page is taller when it is narrower, so the
    // old end would now lie somewhere in the middle.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    shoot(window, QStringLiteral("analytics-narrow-bottom"));
    window.resize(420, 1000);
    scroll->verticalScrollBar()->setValue(0);
    shoot(window, QStringLiteral("analytics-phone"));
}

// Shows the page that closes a term while something still stands in its way, at three widths.
TEST_F(Screenshots, TermFinalization) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Hill View Basic School"));
    AppWindow window(1400, 1000);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/term-finalization")),
              QStringLiteral("/term-finalization"));
    ASSERT_TRUE(waitUntil(
        [&] { return findWidgetByText(window.page(), QStringLiteral("Not ready")) != nullptr; }));
    shoot(window, QStringLiteral("term-finalization-wide"));
    shootAtWidths(window, 1000,
                  {{900, "term-finalization-narrow"}, {420, "term-finalization-phone"}});
}

// Shows the promotion page with its learners listed. The review is opened on the page; no
// promotion is carried out.
TEST_F(Screenshots, Promotion) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Hill View Basic School"));
    // A later year and a higher class are added before the window opens, so that the page has a
    // target to offer when it reads the school.
    made.school.addYear(QStringLiteral("2027/2028"));
    made.school.addClass(QStringLiteral("Basic 9"), 9);
    AppWindow window(1400, 1000);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/promotion")), QStringLiteral("/promotion"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Choose a source class above.")));
    // The page lists nobody until a source class is chosen, so the choice has to precede the
    // review.
    ASSERT_TRUE(chooseOption(window.page(), QStringLiteral("Source class to process"),
                             QStringLiteral("All source classes")));
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Review learners")));
    shoot(window, QStringLiteral("promotion-wide"));
    shootAtWidths(window, 1000, {{900, "promotion-compact"}, {420, "promotion-phone"}});
}

// Follows an examination from its timetable to its questions: the schedule with its dialog, the
// question generator, and the question bank that holds what was generated.
TEST_F(Screenshots, ExamScheduleAndAIQuestions) {
    const ExamSchool exams = ExamSchool::create(QStringLiteral("Hill View Basic School"));
    exams.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Kofi Boateng"));
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = $1::uuid "
                       "RETURNING id"),
        {exams.yearId});
    // The paper is written as already published, since the test needs one to schedule and not the
    // steps that lead there.
    const QString paper =
        TestBackend::get()
            .sql(QStringLiteral(
                     "INSERT INTO public.exam_papers (school_id, assessment_period_id, title, "
                     "paper_code, duration_minutes, total_marks, status, created_by) VALUES "
                     "($1::uuid, $2::uuid, 'End-of-Term Examination', 'MATH-B7-T1', 90, 70, "
                     "'published', $3::uuid) RETURNING id"),
                 {exams.school.id, exams.basic7Period, exams.school.admin.userId})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    app::exams::ExamScheduleService schedule(*exams.school.admin.client);
    // The first session has instructions and an invigilator, and the second has neither, so a full
    // and a bare entry stand side by side in the list.
    runTask(schedule.create({exams.yearId,
                             paper,
                             QStringLiteral("2026-12-01"),
                             QStringLiteral("08:00:00"),
                             QStringLiteral("10:00:00"),
                             QStringLiteral("Examination Hall A"),
                             QStringLiteral("Candidates bring a ruler and a calculator."),
                             {exams.teacher.userId}}));
    runTask(schedule.create({exams.yearId,
                             paper,
                             QStringLiteral("2026-12-02"),
                             QStringLiteral("11:00:00"),
                             QStringLiteral("12:30:00"),
                             QStringLiteral("Library"),
                             QString(),
                             {}}));
    // The id is read from the list after both sessions exist. Only the first one listed is
    // published, so the page shows a published and an unpublished session together.
    const QString published = runTask(schedule.sessions(exams.yearId))
                                  .first()
                                  .toObject()
                                  .value(QStringLiteral("id"))
                                  .toString();
    runTask(schedule.publish(published));

    AppWindow window(1440, 900);
    window.signInAs(exams.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/exam-schedule")), QStringLiteral("/exam-schedule"));
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("Library")); }));
    shoot(window, QStringLiteral("exam-schedule-wide"));
    window.resize(760, 900);
    shoot(window, QStringLiteral("exam-schedule-narrow"));
    shootAtThreeWidths(window, QStringLiteral("exam-schedule"));
    window.resize(1280, 900);
    ASSERT_TRUE(
        waitUntil([&] { return clickText(window.page(), QStringLiteral("Schedule exam")); }));
    shoot(window, QStringLiteral("exam-schedule-dialog"));
    // Lowered to 560 so that the form is taller than the window. It is scrolled to its end and
    // then saved with nothing filled in: the image shows where the page puts a refusal when its
    // fields may be out of sight.
    window.resize(1280, 560);
    if (auto* form = shownDialog(&window.window)->findChild<QScrollArea*>())
        form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
    press(shownDialog(&window.window), QStringLiteral("Save schedule"));
    shoot(window, QStringLiteral("exam-schedule-dialog-refused"));
    window.resize(1280, 900);
    ASSERT_TRUE(press(shownDialog(&window.window), QStringLiteral("Cancel")));

    ASSERT_EQ(window.open(QStringLiteral("/ai-question-generator")),
              QStringLiteral("/ai-question-generator"));
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("Topic *")); }));
    typeInto(window.page(), QStringLiteral("Topic *"), QStringLiteral("Fractions"));
    // The number is set to 5, so the images show a short and known list of questions.
    ASSERT_TRUE(choose(window.page(), QStringLiteral("Number of questions"), QStringLiteral("5")));
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Generate questions")));
    ASSERT_TRUE(waitUntil(
        [&] { return showsText(window.page(), QStringLiteral("Review generated questions")); }));
    shoot(window, QStringLiteral("ai-generator-wide"));
    window.resize(700, 900);
    shoot(window, QStringLiteral("ai-generator-narrow"));
    shootAtThreeWidths(window, QStringLiteral("ai-generator"));
    window.resize(1280, 900);
    // The drafts are what the question bank below shows. The save is awaited by the review leaving
    // the page; opening the bank sooner could find it without them.
    ASSERT_TRUE(waitUntil([&] { return press(window.page(), QStringLiteral("Save as drafts")); }));
    ASSERT_TRUE(waitUntil(
        [&] { return !showsText(window.page(), QStringLiteral("Review generated questions")); }));

    ASSERT_EQ(window.open(QStringLiteral("/question-bank")), QStringLiteral("/question-bank"));
    ASSERT_TRUE(waitUntil([&] { return showsText(window.page(), QStringLiteral("Approve")); }));
    shoot(window, QStringLiteral("question-bank"));
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("Edit")); }));
    shoot(window, QStringLiteral("question-bank-review-dialog"));
}

// Shows the reports page before and after a report is built.
TEST_F(Screenshots, ReportsOverview) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Hill View Basic School"));
    AppWindow window(1400, 1000);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/reports")), QStringLiteral("/reports"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Build report")));
    shoot(window, QStringLiteral("reports-empty-wide"));
    // Before a learner is chosen there is no report to show, which is what the first image is for.
    ASSERT_TRUE(
        chooseOption(window.page(), QStringLiteral("Learner"), QStringLiteral("Ama Owusu")));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Build report")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Subject results")));
    shoot(window, QStringLiteral("reports-wide"));
    // The built report stays on the page through the resizes, so the three widths show the same
    // data.
    shootAtWidths(window, 1000,
                  {{900, "reports-narrow"}, {700, "reports-stacked"}, {420, "reports-phone"}});
}

// Shows the report card page for a learner whose card is complete, and then for one whose card is
// not ready because a subject was reopened.
TEST_F(Screenshots, ReportCardPage) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill View Basic School"),
                              {QStringLiteral("Abena Owusu-Ansah"), QStringLiteral("Kofi Asare")});
    // Both learners get the same marks in both subjects: 24 and 58, together 82, and 23.74 and 51,
    // together 74.74, to show a total with two decimals.
    for (int learner = 0; learner < 2; ++learner) {
        hill.mark(hill.mathematicsPeriod, learner, 24, 58);
        hill.mark(hill.sciencePeriod, learner, 23.74, 51);
    }
    // Each period is calculated before it is approved, as the approval is for results that exist.
    // Approving goes through the backend's own function and not a plain status change.
    for (const QString& period : {hill.mathematicsPeriod, hill.sciencePeriod}) {
        hill.calculate(period);
        const QJsonObject args{{QStringLiteral("p_period_id"), period}};
        runTask(hill.school.admin.client->rpc(QStringLiteral("approve_assessment_period"), args));
    }
    // The teacher's remarks are added for the first learner only, and marked as published.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.learner_reports (school_id, student_id, term_id, "
                       "conduct, attitude, class_teacher_remarks, published_at) VALUES "
                       "($1::uuid, $2::uuid, $3::uuid, 'Respectful', 'Hard-working', "
                       "'A careful and steady learner.', now()) RETURNING id"),
        {hill.school.id, hill.learners.at(0), hill.term});

    AppWindow window(1440, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/report-card")), QStringLiteral("/report-card"));
    ASSERT_TRUE(waitUntil([&] {
        return findWidgetByText(window.page(), QStringLiteral("Abena Owusu-Ansah")) != nullptr;
    }));
    shoot(window, QStringLiteral("report-card-wide"));
    // Only areas whose bar is visible are moved, which leaves alone those that fit their content.
    for (QScrollArea* scroll : window.page()->findChildren<QScrollArea*>()) {
        if (scroll->verticalScrollBar()->isVisible())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    shoot(window, QStringLiteral("report-card-details"));
    shootAtWidths(window, 900,
                  {{1000, "report-card-medium"},
                   {720, "report-card-narrow"},
                   {420, "report-card-narrowest"}});
    window.resize(1280, 900);
    // One subject is taken back in two places, the period and its results, so that the two agree.
    // The other subject stays approved, and the card is then not ready as a whole.
    hill.setStatus(hill.sciencePeriod, QStringLiteral("open"));
    TestBackend::get().sql(QStringLiteral("UPDATE public.result_records SET status = 'calculated' "
                                          "WHERE assessment_period_id = $1::uuid RETURNING id"),
                           {hill.sciencePeriod});
    QComboBox* learners = nullptr;
    // The drop-down is looked up inside the wait, and the pointer is kept for the two lines that
    // follow.
    ASSERT_TRUE(waitUntil([&] {
        learners = dropDownLabelled(window.page(), QStringLiteral("Learner"));
        return learners != nullptr;
    }));
    // Setting the index from code does not send "activated", which Qt sends only for a person's
    // choice. The page may listen for that, so it is sent by hand with the same index. Index 1 is
    // the second entry.
    learners->setCurrentIndex(1);
    emit learners->activated(1);
    ASSERT_TRUE(waitUntil(
        [&] { return findWidgetByText(window.page(), QStringLiteral("Kofi Asare")) != nullptr; }));
    shoot(window, QStringLiteral("report-card-not-ready"));
    ASSERT_TRUE(
        waitUntil([&] { return clickText(window.page(), QStringLiteral("Class report PDF")); }));
    shoot(window, QStringLiteral("report-card-class-dialog"));
}

// Clicks the tab showing name.
bool clickTab(QWidget* root, const QString& name) {
    // A tab is not a widget but an area painted by its bar, so it cannot be found by a search for
    // widgets. The bar is asked for the tab's rectangle, and its centre is clicked. Hidden bars
    // are passed over by the inner condition. The answer is true only once the bar has changed to
    // that tab, and false when no visible bar has such a tab.
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        for (int index = 0; bar->isVisible() && index < bar->count(); ++index) {
            if (bar->tabText(index) == name) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
                return waitUntil([&] { return bar->currentIndex() == index; });
            }
        }
    }
    return false;
}

// Shows the daily register as the administrator and as the class teacher see it, with three
// earlier days already marked.
TEST_F(Screenshots, AttendanceRegister) {
    const MarksSchool made =
        MarksSchool::create({QStringLiteral("Kofi Boateng"), QStringLiteral("Ama Mensah"),
                             QStringLiteral("Esi Owusu-Ansah Darkwa"), QStringLiteral("Yaw Darko")},
                            QStringLiteral("Register Hill School"));
    const QDate today = QDate::currentDate();
    // The term is laid around today, from 30 days before to 60 after. The dates must follow the
    // calendar, or the register would have no open day on a later run.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.terms SET start_date = $2::date - 30, end_date = $2::date + "
                       "60 WHERE id = $1::uuid RETURNING id"),
        {made.termId, today.toString(Qt::ISODate)});
    // Absences are spread by the remainder of learner plus day divided by 3. The first learner is
    // absent three days ago, the second two days ago, the third yesterday and the fourth again
    // three days ago, so each has one absence and two days present.
    for (int day = 1; day <= 3; ++day) {
        for (int learner = 0; learner < made.learnerIds.size(); ++learner)
            TestBackend::get().sql(
                QStringLiteral("INSERT INTO public.attendance_daily (school_id, class_id, "
                               "academic_year_id, term_id, student_id, attendance_date, status) "
                               "VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, $5::uuid, "
                               "$6::date, $7) RETURNING id"),
                {made.school.id, made.classId, made.yearId, made.termId,
                 made.learnerIds.at(learner), today.addDays(-day).toString(Qt::ISODate),
                 (learner + day) % 3 == 0 ? QStringLiteral("absent") : QStringLiteral("present")});
    }
    AppWindow window(1280, 900);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/attendance")), QStringLiteral("/attendance"));
    ASSERT_TRUE(waitUntil([&] {
        return findWidgetByText(window.page(), QStringLiteral("Kofi Boateng")) != nullptr;
    }));
    // Marks the first learner found as late, which gives the image a row changed today but not yet
    // saved.
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("late")));
    shoot(window, QStringLiteral("attendance-wide"));
    shootAtWidths(window, 900, {{800, "attendance-narrow"}, {420, "attendance-narrowest"}});

    AppWindow teacher(1280, 900);
    teacher.signInAs(made.teacher);
    ASSERT_EQ(teacher.open(QStringLiteral("/attendance")), QStringLiteral("/attendance"));
    ASSERT_TRUE(waitUntil(
        [&] { return findWidgetByText(teacher.page(), QStringLiteral("Yaw Darko")) != nullptr; }));
    shoot(teacher, QStringLiteral("attendance-teacher"));
}

// Where the keyboard's focus stands, seen, at 1366 by 768, 1366 by 600 and 420 by 800: Tab into
// the attendance register standing partly below the window (its box brought whole, a chip ringed),
// on to the term summary (a list that scrolls sideways takes the focus with a ring where it
// scrolls), round to the shell's help button, the menu's entry of the page and the filled "Sync
// term summary"; and the first click on a chip of the register standing partly below the window,
// which marks at once.
TEST_F(Screenshots, KeyboardFocusSeen) {
    // Fourteen learners make the register taller than the lowest window, and two-digit numbers
    // keep the names equally long: "Focus Learner 01" to "Focus Learner 14".
    QStringList names;
    for (int n = 1; n <= 14; ++n)
        names.append(QStringLiteral("Focus Learner %1").arg(n, 2, 10, QLatin1Char('0')));
    const MarksSchool made = MarksSchool::create(names, QStringLiteral("Focus Hill School"));
    const QDate today = QDate::currentDate();
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.terms SET start_date = $2::date - 30, end_date = $2::date + "
                       "60 WHERE id = $1::uuid RETURNING id"),
        {made.termId, today.toString(Qt::ISODate)});
    // Each learner was present yesterday, so the term summary has something to show and to scroll.
    for (int learner = 0; learner < made.learnerIds.size(); ++learner)
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.attendance_daily (school_id, class_id, "
                           "academic_year_id, term_id, student_id, attendance_date, status) "
                           "VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, $5::uuid, $6::date, "
                           "'present') RETURNING id"),
            {made.school.id, made.classId, made.yearId, made.termId, made.learnerIds.at(learner),
             today.addDays(-1).toString(Qt::ISODate)});
    AppWindow window(1366, 768);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/attendance")), QStringLiteral("/attendance"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Focus Learner 14")));
    // Tab from the control with the focus until it stands on one that reached says so.
    const auto tabTo = [&](const std::function<bool(QWidget*)>& reached) {
        for (int tabs = 0; tabs < 200; ++tabs) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus)
                return false;
            if (reached(focus))
                return true;
            QTest::keyClick(focus, Qt::Key_Tab);
            EXPECT_TRUE(layoutSettles(&window.window));
        }
        return false;
    };
    // Builds a condition for tabTo that matches a control by its visible text. The text is copied
    // into it, since the condition outlives the call that made it.
    const auto showing = [](const QString& text) {
        return [text](QWidget* focus) { return visibleText(focus) == text; };
    };
    for (const QSize size : {QSize(1366, 768), QSize(1366, 600), QSize(420, 800)}) {
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        window.resize(size.width(), size.height());
        // Each size begins from the top, so that the same controls are off the window when Tab
        // reaches them.
        for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(0);
        ASSERT_TRUE(layoutSettles(&window.window));
        window.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
        // The walk starts at a fixed control. The reason given is Tab, because styles may show the
        // focus ring only for the keyboard and not for a click.
        dropDownLabelled(window.page(), QStringLiteral("Class"))->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(tabTo(showing(QStringLiteral("present"))));
        shoot(window, QStringLiteral("focus-register-") + at);
        // Stops at the summary's list or, if that does not take the focus at this width, at the
        // button after it. Either is a success here; the next line decides which it was.
        const bool summary = tabTo([](QWidget* focus) {
            return qobject_cast<QAbstractScrollArea*>(focus) ||
                   visibleText(focus) == QLatin1String("Sync term summary");
        });
        ASSERT_TRUE(summary);
        // The list takes the focus only where it has to scroll, so this image exists only for such
        // sizes.
        if (qobject_cast<QAbstractScrollArea*>(QApplication::focusWidget()))
            shoot(window, QStringLiteral("focus-summary-") + at);
        // The help button comes after the page's controls and has an icon instead of a text, so it
        // is recognised by its tool tip. The following searches go on from there, and the focus
        // wraps round to the menu and the page again.
        ASSERT_TRUE(tabTo([](QWidget* focus) { return focus->toolTip() == "Help and support"; }));
        shoot(window, QStringLiteral("focus-help-") + at);
        // The menu's entry of the page itself, where the menu stands beside the page.
        if (size.width() > 1000) {
            ASSERT_TRUE(tabTo(showing(QStringLiteral("Attendance"))));
            shoot(window, QStringLiteral("focus-menu-") + at);
        }
        ASSERT_TRUE(tabTo(showing(QStringLiteral("Sync term summary"))));
        shoot(window, QStringLiteral("focus-sync-") + at);

        // The register partly below the window: one click on a chip in sight marks at once.
        for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(0);
        ASSERT_TRUE(layoutSettles(&window.window));
        QWidget* chip = nullptr;
        // The first "late" that is drawn inside the window is taken. Several exist, one for each
        // learner, and most lie below the edge at this moment.
        for (QWidget* shown : findWidgetsByText(window.page(), QStringLiteral("late"))) {
            if (!chip && drawnInView(shown))
                chip = shown;
        }
        // On a size where the register lies wholly below the window there is no such chip, and the
        // image is left out instead of failing the test.
        if (chip) {
            clickWhereItStands(chip);
            ASSERT_TRUE(layoutSettles(&window.window));
            shoot(window, QStringLiteral("first-click-register-") + at);
        }
    }
}

// The term that starts last has no end date yet: the error card over the choosers, which stay.
TEST_F(Screenshots, AttendanceTermWithoutEnd) {
    // Two terms are dated around today: the first is complete, and the second starts in 90 days
    // without an end. The second starts last, which is the case the page has to deal with.
    const MarksSchool made =
        MarksSchool::create({QStringLiteral("Kofi Boateng"), QStringLiteral("Ama Mensah")},
                            QStringLiteral("Open Term School"));
    const QDate today = QDate::currentDate();
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.terms SET start_date = $2::date - 30, end_date = $2::date + "
                       "60 WHERE id = $1::uuid RETURNING id"),
        {made.termId, today.toString(Qt::ISODate)});
    // Only the start is set here. The missing end is what the page complains about.
    TestBackend::get().sql(QStringLiteral("UPDATE public.terms SET start_date = $2::date + 90 "
                                          "WHERE id = $1::uuid RETURNING id"),
                           {made.secondTermId, today.toString(Qt::ISODate)});
    AppWindow window(1366, 900);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/attendance")), QStringLiteral("/attendance"));
    ASSERT_TRUE(waitUntil([&] {
        return showsText(window.page(),
                         QStringLiteral("Set the term's start and end dates first."));
    }));
    shoot(window, QStringLiteral("attendance-term-without-end-1366"));
    window.resize(420, 900);
    shoot(window, QStringLiteral("attendance-term-without-end-420"));
    // Choosing the complete term must bring the register back. It is done at 420, which also shows
    // that the choosers can be used under the error card.
    ASSERT_TRUE(chooseOption(window.page(), QStringLiteral("Term"), QStringLiteral("Term 1")));
    ASSERT_TRUE(waitUntil([&] {
        return findWidgetByText(window.page(), QStringLiteral("Kofi Boateng")) != nullptr;
    }));
    shoot(window, QStringLiteral("attendance-term-without-end-chosen-420"));
}

// Shows the library's two tabs at three widths, and its dialogs for a new title and for issuing a
// book.
TEST_F(Screenshots, Library) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Library Hill School"));
    const QString ama = hill.school.addStudent(QStringLiteral("Ama Mensah"));
    const QDate today = QDate::currentDate();
    QStringList books;
    // The copies differ, 3, 2 and 1, and the last book has no author: the empty text is stored as
    // NULL by nullif in the statement. The ids are collected in the same order, which the loans
    // below rely on.
    for (const auto& [title, author, copies] : QList<std::tuple<QString, QString, int>>{
             {QStringLiteral("World Atlas for Basic Schools"), QStringLiteral("K. Smith"), 3},
             {QStringLiteral("English Reader Book 7"), QStringLiteral("GES"), 2},
             {QStringLiteral("Integrated Science Workbook"), QString(), 1}})
        books.append(TestBackend::get()
                         .sql(QStringLiteral("INSERT INTO public.library_books (school_id, title, "
                                             "author, category, shelf, total_copies, "
                                             "available_copies) VALUES ($1::uuid, $2, "
                                             "nullif($3, ''), 'Reference', 'B2', $4::int, "
                                             "$4::int) RETURNING id"),
                              {hill.school.id, title, author, QString::number(copies)})
                         .first()
                         .toObject()
                         .value(QStringLiteral("id"))
                         .toString());
    // Two loans to one learner: the first book was due three days ago and so is overdue, and the
    // third is due in a week. The second book is not lent.
    for (const auto& [book, due] : QList<QPair<QString, int>>{{books.at(0), -3}, {books.at(2), 7}})
        TestBackend::get().sql(
            QStringLiteral(
                "INSERT INTO public.library_loans (school_id, book_id, student_id, "
                "due_date) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::date) RETURNING id"),
            {hill.school.id, book, ama, today.addDays(due).toString(Qt::ISODate)});

    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/library")), QStringLiteral("/library"));
    ASSERT_TRUE(waitUntil([&] {
        return findWidgetByText(window.page(), QStringLiteral("World Atlas for Basic Schools"));
    }));
    shoot(window, QStringLiteral("library-catalogue-wide"));
    ASSERT_TRUE(clickTab(window.page(), QStringLiteral("Circulation")));
    shoot(window, QStringLiteral("library-circulation-wide"));
    // Taken in two steps, because a single one from the wide shell can stop at its least width.
    // The same is done for 600 on the way to 420.
    window.resize(1000, 900);
    window.resize(800, 900);
    shoot(window, QStringLiteral("library-circulation-800"));
    ASSERT_TRUE(clickTab(window.page(), QStringLiteral("Catalogue")));
    shoot(window, QStringLiteral("library-catalogue-800"));
    ASSERT_TRUE(clickTab(window.page(), QStringLiteral("Circulation")));
    window.resize(600, 900);
    window.resize(420, 900);
    shoot(window, QStringLiteral("library-circulation-narrow"));
    ASSERT_TRUE(clickTab(window.page(), QStringLiteral("Catalogue")));
    shoot(window, QStringLiteral("library-catalogue-narrow"));
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Add title")));
    shoot(window, QStringLiteral("library-title-narrow"));
    ASSERT_TRUE(clickText(&window.window, QStringLiteral("Cancel")));
    // The click is repeated inside a wait because the dialog before it may still be closing.
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("Issue book")); }));
    shoot(window, QStringLiteral("library-issue-narrow"));
    ASSERT_TRUE(clickText(&window.window, QStringLiteral("Cancel")));
    window.resize(1280, 900);
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("Issue book")); }));
    shoot(window, QStringLiteral("library-issue"));
}

// Gathers the pages of a teaching day: the assignments of the school, a teacher's workspace and
// its tools, the help assistant, and the card for the term's progress.
TEST_F(Screenshots, TeachingDayPages) {
    const ResultsSchool hill =
        ResultsSchool::create(QStringLiteral("Hill School"),
                              {QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Boateng")});
    const StaffAccount esi =
        hill.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Esi Appiah"));
    // Both rows are for the same class and subject and differ only in the teacher, $2 and $6, so
    // that the page has a subject shared by two people to show.
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.teacher_assignments (school_id, teacher_user_id, class_id, "
            "subject_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, "
            "$5::uuid), ($1::uuid, $6::uuid, $3::uuid, $4::uuid, $5::uuid) RETURNING id"),
        {hill.school.id, hill.teacher.userId, hill.classId, hill.science, hill.year, esi.userId});
    app::teacher_workspace::TeacherToolsService tools(*hill.teacher.client);
    // One resource belongs to a class and a subject, and the next to neither, so both kinds appear
    // in the list.
    runTask(tools.saveResource(hill.classId, hill.mathematics, QStringLiteral("lesson_plan"),
                               QStringLiteral("Fractions: halves and quarters"),
                               QStringLiteral("Objectives: compare fractions.")));
    runTask(tools.saveResource(std::nullopt, std::nullopt, QStringLiteral("resource"),
                               QStringLiteral("Classroom rules"), QStringLiteral("Be kind.")));

    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/assignments")), QStringLiteral("/assignments"));
    shoot(window, QStringLiteral("assignments-wide"));
    shootAtWidths(window, 900, {{800, "assignments-800"}, {420, "assignments-420"}});
    window.resize(1280, 900);
    ASSERT_TRUE(
        waitUntil([&] { return press(window.page(), QStringLiteral("Manage assignments")); }));
    // The dialog is asserted before the image, or the picture could show only the page under the
    // dialog's name.
    ASSERT_NE(shownDialog(&window.window), nullptr);
    shoot(window, QStringLiteral("assignments-bulk"));
    press(shownDialog(&window.window), QStringLiteral("Cancel"));

    AppWindow teacher(1280, 900);
    teacher.signInAs(hill.teacher);
    ASSERT_EQ(teacher.open(QStringLiteral("/teacher-workspace")),
              QStringLiteral("/teacher-workspace"));
    shoot(teacher, QStringLiteral("teacher-workspace-wide"));
    shootAtWidths(teacher, 900, {{800, "teacher-workspace-800"}, {420, "teacher-workspace-420"}});
    teacher.resize(1280, 900);
    ASSERT_TRUE(
        waitUntil([&] { return clickText(teacher.page(), QStringLiteral("Marking Assistant")); }));
    ASSERT_NE(shownDialog(&teacher.window), nullptr);
    shoot(teacher, QStringLiteral("teacher-workspace-marking"));
    press(shownDialog(&teacher.window), QStringLiteral("Cancel"));
    ASSERT_TRUE(clickText(teacher.page(), QStringLiteral("Lesson Planner")));
    ASSERT_NE(shownDialog(&teacher.window), nullptr);
    shoot(teacher, QStringLiteral("teacher-workspace-tool"));
    press(shownDialog(&teacher.window), QStringLiteral("Cancel"));

    // The help assistant after one question, wide and at 420 pixels.
    const auto askForMarks = [](AppWindow& teacher, const QString& name) {
        QToolButton* help = nullptr;
        // No early exit: if several visible buttons carry this tip, the last one is used.
        for (QToolButton* button : teacher.window.findChildren<QToolButton*>()) {
            if (button->toolTip() == QStringLiteral("Help and support") && button->isVisible())
                help = button;
        }
        ASSERT_NE(help, nullptr);
        help->click();
        auto* menu = teacher.window.findChild<QMenu*>(QStringLiteral("shellHelpMenu"));
        ASSERT_NE(menu, nullptr);
        // The first entry is the assistant; openSupportSheet takes the second one of the same
        // menu. The menu is closed by hand because a triggered action does not do it.
        menu->actions().at(0)->trigger();
        menu->close();
        auto* sheet = teacher.window.findChild<app::VelmoraAssistantSheet*>();
        ASSERT_NE(sheet, nullptr);
        // The sheet is shot before a question is asked, and again once the answer has come.
        shoot(teacher, name + QStringLiteral("-empty"));
        clickText(sheet, QStringLiteral("How do I enter marks for my class?"));
        // The question goes out with the click, so the sheet is busy until its answer arrives.
        waitUntil([&] { return !sheet->isBusy(); });
        shoot(teacher, name + QStringLiteral("-answer"));
        // Closes the sheet, so that the window is left as it was found.
        for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
            if (button->toolTip() == QStringLiteral("Close"))
                button->click();
        }
    };
    askForMarks(teacher, QStringLiteral("assistant"));
    // A second window that is narrow from the start, instead of resizing the first one, whose
    // shell has already been laid out wide.
    AppWindow narrow(420, 900);
    narrow.signInAs(hill.teacher);
    ASSERT_EQ(narrow.open(QStringLiteral("/teacher-workspace")),
              QStringLiteral("/teacher-workspace"));
    askForMarks(narrow, QStringLiteral("assistant-420"));

    // The term completion card on its own.
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    // The card gets no data here and fills itself in, so the wait of 1500 ms stands for a text
    // that could tell when it is done.
    column->addWidget(new app::TermProgressCard({}, std::nullopt, &host));
    column->addStretch(1);
    host.resize(560, 420);
    host.show();
    waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    shoot(host, QStringLiteral("term-progress-card"));
}

// Goes through a whole vote on a prepared voting phone without any account: a wrong code, the
// ballot half and fully marked, the review, and the recorded vote.
TEST_F(Screenshots, StudentVote) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    const QList<QJsonObject> codes = school.openWithCodes();
    // The phone's address carries both the election and the station. The station comes from
    // prepareStation, and the query is encoded in full so that neither value can break the
    // address.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("election"), school.election);
    query.addQueryItem(QStringLiteral("station"), school.prepareStation());
    AppWindow window(1280, 900);
    ASSERT_EQ(window.open(QStringLiteral("/student-vote?") + query.toString(QUrl::FullyEncoded)),
              QStringLiteral("/student-vote"));
    shoot(window, QStringLiteral("student-vote-code"));
    // A code that does not exist comes first, to show the error. The right one then replaces it in
    // the same field.
    typeInto(window.page(), QStringLiteral("Voting code"), QStringLiteral("WRONG"));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Open my ballot")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Check the voting code")));
    window.resize(420, 800);
    shoot(window, QStringLiteral("student-vote-code-error-narrowest"));
    typeInto(window.page(), QStringLiteral("Voting code"), codes[0]["voting_code"].toString());
    ASSERT_TRUE(press(window.page(), QStringLiteral("Open my ballot")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Review ballot (0/6)")));
    // Three of the six choices are made at 420 and the other three at 1280. The counter reaches
    // 6/6 at the end, so the first choices have to survive both resizes.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(clickText(window.page(), school.names[i]));
    shoot(window, QStringLiteral("student-vote-ballot-narrowest"));
    window.resize(800, 900);
    shoot(window, QStringLiteral("student-vote-ballot-medium"));
    window.resize(1280, 900);
    for (int i = 3; i < 6; ++i)
        ASSERT_TRUE(clickText(window.page(), school.names[i]));
    shoot(window, QStringLiteral("student-vote-ballot-wide"));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Review ballot (6/6)")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Confirm and submit my vote")));
    shoot(window, QStringLiteral("student-vote-review"));
    // The question about clearing is asked from the review and answered with "Keep voting". The
    // ballot has to be untouched afterwards, since the next line submits it.
    ASSERT_TRUE(press(window.page(), QStringLiteral("Clear ballot / next learner")));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Clear this ballot?")));
    shoot(window, QStringLiteral("student-vote-clear-question"));
    ASSERT_TRUE(press(&window.window, QStringLiteral("Keep voting")));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Confirm and submit my vote")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Your vote has been recorded.")));
    shoot(window, QStringLiteral("student-vote-recorded"));
}

// Takes one election through draft, open and closed on the administrator's page, with the dialogs
// that belong to each state.
TEST_F(Screenshots, Elections) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    school.addCandidatesFromSecondPosition();
    AppWindow window(1280, 900);
    window.signInAs(school.staff.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/elections")), QStringLiteral("/elections"));
    // The page lists elections in a drop-down, with the state in brackets as part of the text. The
    // choice is repeated until the list has loaded.
    ASSERT_TRUE(waitUntil([&] {
        return choose(window.page(), QStringLiteral("Election"),
                      QStringLiteral("Prefects 2026 (draft)"));
    }));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Prefects 2026 - draft")));
    shoot(window, QStringLiteral("elections-draft-wide"));
    // Through the medium width: a single step from the wide shell stops at its least width.
    shootAtWidths(window, 900,
                  {{800, "elections-draft-medium"}, {420, "elections-draft-narrowest"}});
    window.resize(1280, 900);
    // Each position has its own "Add candidate", so the button near the first position's name is
    // used.
    ASSERT_TRUE(waitUntil([&] {
        return clickNear(window.page(), QStringLiteral("School Prefect"),
                         QStringLiteral("Add candidate"));
    }));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Candidate details")));
    shoot(window, QStringLiteral("elections-candidate-dialog"));
    ASSERT_TRUE(press(&window.window, QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return press(window.page(), QStringLiteral("Create election")); }));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Create draft")));
    shoot(window, QStringLiteral("elections-create-dialog"));
    ASSERT_TRUE(press(&window.window, QStringLiteral("Cancel")));

    // The election is opened outside the page, through the fixture. The page does not know of it,
    // so "Refresh" has to be pressed before the new state can appear.
    const QList<QJsonObject> codes = school.openWithCodes();
    ASSERT_TRUE(waitUntil([&] { return press(window.page(), QStringLiteral("Refresh")); }));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Prefects 2026 - open")));
    ASSERT_TRUE(waitUntil(
        [&] { return press(window.page(), QStringLiteral("Replace lost unused code")); }));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Replace this unused code?")));
    shoot(window, QStringLiteral("elections-replace-question"));
    // Confirming replaces the code, and the new one is shown in a receipt that must be
    // acknowledged before the page can be used again.
    ASSERT_TRUE(press(&window.window, QStringLiteral("Confirm")));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Save voting codes now")));
    shoot(window, QStringLiteral("elections-code-receipt"));
    ASSERT_TRUE(press(&window.window, QStringLiteral("Done - I have saved the codes")));
    ASSERT_TRUE(
        waitUntil([&] { return press(window.page(), QStringLiteral("Prepare voting phone")); }));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Copy private phone link")));
    shoot(window, QStringLiteral("elections-phone-link"));
    ASSERT_TRUE(press(&window.window, QStringLiteral("Close")));

    // As before, the state is changed by the service and the page is refreshed to show it. This
    // spares the steps of closing by hand, which are not the subject here.
    app::elections::ElectionService admin{*school.staff.school.admin.client};
    runTask(admin.state(school.election, QStringLiteral("close")));
    ASSERT_TRUE(waitUntil([&] { return press(window.page(), QStringLiteral("Refresh")); }));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Prefects 2026 - closed")));
    shoot(window, QStringLiteral("elections-closed"));
    shootAtWidths(window, 900,
                  {{800, "elections-closed-medium"}, {420, "elections-closed-narrowest"}});
}

// A learner whose name holds markup, on the candidate rows and in the receipt of the codes at a
// laptop's and a phone's width: the name is drawn as typed.
TEST_F(Screenshots, ElectionsMarkupName) {
    // Written as markup on purpose: a label that read it as rich text would show a picture and
    // bold type instead of these characters.
    const QString markup = QStringLiteral("<img src=x onerror=alert(1)><b>Bold</b>");
    const ElectionSchool school =
        ElectionSchool::create(QStringLiteral("Prefects 2026"),
                               {markup, QStringLiteral("Ŋkansa Ɛfua"), QStringLiteral("Ama Mɛnsah"),
                                QStringLiteral("Kofi Boateng"), QStringLiteral("Yaa Asantewaa"),
                                QStringLiteral("Kwesi Arthur"), QStringLiteral("Abena Dede")});
    school.addCandidatesFromSecondPosition();
    app::elections::ElectionService admin{*school.staff.school.admin.client};
    // The positions are read back from the election, because their ids are needed to link a
    // candidate and the test did not create them itself.
    const QList<QJsonObject> positions =
        app::elections::electionRows(runTask(admin.detail(school.election)).value("positions"));
    // Makes the learner with the markup name a candidate for the first position. This has to
    // happen while the election is still a draft, which it is until the state changes below.
    runTask(admin.saveLinkedCandidate(std::nullopt, school.election, std::nullopt,
                                      positions[0]["id"].toString(), school.learners[0]));
    AppWindow window(1366, 800);
    window.signInAs(school.staff.school.admin);
    for (const int width : {1366, 420}) {
        window.resize(width, 800);
        ASSERT_EQ(window.open(QStringLiteral("/elections")), QStringLiteral("/elections"));
        ASSERT_TRUE(waitUntil([&] {
            return choose(window.page(), QStringLiteral("Election"),
                          QStringLiteral("Prefects 2026 (draft)"));
        }));
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Prefects 2026 - draft")));
        // The candidate's row may stand below the window, most of all at 420, so the page is
        // scrolled until the name can be seen.
        ASSERT_TRUE(scrollUntilInView(window.page(), markup));
        shoot(window, QStringLiteral("elections-markup-name-%1").arg(width));
    }
    runTask(admin.state(school.election, QStringLiteral("open")));
    for (const int width : {1366, 420}) {
        window.resize(width, 800);
        // The width is added as a query to give each pass a different address. The path that comes
        // back is the same.
        ASSERT_EQ(window.open(QStringLiteral("/elections?") + QString::number(width)),
                  QStringLiteral("/elections"));
        ASSERT_TRUE(waitUntil([&] {
            return choose(window.page(), QStringLiteral("Election"),
                          QStringLiteral("Prefects 2026 (open)"));
        }));
        // Generating codes asks for a confirmation and then shows the receipt, which is the place
        // where the name appears a second time.
        ASSERT_TRUE(waitUntil(
            [&] { return press(window.page(), QStringLiteral("Generate unissued codes")); }));
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Generate unissued voting codes?")));
        ASSERT_TRUE(press(&window.window, QStringLiteral("Confirm")));
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Save voting codes now")));
        shoot(window, QStringLiteral("elections-markup-receipt-%1").arg(width));
        ASSERT_TRUE(press(&window.window, QStringLiteral("Done - I have saved the codes")));
        // The next width's receipt needs codes to issue.
        TestBackend::get().sql(
            QStringLiteral("UPDATE velmora_private.election_voters SET code_hash = NULL, "
                           "code_issued_at = NULL WHERE election_id = $1::uuid RETURNING "
                           "student_id"),
            {school.election});
    }
}

// The subjects of a class, each a check box whose name holds markup and an entity, at a laptop's
// and a phone's width: every character drawn as written.
TEST_F(Screenshots, MarkupNamesInCheckBoxes) {
    const DashboardSchool made = DashboardSchool::create(QStringLiteral("Hill School"));
    // The names are changed in the database before the window signs in, so that the page reads
    // them already marked up.
    markUpNamesOf(made.school.id);
    AppWindow window(1366, 800);
    window.signInAs(made.school.admin);
    for (const int width : {1366, 420}) {
        window.resize(width, 800);
        ASSERT_EQ(window.open(QStringLiteral("/classes?") + QString::number(width)),
                  QStringLiteral("/classes"));
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Basic 7") + markupTail()));
        shoot(window, QStringLiteral("classes-markup-%1").arg(width));
        // The cards that show the names, further down at a phone's width.
        ASSERT_TRUE(scrollUntilInView(window.page(), QStringLiteral("Basic 7") + markupTail()));
        shoot(window, QStringLiteral("classes-markup-cards-%1").arg(width));
        // Several classes have this button, and the first one pressed will do, as all subjects
        // carry the marked-up names.
        ASSERT_TRUE(waitUntil([&] { return press(window.page(), QStringLiteral("Subjects")); }));
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Science") + markupTail()));
        shoot(window, QStringLiteral("class-subjects-markup-%1").arg(width));
        ASSERT_TRUE(press(&window.window, QStringLiteral("Done")));
    }
}

// Shows the houses page with four learners who are in no house yet; the counter tells when they
// have been read.
TEST_F(Screenshots, SchoolHouses) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    for (const QString& name : {QStringLiteral("Ɔsei Kwame"), QStringLiteral("Ŋkansa Ɛfua"),
                                QStringLiteral("Ama Mɛnsah"), QStringLiteral("Kofi Boateng")})
        hill.school.addStudent(name);
    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/school-houses")), QStringLiteral("/school-houses"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Unassigned: 4")));
    shoot(window, QStringLiteral("houses-wide"));
    shootAtWidths(window, 900, {{800, "houses-medium"}, {420, "houses-narrowest"}});
}

// Scrolled to the end of a long list, a learner's house picked: the page reloads where it was.
TEST_F(Screenshots, SchoolHousesAfterAnAssignment) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    // Thirty learners make the page longer than the window, so that there is an end to scroll to.
    // Their numbers are padded, from "Learner 01" to "Learner 30".
    TestBackend::get().sql("INSERT INTO public.students (school_id, full_name) SELECT $1::uuid, "
                           "'Learner ' || lpad(n::text, 2, '0') FROM generate_series(1, 30) n "
                           "RETURNING id",
                           {hill.school.id});
    AppWindow window(1366, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/school-houses")), QStringLiteral("/school-houses"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Unassigned: 30")));
    // One move for each width: the learner to change, the house to choose and the counter to wait
    // for. Different houses are used, so each counter goes to 1 and a leftover from the first move
    // cannot be taken for the second.
    const struct {
        int width;
        const char* learner;
        const char* house;
        const char* shows;
    } moves[] = {{1366, "Learner 30", "Blue House", "Blue House: 1"},
                 {420, "Learner 29", "Red House", "Red House: 1"}};
    for (const auto& move : moves) {
        window.resize(move.width, 900);
        ASSERT_TRUE(layoutSettles(&window.window));
        // The bar is looked up in each pass, after the layout has settled, so that its maximum
        // belongs to the present width.
        QScrollBar* bar = window.page()->findChild<QScrollArea*>()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QWidget* card = findWidgetByText(window.page(), QString::fromUtf8(move.learner));
        ASSERT_NE(card, nullptr);
        // Each learner's card has a "House" choice, so the search starts at the parent of the name
        // and stays within that card.
        ASSERT_TRUE(
            choose(card->parentWidget(), QStringLiteral("House"), QString::fromUtf8(move.house)));
        ASSERT_TRUE(showsSoon(window.page(), QString::fromUtf8(move.shows)));
        // The cards the new ones replace go as the application's event loop deletes them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shoot(window, QStringLiteral("houses-assigned-%1").arg(move.width));
    }
}

} // namespace
// Shows the fees page of a school with three fee items, charges, four payments and one of them
// reversed, and the dialogs for items, payments and reversals.
TEST_F(Screenshots, FeesPage) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    const QString year = hill.school.addYear(QStringLiteral("2026/2027"));
    const QString basic7 = hill.school.addClass(QStringLiteral("Basic 7"), 7);
    TestBackend::get().sql(QStringLiteral("UPDATE public.academic_years SET is_current = true "
                                          "WHERE id = $1::uuid RETURNING id"),
                           {year});
    QStringList learners;
    // The names use Ghanaian letters and one is long, to show both in the tables. Each learner is
    // enrolled in the class, as the charges are made for enrolled learners.
    for (const char* name : {"Ama Ɔwusu", "Kofi Ŋkansa", "Esi Mɛnsah Boateng-Adjei", "Yaw Darko"}) {
        learners.append(hill.school.addStudent(QString::fromUtf8(name)));
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, "
                           "class_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                           "$4::uuid) RETURNING id"),
            {hill.school.id, learners.last(), basic7, year});
    }
    app::fees::FeesService fees(*hill.school.admin.client);
    // Three kinds of item: tuition for the whole school with a due date, books for one class
    // without a date, and an inactive one of zero. parse gives an optional, which is dereferenced
    // unchecked because these texts are fixed and valid.
    runTask(
        fees.createFeeItem({year, std::nullopt, QStringLiteral("Tuition"),
                            *app::Money::parse(QStringLiteral("1250")), QDate(2026, 9, 15), true}));
    runTask(fees.createFeeItem({year, basic7, QStringLiteral("Books and stationery"),
                                *app::Money::parse(QStringLiteral("185.50")), std::nullopt, true}));
    runTask(fees.createFeeItem({year, std::nullopt, QStringLiteral("Sports levy"),
                                *app::Money::parse(QStringLiteral("0")), std::nullopt, false}));
    // Charges are made for the active items only, so the inactive levy appears among the items but
    // not among the debts.
    for (const QJsonValue& item : runTask(fees.feeItems(year)))
        if (item[QStringLiteral("active")].toBool())
            runTask(fees.generateCharges(item[QStringLiteral("id")].toString()));
    const QJsonArray charges = runTask(fees.charges(QString()));
    const char* amounts[] = {"1250", "600", "1435.50", "50"};
    // The amounts meet the charges by position. Every second payment is by mobile money and has a
    // reference; the others are cash without one. 1435.50 is the sum of tuition and books, 1250
    // and 185.50. Each payment gets its own request key, so none can be taken for a repeat of
    // another.
    for (int i = 0; i < 4; ++i) {
        const QJsonObject charge = charges.at(i).toObject();
        runTask(fees.recordPayment({charge[QStringLiteral("student_id")].toString(),
                                    charge[QStringLiteral("id")].toString(),
                                    *app::Money::parse(QString::fromLatin1(amounts[i])),
                                    i % 2 ? QStringLiteral("Mobile") : QStringLiteral("Cash"),
                                    i % 2 ? QStringLiteral("MM-2026-0042") : QString(),
                                    app::newRequestKey()}));
    }
    // Reverses the first payment in the list, so that the history also contains one that was taken
    // back.
    runTask(fees.reversePayment(runTask(fees.payments()).first()[QStringLiteral("id")].toString()));

    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/fees")), QStringLiteral("/fees"));
    showsSoon(&window.window, QStringLiteral("Recent payments"));
    shoot(window, QStringLiteral("fees-wide"));
    clickText(&window.window, QStringLiteral("Fee item"));
    shoot(window, QStringLiteral("fees-create-item"));
    // Pressed in the empty form, to show its refusal.
    press(shownDialog(&window.window), QStringLiteral("Create"));
    shoot(window, QStringLiteral("fees-create-item-refused"));
    press(shownDialog(&window.window), QStringLiteral("Cancel"));
    clickText(&window.window, QStringLiteral("Record payment"));
    // The form is awaited before the shot, since it may need the learners and charges first.
    waitUntil([&] { return shownDialog(&window.window) != nullptr; });
    shoot(window, QStringLiteral("fees-record-payment"));
    press(shownDialog(&window.window), QStringLiteral("Cancel"));
    for (QScrollArea* scroll : window.page()->findChildren<QScrollArea*>())
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    shoot(window, QStringLiteral("fees-wide-payments"));
    // Each payment has such a button with only a tool tip. The first visible one is clicked and
    // the loop ends, as a second click would meet the open question.
    for (QToolButton* undo : window.page()->findChildren<QToolButton*>()) {
        if (undo->toolTip() == QStringLiteral("Reverse payment") && undo->isVisible()) {
            clickWidget(undo);
            break;
        }
    }
    // Answered with "Cancel": the payments stay as they are for the images at the narrower widths.
    if (QWidget* question = shownDialog(&window.window)) {
        shoot(window, QStringLiteral("fees-reverse-question"));
        press(question, QStringLiteral("Cancel"));
    }
    for (const int width : {800, 420}) {
        window.resize(width, 900);
        shoot(window, QStringLiteral("fees-") + QString::number(width));
    }
}

// Shows the statement of one learner with two charges, a part payment of each and a reversal,
// before and after the learner is chosen.
TEST_F(Screenshots, FeeStatementsPage) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    const QString year = hill.school.addYear(QStringLiteral("2026/2027"));
    const QString basic7 = hill.school.addClass(QStringLiteral("Basic 7"), 7);
    const QString ama = hill.school.addStudent(QStringLiteral("Ama Ɔwusu-Mɛnsah"));
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                       "academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) "
                       "RETURNING id"),
        {hill.school.id, ama, basic7, year});
    app::fees::FeesService fees(*hill.school.admin.client);
    runTask(
        fees.createFeeItem({year, std::nullopt, QStringLiteral("Tuition"),
                            *app::Money::parse(QStringLiteral("1250")), QDate(2026, 9, 15), true}));
    runTask(fees.createFeeItem({year, basic7, QStringLiteral("Books and stationery"),
                                *app::Money::parse(QStringLiteral("185.50")), std::nullopt, true}));
    // Both items are active here, so no check is needed before the charges are made.
    for (const QJsonValue& item : runTask(fees.feeItems(year)))
        runTask(fees.generateCharges(item[QStringLiteral("id")].toString()));
    const QJsonArray charges = runTask(fees.charges(ama));
    // 600 goes to the first charge and 50 to the second. Then the first payment in the list is
    // reversed, so the statement has to show a payment that counts and one that does not.
    runTask(fees.recordPayment({ama, charges.at(0)[QStringLiteral("id")].toString(),
                                *app::Money::parse(QStringLiteral("600")), QStringLiteral("Mobile"),
                                QStringLiteral("MM-2026-0042"), app::newRequestKey()}));
    runTask(fees.recordPayment({ama, charges.at(1)[QStringLiteral("id")].toString(),
                                *app::Money::parse(QStringLiteral("50")), QStringLiteral("Cash"),
                                QString(), app::newRequestKey()}));
    runTask(fees.reversePayment(runTask(fees.payments()).first()[QStringLiteral("id")].toString()));

    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/fee-statements")), QStringLiteral("/fee-statements"));
    showsSoon(&window.window, QStringLiteral("Choose a learner to view the fee statement."));
    shoot(window, QStringLiteral("fee-statements-empty"));
    // The only learner's entry is read from the drop-down instead of being written out here, as
    // its text may hold more than the name.
    const QStringList learners = optionsOf(&window.window, QStringLiteral("Learner"));
    ASSERT_FALSE(learners.isEmpty());
    chooseOption(&window.window, QStringLiteral("Learner"), learners.first());
    showsSoon(&window.window, QStringLiteral("Payment history"));
    shoot(window, QStringLiteral("fee-statements-wide"));
    for (const int width : {800, 420}) {
        window.resize(width, 900);
        shoot(window, QStringLiteral("fee-statements-") + QString::number(width));
        // The statement is longer than the window, so its end gets an image of its own. The areas
        // then go back to the top, where the next width begins.
        for (QScrollArea* scroll : window.page()->findChildren<QScrollArea*>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shoot(window,
              QStringLiteral("fee-statements-") + QString::number(width) + QStringLiteral("-end"));
        for (QScrollArea* scroll : window.page()->findChildren<QScrollArea*>())
            scroll->verticalScrollBar()->setValue(0);
    }
}

// Shows the payroll page: salaries, two runs, payslips, and the refusals for deductions and for a
// wrong amount.
TEST_F(Screenshots, PayrollPage) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    TestBackend::get().sql(QStringLiteral("UPDATE public.school_users SET full_name = "
                                          "'Ɛsi A. Ŋkansa' WHERE id = $1::uuid RETURNING id"),
                           {hill.teacher.userId});
    app::payroll::PayrollService payroll(*hill.school.admin.client);
    // Basic pay of 3000 with allowances of 500 and 200 gives a gross of 3700. The refusal that
    // refusedDeductions waits for names exactly this sum, so changing an amount here means
    // changing that text too.
    runTask(payroll.saveCompensation(
        {hill.teacher.userId, *app::Money::parse(QStringLiteral("3000")),
         *app::Money::parse(QStringLiteral("500")), *app::Money::parse(QStringLiteral("200")),
         app::Money(), QStringLiteral("monthly"), QDate(2026, 1, 1), QString()}));
    // May is generated and approved, and June only generated, so the list shows both states. A run
    // has to be generated before it is approved.
    const QString may = runTask(
        payroll.createRun(QStringLiteral("May 2026"), QDate(2026, 5, 1), QDate(2026, 5, 31)));
    runTask(payroll.generateRun(may));
    runTask(payroll.approveRun(may));
    const QString june = runTask(
        payroll.createRun(QStringLiteral("June 2026"), QDate(2026, 6, 1), QDate(2026, 6, 30)));
    runTask(payroll.generateRun(june));

    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/payroll")), QStringLiteral("/payroll"));
    showsSoon(&window.window, QStringLiteral("Ɛsi A. Ŋkansa"));
    shoot(window, QStringLiteral("payroll-compensation-wide"));
    clickNear(&window.window, QStringLiteral("Ɛsi A. Ŋkansa"), QStringLiteral("Manage"));
    shoot(window, QStringLiteral("payroll-compensation-dialog"));
    press(shownDialog(&window.window), QStringLiteral("Cancel"));
    // The click is repeated until the bar has really changed to the tab; clickTab answers false as
    // long as it is not there.
    waitUntil([&] { return clickTab(&window.window, QStringLiteral("Payroll Runs")); });
    showsSoon(&window.window, QStringLiteral("May 2026"));
    shoot(window, QStringLiteral("payroll-runs-wide"));
    waitUntil([&] { return clickTab(&window.window, QStringLiteral("Payslips")); });
    showsSoon(&window.window, QStringLiteral("Net GHS"));
    shoot(window, QStringLiteral("payroll-payslips-wide"));
    // Deductions above the gross pay, refused in the dialog.
    const auto refusedDeductions = [&](const QString& name) {
        // 50000 is far above the gross of 3,700.00, so the save is refused and the dialog stays
        // open for the image. It is then cancelled, because the calls that follow need the page
        // again. Without a dialog the function returns and takes no image.
        waitUntil([&] { return press(&window.window, QStringLiteral("Deductions")); });
        QWidget* dialog = shownDialog(&window.window);
        if (!dialog)
            return;
        typeInto(dialog, QStringLiteral("Other deductions"), QStringLiteral("50000"));
        press(dialog, QStringLiteral("Save"));
        showsSoon(dialog, QStringLiteral("Deductions cannot add up to more than the gross pay of "
                                         "GHS 3,700.00."));
        shoot(window, name);
        press(dialog, QStringLiteral("Cancel"));
    };
    refusedDeductions(QStringLiteral("payroll-deductions-refused-wide"));
    clickText(&window.window, QStringLiteral("New payroll run"));
    shoot(window, QStringLiteral("payroll-create-run"));
    press(shownDialog(&window.window), QStringLiteral("Cancel"));
    for (const int width : {800, 420}) {
        window.resize(width, 900);
        // The tab's name becomes part of the file name in lower case and without its space:
        // "Payroll Runs" at 800 gives payroll-payrollruns-800. "Payslips" stands last, so the page
        // is on the tab that has the "Deductions" button when the next call needs it.
        for (const char* tab : {"Compensation", "Payroll Runs", "Payslips"}) {
            waitUntil([&] { return clickTab(&window.window, QString::fromLatin1(tab)); });
            shoot(window, QStringLiteral("payroll-") +
                              QString::fromLatin1(tab).toLower().remove(QLatin1Char(' ')) +
                              QLatin1Char('-') + QString::number(width));
        }
        refusedDeductions(QStringLiteral("payroll-deductions-refused-") + QString::number(width));
    }
    // The salary set-up, as it opens and with an amount refused, on a wide window and a phone's.
    for (const int width : {1366, 420}) {
        window.resize(width, 900);
        // The loop above ended on the payslips, and the salary set-up belongs to the first tab.
        waitUntil([&] { return clickTab(&window.window, QStringLiteral("Compensation")); });
        clickNear(&window.window, QStringLiteral("Ɛsi A. Ŋkansa"), QStringLiteral("Manage"));
        QWidget* dialog = shownDialog(&window.window);
        if (!dialog)
            continue;
        shoot(window, QStringLiteral("payroll-salary-setup-%1").arg(width));
        // The comma is what makes this amount invalid; 1000 would be accepted. The dialog answers
        // in place, and the second image shows it.
        typeInto(dialog, QStringLiteral("Other allowance"), QStringLiteral("1,000"));
        press(dialog, QStringLiteral("Save"));
        showsSoon(dialog, QStringLiteral("Enter a valid amount"));
        shoot(window, QStringLiteral("payroll-salary-refused-%1").arg(width));
        press(dialog, QStringLiteral("Cancel"));
    }
}

} // namespace velmora::test

namespace velmora::test {
namespace {

// Shows the timetable to an administrator and to a teacher. The lessons differ in day, class,
// teacher, term and status, so that the page has one of each to draw.
TEST_F(Screenshots, Timetable) {
    const TimetableSchool made = TimetableSchool::create(QStringLiteral("Hill View Basic School"));
    app::timetable::TimetableService admin(*made.school.admin.client);
    // The weekday is a number, with 1 for Monday. This lesson has no term but a room, which is set
    // afterwards because the helper does not take one.
    app::timetable::PeriodValues monday =
        made.period(made.teacher.userId, made.basic7, 1, "08:00:00", "08:45:00");
    monday.room = QStringLiteral("Room 4");
    runTask(admin.create(monday));
    runTask(admin.create(
        made.period(made.teacher.userId, made.basic7, 1, "10:00:00", "10:45:00", made.term1)));
    // The only draft, and the only lesson of the class teacher. The others are published by
    // default.
    runTask(admin.create(made.period(made.classTeacher.userId, made.basic8, 2, "09:00:00",
                                     "09:45:00", std::nullopt, "draft")));
    runTask(admin.create(
        made.period(made.teacher.userId, made.basic8, 3, "11:00:00", "11:45:00", made.term1)));
    AppWindow window(1400, 1000);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/timetable")), QStringLiteral("/timetable"));
    // The hours are written with an en dash between them, so the search text has to use the same
    // character and not a hyphen.
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("08:00 \u2013 08:45")));
    shoot(window, QStringLiteral("timetable-admin-wide"));
    auto* scroll = window.page()->findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    shoot(window, QStringLiteral("timetable-admin-wide-bottom"));
    window.resize(800, 1000);
    // Back to the top before the narrow image: the bar still stands at the end from the wide one.
    scroll->verticalScrollBar()->setValue(0);
    shoot(window, QStringLiteral("timetable-admin-narrow"));
    window.resize(420, 1000);
    shoot(window, QStringLiteral("timetable-admin-phone"));
    window.resize(1400, 1000);
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Add period")));
    ASSERT_NE(shownDialog(&window.window), nullptr);
    shoot(window, QStringLiteral("timetable-period-dialog"));
    // Escape closes the dialog without a save. The pause after it lets the dialog go before the
    // next button on the page is pressed.
    QTest::keyClick(shownDialog(&window.window), Qt::Key_Escape);
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Configure lesson reminders")));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Remind assigned teachers")));
    shoot(window, QStringLiteral("timetable-reminders-dialog"));
    QTest::keyClick(shownDialog(&window.window), Qt::Key_Escape);

    // A teacher's own window. The page is the same, but what it offers depends on the role.
    AppWindow teacher(1400, 1000);
    teacher.signInAs(made.teacher);
    ASSERT_EQ(teacher.open(QStringLiteral("/timetable")), QStringLiteral("/timetable"));
    ASSERT_TRUE(drawsSoon(teacher.page(), QStringLiteral("08:00 \u2013 08:45")));
    shoot(teacher, QStringLiteral("timetable-teacher-wide"));
    shootAtWidths(teacher, 1000,
                  {{800, "timetable-teacher-narrow"}, {420, "timetable-teacher-phone"}});
}

// Shows the card of today's lessons by itself. What it contains depends on the day the test runs,
// so the expectation below follows the day too.
TEST_F(Screenshots, TodayLessonsCard) {
    const TimetableSchool made = TimetableSchool::create(QStringLiteral("Hill View Basic School"));
    // Qt counts the days from 1 for Monday to 7 for Sunday. The date is taken in UTC and not in
    // the machine's zone, so that both sides agree on what today is.
    const int today = QDateTime::currentDateTimeUtc().date().dayOfWeek();
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.terms SET start_date = current_date - 5, "
                       "end_date = current_date + 60 WHERE id = $1::uuid RETURNING id"),
        {made.term1});
    app::timetable::TimetableService admin(*made.school.admin.client);
    // Lessons are made on weekdays only, for the first and the last hour of the day, so that at
    // most times one lies behind and one ahead. On Saturday and Sunday none is made.
    if (today <= 5) {
        runTask(admin.create(
            made.period(made.teacher.userId, made.basic7, today, "00:00:00", "00:45:00")));
        runTask(admin.create(
            made.period(made.teacher.userId, made.basic8, today, "23:00:00", "23:45:00")));
    }
    // Signs the teacher in for the card, which is placed in a window of its own below.
    AppWindow window(1000, 700);
    window.signInAs(made.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/timetable")), QStringLiteral("/timetable"));
    QWidget card;
    card.resize(520, 360);
    auto* layout = new QVBoxLayout(&card);
    layout->addWidget(new app::TodayLessonsCard);
    card.show();
    ASSERT_TRUE(waitUntil([&card] {
        // The button is disabled while the card reads, so an enabled "Refresh" means that the
        // lessons have arrived.
        QPushButton* refresh = buttonShowing(&card, QStringLiteral("Refresh"));
        return refresh && refresh->isEnabled();
    })) << "the card has read today's lessons";
    // Both outcomes are checked: the first lesson on a weekday, and the sentence for an empty day
    // at the weekend.
    EXPECT_TRUE(showsText(&card, today <= 5 ? QStringLiteral("00:00:00\u201300:45:00")
                                            : QStringLiteral("No published lessons")));
    shoot(card, QStringLiteral("today-lessons-card"));
}

// Shows the notices a user receives and the announcements a school sends, and at the end the short
// moment in which notifications are being marked as read.
TEST_F(Screenshots, NotificationsAndCommunications) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    hill.school.addClass(QStringLiteral("Basic 7"), 7);
    // Of the three, one has been read and two have not. Their ages of three hours, one hour and
    // none fix the order in the list.
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.notifications (school_id, user_id, title, message, kind, "
            "created_at, read_at) VALUES "
            "($1::uuid, $2::uuid, 'Results approved', 'Mathematics · Basic 7 (Term 1) was "
            "approved.', 'success', now() - interval '3 hours', now()), "
            "($1::uuid, $2::uuid, 'Marks submitted for review', 'Science · Basic 8 is ready "
            "for results.', 'review', now() - interval '1 hour', null), "
            "($1::uuid, $2::uuid, 'Parent meeting', 'Friday at 2 pm in the hall.', "
            "'announcement', now(), null) RETURNING id"),
        {hill.school.id, hill.school.admin.userId});
    // A second source of notices, for devices: one for everybody and one for staff. They are
    // placed a few minutes in the past so that they are already available.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO velmora_private.device_notices (school_id, audience, title, "
                       "message, available_at) VALUES ($1::uuid, 'all', 'Parent meeting', 'Friday "
                       "at 2 pm in the hall.', now() - interval '5 minutes'), ($1::uuid, 'staff', "
                       "'Staff briefing', 'Monday at 7:30 am.', now() - interval '2 minutes') "
                       "RETURNING id"),
        {hill.school.id});
    // Both start as drafts. One is published on the page below, so the later images show a
    // published announcement beside a draft.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.school_announcements (school_id, title, message, "
                       "audience_type, status) VALUES ($1::uuid, 'Sports day', 'Bring your house "
                       "colours on Friday.', 'all', 'draft'), ($1::uuid, 'Mid-term break', 'School "
                       "closes on Thursday.', 'all', 'draft') RETURNING id"),
        {hill.school.id});
    AppWindow window(1400, 1000);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/notifications")), QStringLiteral("/notifications"));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Staff briefing")));
    shoot(window, QStringLiteral("notifications-wide"));
    shootAtWidths(window, 1000, {{800, "notifications-narrow"}, {420, "notifications-phone"}});
    window.resize(1400, 1000);
    ASSERT_EQ(window.open(QStringLiteral("/communications")), QStringLiteral("/communications"));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Sports day")));
    ASSERT_TRUE(
        clickNear(window.page(), QStringLiteral("Mid-term break"), QStringLiteral("Publish")));
    // Publishing reloads the list. The text waited for next was on the page before as well, so the
    // pause keeps that wait from being met by the old list.
    waitUntil([] { return false; }, std::chrono::milliseconds(800));
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Sports day")));
    shoot(window, QStringLiteral("communications-wide"));
    shootAtWidths(window, 1000, {{800, "communications-narrow"}, {420, "communications-phone"}});
    window.resize(1400, 1000);
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Create announcement")));
    ASSERT_NE(shownDialog(&window.window), nullptr);
    shoot(window, QStringLiteral("communications-announcement-dialog"));
    QTest::keyClick(shownDialog(&window.window), Qt::Key_Escape);
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Send bulk SMS")));
    ASSERT_NE(shownDialog(&window.window), nullptr);
    shoot(window, QStringLiteral("communications-sms-dialog"));
    // The small spinner that stands in for "Mark all read" while the marks are on their way.
    ForwardingProxy network;
    // Holds back only the request that marks notifications as read, for 4000 ms; the rest pass
    // through at once. The image is taken about 400 ms after the press, well inside that time.
    network.delayAnswers(
        [](const RecordedRequest& request) {
            return request.method == "PATCH" && request.target.contains("notifications");
        },
        4000);
    // This window talks to the backend through the proxy, and so sees the delay. The windows above
    // are not affected.
    AppWindow marking(1366, 1000, network.url());
    marking.signInAs(hill.school.admin);
    ASSERT_EQ(marking.open(QStringLiteral("/notifications")), QStringLiteral("/notifications"));
    marking.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&marking.window));
    for (const int width : {1366, 420}) {
        // Each pass begins with exactly one unread notification. The press in the pass before
        // marked it as read, so it is reset here and the page is told to reload with F5.
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.notifications SET read_at = CASE WHEN title = 'Parent "
                           "meeting' THEN null ELSE now() END WHERE user_id = $1::uuid "
                           "RETURNING id"),
            {hill.school.admin.userId});
        marking.resize(width, 1000);
        QTest::keyClick(marking.page(), Qt::Key_F5);
        ASSERT_TRUE(showsSoon(marking.page(), QStringLiteral("1 unread notification")));
        ASSERT_TRUE(press(marking.page(), QStringLiteral("Mark all read")));
        shoot(marking, QStringLiteral("notifications-marking-%1").arg(width));
        // The delayed answer has to arrive before the next pass changes the same rows.
        ASSERT_TRUE(showsSoon(marking.page(), QStringLiteral("You are all caught up.")));
    }
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// Shows the three parts of SMS management: the guardians' contacts, sending with a preview of the
// cost, and the history, short and long.
TEST_F(Screenshots, SmsManagement) {
    const TestSchool school = TestSchool::create(QStringLiteral("Hill View Basic School"));
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = "
                       "$1::uuid RETURNING id"),
        {year});
    const QString basic7 = school.addClass(QStringLiteral("Basic 7"), 7);
    school.addClass(QStringLiteral("Basic 5 Gold"), 5);
    // Twelve learners from one statement, the names taken by position from an array. The fourth
    // has the number 0123, which is not valid; the others run from 0244000001 to 0244000012.
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.students (school_id, full_name, guardian_name, "
            "guardian_phone) SELECT $1::uuid, (array['Ama Owusu','Kofi Mensah','Esi "
            "Boateng','Yaw Asante','Abena Osei','Kwame Darko','Efua Addo','Kojo "
            "Appiah','Akosua Frimpong','Yaa Agyeman','Kwesi Ofori','Adwoa Sarpong'])[n], "
            "'Guardian of learner ' || n, CASE WHEN n = 4 THEN '0123' ELSE '0244' || "
            "lpad(n::text, 6, '0') END FROM generate_series(1, 12) n RETURNING id"),
        {school.id});
    // Enrols the learners just made in one class. The students are selected by school, which is
    // right because the school is new and has no others.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                       "academic_year_id) SELECT $1::uuid, id, $2::uuid, $3::uuid FROM "
                       "public.students WHERE school_id = $1::uuid RETURNING id"),
        {school.id, basic7, year});
    AppWindow window(1400, 1000);
    window.signInAs(school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/sms-management")), QStringLiteral("/sms-management"));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("12 contacts \u00b7 0 with SMS permission")));
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("Ama Owusu")); }));
    shoot(window, QStringLiteral("sms-contacts-wide"));
    shootAtWidths(window, 1000, {{800, "sms-contacts-narrow"}, {420, "sms-contacts-phone"}});
    window.resize(1400, 1000);
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("Send SMS")); }));
    // The field for the message is the only kind of multi-line field searched for, so it is filled
    // without a label.
    for (QPlainTextEdit* field : window.page()->findChildren<QPlainTextEdit*>())
        field->setPlainText(
            QStringLiteral("School closes at noon on Friday for the sports festival."));
    ASSERT_TRUE(waitUntil(
        [&] { return press(window.page(), QStringLiteral("Preview recipients and cost")); }));
    // The preview counts and costs but sends nothing, as its own text says. The test stops there.
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("Preview only \u2014 nothing has been sent.")));
    shoot(window, QStringLiteral("sms-send-wide"));
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("SMS History")); }));
    shoot(window, QStringLiteral("sms-history-wide"));
    // A long history, its first screen and its foot, wide and at a phone's width.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO velmora_private.sms_outbox (school_id, created_at, kind, "
                       "to_phone, message, encoding, units, status, error_code, sender_id) SELECT "
                       "$1::uuid, now() - n * interval '1 hour', 'guardian', '+23324' || "
                       "lpad(n::text, 7, '0'), 'Notice', 'GSM-7', 1, CASE WHEN n % 7 = 0 THEN "
                       "'failed' ELSE 'submitted' END, CASE WHEN n % 7 = 0 THEN 'provider_error' "
                       "END, 'VELMORA' FROM generate_series(1, 100) n RETURNING id"),
        {school.id});
    // The page has read its history before the rows were written, so it is refreshed. The first
    // row is one hour old and the hundredth a hundred hours, which puts the phone ending 0001 at
    // the top and 0100 at the end.
    ASSERT_TRUE(press(window.page(), QStringLiteral("Refresh")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Phone ending 0001")));
    for (const int width : {1366, 420}) {
        window.resize(width, 900);
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("sms-history-100-%1").arg(width));
        // The list grows while it is scrolled, so the scrolling is repeated until the oldest row
        // is in view.
        ASSERT_TRUE(waitUntil([&] {
            scrollToEnd(window);
            return showsTextInView(window.page(), QStringLiteral("Phone ending 0100"));
        }));
        shoot(window, QStringLiteral("sms-history-100-end-%1").arg(width));
        // The contacts are visited at the same width, and the history is chosen again at the end,
        // because the next pass begins with it.
        ASSERT_TRUE(waitUntil(
            [&] { return clickText(window.page(), QStringLiteral("Guardian Contacts")); }));
        scrollToEnd(window);
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("sms-contacts-end-%1").arg(width));
        ASSERT_TRUE(
            waitUntil([&] { return clickText(window.page(), QStringLiteral("SMS History")); }));
    }
}

// Shows the dashboards of an administrator and of a teacher, at their tops and ends.
TEST_F(Screenshots, Dashboard) {
    const DashboardSchool hill = DashboardSchool::create(QStringLiteral("Hill View Basic School"));
    // Fills in the school's address and contacts, so that the header has its full content. The
    // values are invented.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.schools SET district = 'Kumasi Metro', region = 'Ashanti', "
                       "address = 'P.O. Box 12, Adum, Kumasi', phone = '+233 24 000 0000', "
                       "email = 'office@hillview.example' WHERE id = $1::uuid RETURNING id"),
        {hill.school.id});
    // The page is fetched and cast again in each attempt, since the window may still be changing
    // to it. A page of another kind counts as not loaded.
    const auto loaded = [](AppWindow& window) {
        return waitUntil([&] {
            auto* page = qobject_cast<app::WorkspacePage*>(window.page());
            return page && !page->isLoading();
        });
    };
    AppWindow window(1400, 1000);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
    ASSERT_TRUE(loaded(window));
    shoot(window, QStringLiteral("dashboard-admin-wide"));
    scrollToEnd(window);
    shoot(window, QStringLiteral("dashboard-admin-wide-end"));
    window.resize(900, 1000);
    shoot(window, QStringLiteral("dashboard-admin-medium"));
    scrollToEnd(window);
    shoot(window, QStringLiteral("dashboard-admin-medium-end"));
    window.resize(420, 1000);
    shoot(window, QStringLiteral("dashboard-admin-narrow"));
    scrollToEnd(window);
    shoot(window, QStringLiteral("dashboard-admin-narrow-end"));

    AppWindow teacher(1280, 1000);
    teacher.signInAs(hill.teacher);
    ASSERT_EQ(teacher.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
    ASSERT_TRUE(loaded(teacher));
    shoot(teacher, QStringLiteral("dashboard-teacher-wide"));
    scrollToEnd(teacher);
    shoot(teacher, QStringLiteral("dashboard-teacher-wide-end"));
    teacher.resize(420, 1000);
    // Two seconds instead of the usual short pause: the page changes from the wide to the
    // narrowest layout in one step, and its cards are laid out anew.
    waitUntil([] { return false; }, std::chrono::seconds(2));
    shoot(teacher, QStringLiteral("dashboard-teacher-narrow"));
}

// A school whose years are not current yet: the dashboard names no year, nor do the teacher's
// lessons; the settings page names the first of its two years in its pill, no year "ACTIVE".
TEST_F(Screenshots, WithoutACurrentYear) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    hill.school.addYear(QStringLiteral("2026/2027"));
    hill.school.addYear(QStringLiteral("2027/2028"));
    AppWindow window(1366, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/settings")), QStringLiteral("/settings"));
    // Neither year is marked as current, and the page still names one. The text is awaited as it
    // is, since this is the state the images are to show.
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Current: 2027/2028")));
    for (const int width : {1366, 420}) {
        window.resize(width, 900);
        scrollTo(window, QStringLiteral("Academic year & terms"));
        shoot(window, QStringLiteral("no-current-year-settings-%1").arg(width));
    }
    // The dashboard is read as the teacher, whose page carries both sentences below.
    AppWindow teacher(1366, 900);
    teacher.signInAs(hill.teacher);
    ASSERT_EQ(teacher.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
    ASSERT_TRUE(showsSoon(teacher.page(), QStringLiteral("Academic year not set")));
    ASSERT_TRUE(showsSoon(teacher.page(), QStringLiteral("Your administrator must select")));
    for (const int width : {1366, 800, 420}) {
        teacher.resize(width, 900);
        shoot(teacher, QStringLiteral("no-current-year-dashboard-%1").arg(width));
    }
}

// Suspended while the administrator adds a class: the refused save brings the suspended view.
TEST_F(Screenshots, SuspendedWhileWorking) {
    for (const int width : {1366, 800, 420}) {
        // Each width needs a school of its own, because the test suspends it and nothing lifts the
        // suspension afterwards.
        const SchoolWithStaff hill =
            SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
        AppWindow window(width, 900);
        window.signInAs(hill.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/classes")), QStringLiteral("/classes"));
        ASSERT_TRUE(
            waitUntil([&] { return clickText(window.page(), QStringLiteral("Add class")); }));
        QWidget* editor = shownDialog(&window.window);
        ASSERT_NE(editor, nullptr);
        typeInto(editor, QStringLiteral("Class name"), QStringLiteral("Basic 4 Gold"));
        // The suspension is written behind the window's back, after the form has been filled. The
        // window learns of it only from the answer to its own save.
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.schools SET platform_status = 'suspended', "
                           "suspension_reason = 'Subscription unpaid since March', suspended_at = "
                           "now() WHERE id = $1::uuid RETURNING id"),
            {hill.school.id});
        ASSERT_TRUE(press(editor, QStringLiteral("Add class")));
        // The whole window is searched, as the suspended view takes the place of the page.
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("School workspace suspended")));
        shoot(window, QStringLiteral("suspended-after-refusal-%1").arg(width));
    }
}

// Suspended while the administrator invites a teacher: the invitation's refusal brings the
// suspended view, without the teachers page's failure over it.
TEST_F(Screenshots, SuspendedWhileInviting) {
    for (const int width : {1366, 800, 420}) {
        const SchoolWithStaff hill =
            SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
        AppWindow window(width, 900);
        window.signInAs(hill.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/teachers")), QStringLiteral("/teachers"));
        ASSERT_TRUE(
            waitUntil([&] { return press(window.page(), QStringLiteral("Invite teacher")); }));
        QWidget* invitation = shownDialog(&window.window);
        ASSERT_NE(invitation, nullptr);
        typeInto(invitation, QStringLiteral("Teacher name"), QStringLiteral("Esi Ofori"));
        typeInto(invitation, QStringLiteral("Email address"), QStringLiteral("esi@t.test"));
        // Comes after the typing and before the send, so that the invitation itself is the first
        // request the suspended school refuses.
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.schools SET platform_status = 'suspended', "
                           "suspension_reason = 'Subscription unpaid since March', suspended_at = "
                           "now() WHERE id = $1::uuid RETURNING id"),
            {hill.school.id});
        ASSERT_TRUE(press(invitation, QStringLiteral("Send invitation")));
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("School workspace suspended")));
        shoot(window, QStringLiteral("suspended-after-invitation-%1").arg(width));
    }
}

// The session ended on another device while the administrator typed an announcement: the sign-in
// offered over it, then the dialog as it was once signed in again; and the page that could not
// check the account, with its way out.
TEST_F(Screenshots, SessionEndedWhileWorking) {
    for (const QSize size : {QSize(1366, 768), QSize(1366, 600), QSize(420, 800)}) {
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const SchoolWithStaff hill =
            SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
        // A copy, because the account is passed to endSessionElsewhere and used again below with
        // its password. The school's own record stays constant.
        StaffAccount admin = hill.school.admin;
        AppWindow window(size.width(), size.height());
        window.signInAs(admin);
        ASSERT_EQ(window.open(QStringLiteral("/communications")),
                  QStringLiteral("/communications"));
        ASSERT_TRUE(
            waitUntil([&] { return press(window.page(), QStringLiteral("Create announcement")); }));
        QWidget* dialog = shownDialog(&window.window);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, QStringLiteral("Title"), QStringLiteral("Parent meeting"));
        for (QPlainTextEdit* message : dialog->findChildren<QPlainTextEdit*>())
            message->setPlainText(QStringLiteral("Friday at 2 pm in the school hall."));
        // The form is filled while the session is good, and then the session is ended on the
        // server. The window notices only when it tries to save.
        endSessionElsewhere(admin);
        ASSERT_TRUE(press(dialog, QStringLiteral("Save draft")));
        // The offer stands over the announcement, which has to keep its text. The last image of
        // this part shows whether it did.
        app::SignInAgainDialog* again = offerIn(&window.window);
        ASSERT_NE(again, nullptr);
        shoot(window, QStringLiteral("session-ended-offer-") + at);
        // A wrong password comes first: the offer has to stay and report the failure. The right
        // one then closes it.
        typeInto(again, QStringLiteral("Password"), QStringLiteral("wrong-password"));
        ASSERT_TRUE(press(again, QStringLiteral("Sign in")));
        ASSERT_TRUE(showsSoon(again, QStringLiteral("Sign-in failed")));
        shoot(window, QStringLiteral("session-ended-refused-") + at);
        typeInto(again, QStringLiteral("Password"), admin.password);
        ASSERT_TRUE(press(again, QStringLiteral("Sign in")));
        ASSERT_TRUE(offerGone(&window.window));
        shoot(window, QStringLiteral("session-ended-back-") + at);

        // Loses the answers to requests for the user's memberships and lets the others through.
        // Signing in works, but the account cannot be checked, which is the case the error page is
        // made for.
        ForwardingProxy network;
        network.loseAnswers([](const RecordedRequest& request) {
            return request.target.startsWith("/rest/v1/school_users");
        });
        AppWindow unchecked(size.width(), size.height(), network.url());
        unchecked.signInAs(admin);
        // Here another path than the one asked for is expected: the visit to the dashboard has to
        // end on the page for an unchecked account.
        ASSERT_EQ(unchecked.open(QStringLiteral("/dashboard")), QStringLiteral("/account-error"));
        shoot(unchecked, QStringLiteral("account-error-") + at);
    }
}

// The session ended while the administrator typed an admission in its dialog over the window:
// the sign-in offered over it, and the reset link asked for from the offer.
TEST_F(Screenshots, SessionEndedOverAnAdmission) {
    for (const QSize size : {QSize(1366, 768), QSize(420, 800)}) {
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const SchoolWithStaff hill =
            SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
        // The admission form offers years and classes, so the school gets one of each before the
        // window opens.
        hill.school.addYear(QStringLiteral("2026/2027"));
        hill.school.addClass(QStringLiteral("Basic 4"), 4);
        StaffAccount admin = hill.school.admin;
        AppWindow window(size.width(), size.height());
        window.signInAs(admin);
        ASSERT_EQ(window.open(QStringLiteral("/admissions")), QStringLiteral("/admissions"));
        ASSERT_TRUE(
            waitUntil([&] { return press(window.page(), QStringLiteral("New admission")); }));
        QWidget* dialog = shownDialog(&window.window);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, QStringLiteral("Full name *"), QStringLiteral("Fatima Mensah"));
        // As in the test before, the session ends between the typing and the save, so the save is
        // what brings the offer.
        endSessionElsewhere(admin);
        ASSERT_TRUE(press(dialog, QStringLiteral("Save application")));
        app::SignInAgainDialog* again = offerIn(&window.window);
        ASSERT_NE(again, nullptr);
        shoot(window, QStringLiteral("session-ended-admission-") + at);
        // Leaves the offer by its other way out. The text for the link is searched in the window,
        // since it need not be inside the same dialog.
        ASSERT_TRUE(press(again, QStringLiteral("Forgot password?")));
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Send reset link")));
        shoot(window, QStringLiteral("session-ended-reset-link-") + at);
    }
}

// Shows the statistics page with gaps in the records, the save dialog of its export, and the form
// for the classification of a member of staff.
TEST_F(Screenshots, GesStatistics) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    const QString year = hill.school.addYear(QStringLiteral("2025/2026"));
    const QString basic7 = hill.school.addClass(QStringLiteral("B7 Gold"), 7);
    const QString basic8 = hill.school.addClass(QStringLiteral("B8 Blue"), 8);
    // Of the 40 learners, every fifth has no gender, which makes 8; the rest are 16 female and 16
    // male. Every seventh, 5 in all, has no date of birth. The page so has incomplete records to
    // count as well.
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.students (school_id, full_name, gender, date_of_birth) SELECT "
            "$1::uuid, 'Learner ' || n, CASE WHEN n % 5 = 0 THEN NULL WHEN n % 2 = 0 THEN "
            "'female' ELSE 'male' END, CASE WHEN n % 7 = 0 THEN NULL ELSE date '2011-01-01' + n "
            "* 40 END FROM generate_series(1, 40) n RETURNING id"),
        {hill.school.id});
    // Divides the learners by the last digit of their names: the 20 odd numbers go to the first
    // class and the 20 even ones to the second.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                       "academic_year_id) SELECT $1::uuid, id, CASE WHEN right(full_name, 1) IN "
                       "('1', '3', '5', '7', '9') THEN $2::uuid ELSE $3::uuid END, $4::uuid FROM "
                       "public.students WHERE school_id = $1::uuid RETURNING id"),
        {hill.school.id, basic7, basic8, year});
    AppWindow window(1280, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/ges-statistics")), QStringLiteral("/ges-statistics"));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("B8 Blue")));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Check staffing records")));
    // The two accounts are the administrator and the teacher of the new school. Neither is
    // classified yet, so the next check expects 0 of 2.
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Current staff accounts: 2")));
    ASSERT_TRUE(press(window.page(), QStringLiteral("Load staffing classifications")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Ready: 0 / 2  |  Male: 0  |  Female: 0")));
    shoot(window, QStringLiteral("ges-statistics-wide"));
    window.resize(800, 900);
    shoot(window, QStringLiteral("ges-statistics-medium"));
    window.resize(420, 900);
    shoot(window, QStringLiteral("ges-statistics-narrowest"));
    // The save dialog of the export, a window of its own, over the phone-wide window.
    ASSERT_TRUE(press(window.page(), QStringLiteral("Export GES enrolment Excel")));
    QFileDialog* save = nullptr;
    // The file dialog is a top-level window and not a child of the page, so it is looked for among
    // the application's windows. It appears in the image because shoot reads the screen.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible())
                save = dialog;
        }
        return save != nullptr;
    }));
    shoot(window, QStringLiteral("save-as-420"));
    // Rejected, so no file is written. The wait makes sure that it no longer covers the window.
    save->reject();
    ASSERT_TRUE(waitUntil([&] { return !save->isVisible(); }));
    window.resize(1280, 900);
    // The register lists Kofi Boateng first (names descending).
    QToolButton* edit = nullptr;
    // Keeps the first button found and ignores the rest, as each member of staff has one.
    for (QToolButton* button : window.page()->findChildren<QToolButton*>())
        if (!edit && button->toolTip() == QStringLiteral("Edit classification"))
            edit = button;
    ASSERT_NE(edit, nullptr);
    edit->click();
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("GES staffing: Kofi Boateng")));
    shoot(window, QStringLiteral("ges-staffing-dialog"));
}

// Opens "Contact support" from the help button of the window's shell.
QWidget* openSupportSheet(AppWindow& window) {
    // Opens the help menu, triggers its second entry and closes the menu, since a trigger from
    // code leaves it open. The answer is the sheet found in the window, or null when the menu or
    // the sheet is missing, so callers check it.
    for (QToolButton* button : window.shell()->findChildren<QToolButton*>()) {
        if (button->isVisible() && button->toolTip() == QLatin1String("Help and support"))
            button->click();
    }
    if (auto* menu = window.shell()->findChild<QMenu*>(QStringLiteral("shellHelpMenu"))) {
        menu->actions().at(1)->trigger();
        menu->close();
    }
    return window.window.findChild<app::VelmoraSupportSheet*>();
}

// Follows one support ticket from both ends: the teacher who wrote it, and the operator of the
// platform, who sees the notes meant for colleagues as well.
TEST_F(Screenshots, SupportDesk) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    // An account that runs the platform and belongs to no single school. Its dashboard is the
    // console instead of a school's page.
    const StaffAccount support = platformOperator(QStringLiteral("Esi Support"));
    const QJsonArray made = TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.support_tickets (school_id, created_by, category, subject, "
            "description, priority, current_route, role_snapshot, school_name_snapshot) "
            "VALUES ($1::uuid, $2::uuid, 'marks', 'Learners are not appearing in Marks "
            "Entry', 'Basic 7 shows no learners since this morning.', 'urgent', '/marks', "
            "'teacher', 'Hill View Basic School') RETURNING id"),
        {hill.school.id, hill.teacher.userId});
    // Checked before the first row is read, because each statement below depends on the ticket's
    // id.
    ASSERT_EQ(made.size(), 1);
    const QString ticket = made.at(0).toObject().value(QStringLiteral("id")).toString();
    // Three messages: the teacher's own, a public answer and an internal note. The last column
    // decides who sees them; the note is awaited below only in the operator's window.
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.support_messages (ticket_id, sender_user_id, sender_role, "
            "message, internal_note) VALUES ($1::uuid, $3::uuid, 'teacher', 'Basic 7 shows "
            "no learners since this morning.', false), ($1::uuid, $2::uuid, "
            "'platform_admin', 'Thanks, we are checking the Basic 7 enrolments now.', "
            "false), ($1::uuid, $2::uuid, 'platform_admin', 'Enrolments were moved to "
            "the new year by mistake.', true) RETURNING id"),
        {ticket, support.userId, hill.teacher.userId});
    // The backend gives the ticket its number, so it is read back and joined with the subject to
    // the line that the lists show. Both windows click on this same text.
    const QString title =
        TestBackend::get()
            .sql(QStringLiteral("SELECT ticket_number AS n FROM public.support_tickets WHERE id = "
                                "$1::uuid"),
                 {ticket})
            .at(0)
            .toObject()
            .value(QStringLiteral("n"))
            .toString() +
        QStringLiteral(" • Learners are not appearing in Marks Entry");

    AppWindow teacher(1280, 800);
    teacher.signInAs(hill.teacher);
    ASSERT_EQ(teacher.open(QStringLiteral("/marks")), QStringLiteral("/marks"));
    QWidget* sheet = openSupportSheet(teacher);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(showsSoon(sheet, QStringLiteral("Learners are not appearing in Marks Entry")));
    shoot(teacher, QStringLiteral("support-sheet-wide"));
    // Narrowed and widened again with the sheet open, so the ticket is opened from the wide
    // layout.
    teacher.resize(420, 800);
    shoot(teacher, QStringLiteral("support-sheet-phone"));
    teacher.resize(1280, 800);
    ASSERT_TRUE(clickText(sheet, title));
    ASSERT_TRUE(showsSoon(teacher.window.findChild<app::SupportTicketDetailSheet*>(),
                          QStringLiteral("Thanks, we are checking the Basic 7 enrolments now.")));
    shoot(teacher, QStringLiteral("support-ticket-school-user"));

    AppWindow console(1280, 900);
    console.signInAs(support);
    ASSERT_EQ(console.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
    ASSERT_TRUE(showsSoon(&console.window, QStringLiteral("School registry")));
    shoot(console, QStringLiteral("console-wide"));
    console.resize(760, 900);
    shoot(console, QStringLiteral("console-medium"));
    console.resize(420, 900);
    shoot(console, QStringLiteral("console-phone"));
    console.resize(1280, 900);
    ASSERT_TRUE(
        waitUntil([&] { return clickText(&console.window, QStringLiteral("Support Queue")); }));
    // The console uses the same kind of sheet as the teacher, filled with the tickets of all
    // schools. The school's name before the subject shows that it has loaded.
    QWidget* queue = console.window.findChild<app::VelmoraSupportSheet*>();
    ASSERT_NE(queue, nullptr);
    ASSERT_TRUE(showsSoon(queue, QStringLiteral("Hill View Basic School • ")));
    shoot(console, QStringLiteral("support-queue"));
    ASSERT_TRUE(clickText(queue, title));
    // Looked up only after the click, because the detail sheet is created by it.
    auto* detail = console.window.findChild<app::SupportTicketDetailSheet*>();
    ASSERT_TRUE(showsSoon(detail, QStringLiteral("Internal note")));
    shoot(console, QStringLiteral("support-ticket-operator"));
    console.resize(600, 900);
    shoot(console, QStringLiteral("support-ticket-operator-narrow"));
}

// The console of a platform of 3,000 schools, before and after a search, wide and at a phone's
// width.
TEST_F(Screenshots, PlatformConsoleOfThreeThousandSchools) {
    // The region follows n modulo 5 and the district n modulo 40, and each tenth school is
    // suspended, 300 in all. The search further down relies on this spread.
    TestBackend::get().sql(QStringLiteral(
        "INSERT INTO public.schools (name, school_code, region, district, platform_status, "
        "suspension_reason) SELECT 'Registry School ' || lpad(n::text, 4, '0'), 'RS' || "
        "lpad(n::text, 5, '0'), (ARRAY['Ashanti', 'Greater Accra', 'Volta', 'Northern', "
        "'Central'])[1 + n % 5], 'District ' || (n % 40), CASE WHEN n % 10 = 0 THEN 'suspended' "
        "ELSE 'active' END, CASE WHEN n % 10 = 0 THEN 'Fees unpaid since the last term' END FROM "
        "generate_series(1, 3000) n RETURNING id"));
    const StaffAccount support = platformOperator(QStringLiteral("Esi Registry"));
    // Each width gets its own window, so that each starts with an unfiltered and unscrolled
    // registry.
    for (const int width : {1366, 420}) {
        AppWindow console(width, 900);
        console.signInAs(support);
        ASSERT_EQ(console.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
        // The registry's first cards: the schools of the cases before this one come first by
        // name, and the list builds only the cards near what is in sight.
        ASSERT_TRUE(showsSoon(&console.window, QStringLiteral(" open tickets")));
        QLineEdit* search = fieldLabelled(&console.window, QStringLiteral("Search schools…"));
        ASSERT_NE(search, nullptr);
        // The registry's search at the top of the window, the first cards under it.
        QScrollBar* bar = console.window.findChild<app::PlatformAdminHomePage*>()
                              ->findChild<QScrollArea*>()
                              ->verticalScrollBar();
        // Moves the page so that the search field stands 80 pixels below the window's top. With
        // the bar at 100 and the field at 500, the new value is 520: the content rises by 420 and
        // the field lands at 80.
        const auto searchOnTop = [&] {
            bar->setValue(bar->value() + search->mapTo(&console.window, QPoint()).y() - 80);
            layoutSettles(&console.window);
        };
        searchOnTop();
        shoot(console, QStringLiteral("console-3000-schools-%1").arg(width));
        search->setFocus();
        // The words have to match together, across region and district. School 12 is in Volta,
        // since 1 + 12 % 5 is 3, and in District 12, which begins with the number typed. Schools 2
        // and 7 are in Volta too, but in Districts 2 and 7, so 12 is the first match.
        QTest::keyClicks(search, QStringLiteral("volta district 1"));
        ASSERT_TRUE(showsSoon(&console.window, QStringLiteral("Registry School 0012")));
        // The filter changes the height of the page, and with it the position of the field, so the
        // field is brought to its place again.
        searchOnTop();
        shoot(console, QStringLiteral("console-3000-schools-searched-%1").arg(width));
        search->clear();
        // Halfway down the whole registry, once the page has taken its height again.
        ASSERT_TRUE(layoutSettles(&console.window));
        bar->setValue(bar->maximum() / 2);
        layoutSettles(&console.window);
        shoot(console, QStringLiteral("console-3000-schools-halfway-%1").arg(width));
    }
}

// Suspends a school from the console and shows the result on both sides: the school's card and
// details there, and the page its administrator now gets.
TEST_F(Screenshots, PlatformSchoolDetails) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Lakeside Basic School"));
    const StaffAccount support = platformOperator(QStringLiteral("Esi Support"));
    AppWindow console(1280, 900);
    console.signInAs(support);
    ASSERT_EQ(console.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
    // The result is kept and asserted only after the shot, so that an image of the console exists
    // even when the registry did not appear.
    const bool loaded = showsSoon(&console.window, QStringLiteral("School registry"));
    shoot(console, QStringLiteral("console-first"));
    ASSERT_TRUE(loaded);
    // Filters the registry down to this school by filling in the search. Otherwise the "Suspend"
    // pressed next could belong to another school left by earlier tests.
    for (QLineEdit* field : console.window.findChildren<QLineEdit*>())
        field->setText(QStringLiteral("Lakeside"));
    ASSERT_TRUE(clickText(&console.window, QStringLiteral("Suspend")));
    for (QPlainTextEdit* field : console.window.findChildren<QPlainTextEdit*>())
        field->setPlainText(QStringLiteral("Subscription unpaid since March."));
    shoot(console, QStringLiteral("console-suspend-dialog"));
    // The card behind has a button of the same name, so the click is limited to the dialog.
    ASSERT_TRUE(clickText(shownDialog(&console.window), QStringLiteral("Suspend")));
    ASSERT_TRUE(
        showsSoon(&console.window, QStringLiteral("Reason: Subscription unpaid since March.")));
    shoot(console, QStringLiteral("console-suspended-school"));
    ASSERT_TRUE(clickText(&console.window, QStringLiteral("Details")));
    ASSERT_TRUE(showsSoon(&console.window, QStringLiteral("School contacts")));
    shoot(console, QStringLiteral("console-school-details"));

    AppWindow admin(1280, 800);
    admin.signInAs(hill.school.admin);
    // The path is not checked here, because a suspended school may not get the page it asks for.
    // The reason given above is awaited instead.
    admin.open(QStringLiteral("/dashboard"));
    ASSERT_TRUE(
        showsSoon(&admin.window, QStringLiteral("Reason: Subscription unpaid since March.")));
    shoot(admin, QStringLiteral("console-suspended-page"));
}

// Shows the parents' portal from the sign-in with its errors to the page with the results, and
// then the page where the school manages access.
TEST_F(Screenshots, ParentPortal) {
    const PortalSchool portal = PortalSchool::create(QStringLiteral("Hill View Basic School"));
    AppWindow signIn(1280, 900);
    // The school's code is part of the address, as parents of different schools sign in at the
    // same page.
    const QString login = QStringLiteral("/portal-login?school=") + portal.school.code;
    ASSERT_EQ(signIn.open(login), QStringLiteral("/portal-login"));
    shoot(signIn, QStringLiteral("portal-sign-in-wide"));
    // The first press comes with both fields empty, and the second further down with a wrong
    // password, for the two kinds of error.
    ASSERT_TRUE(press(signIn.page(), QStringLiteral("Sign in")));
    signIn.resize(420, 900);
    shoot(signIn, QStringLiteral("portal-sign-in-error-narrowest"));
    typeInto(signIn.page(), QStringLiteral("Registered email address"), portal.parent.email);
    typeInto(signIn.page(), QStringLiteral("Password"), QStringLiteral("not-the-password"));
    ASSERT_TRUE(press(signIn.page(), QStringLiteral("Sign in")));
    ASSERT_TRUE(showsSoon(signIn.page(), QStringLiteral("Invalid login credentials")));
    shoot(signIn, QStringLiteral("portal-sign-in-wrong-password-narrowest"));

    AppWindow window(1280, 1000);
    window.signInAs(portal.parent);
    const QString at = QStringLiteral("/portal?school=") + portal.school.code;
    ASSERT_EQ(window.open(at), QStringLiteral("/portal"));
    // A result from the fixture; once it is there, the portal has read the learner's marks.
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("74.0")));
    shoot(window, QStringLiteral("portal-wide"));
    window.resize(800, 1000);
    shoot(window, QStringLiteral("portal-medium"));
    window.resize(420, 1000);
    shoot(window, QStringLiteral("portal-narrowest"));
    window.resize(1280, 1000);
    scrollTo(window, QStringLiteral("School announcements"));
    shoot(window, QStringLiteral("portal-wide-end"));

    AppWindow admin(1280, 900);
    admin.signInAs(portal.school.admin);
    ASSERT_EQ(admin.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    ASSERT_TRUE(showsSoon(admin.page(), QStringLiteral("Akosua Mensah")));
    shoot(admin, QStringLiteral("portal-access-wide"));
    admin.resize(759, 900);
    // One pixel below 760, the last width before that step.
    shoot(admin, QStringLiteral("portal-access-759"));
    admin.resize(420, 900);
    shoot(admin, QStringLiteral("portal-access-narrowest"));
    admin.resize(1280, 900);
    // Each account has its own "Manage", so the one near this name is pressed.
    ASSERT_TRUE(clickNear(admin.page(), QStringLiteral("Akosua Mensah"), QStringLiteral("Manage")));
    ASSERT_TRUE(showsSoon(&admin.window, QStringLiteral("Save access")));
    shoot(admin, QStringLiteral("portal-access-manage"));
    ASSERT_TRUE(press(&admin.window, QStringLiteral("Cancel")));
    ASSERT_TRUE(press(admin.page(), QStringLiteral("Create access")));
    ASSERT_TRUE(showsSoon(&admin.window, QStringLiteral("Create portal access")));
    shoot(admin, QStringLiteral("portal-access-create"));
}

// The parent's report-card section while the school has reopened a result of the published card.
TEST_F(Screenshots, PortalCardBeingUpdated) {
    const PortalSchool portal = PortalSchool::create(QStringLiteral("Hill View Basic School"));
    // The period's id is not part of the fixture, so it is read from the database by the term.
    const QString period =
        TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.assessment_periods WHERE term_id = $1"),
                 {portal.term})
            .at(0)["id"]
            .toString();
    // Reopened by the service as the administrator, after the card was published. The parent's
    // window is opened only then, and meets a published card whose results are in flux.
    runTask(app::results::ResultsService(*portal.school.admin.client).reopen(period));
    AppWindow window(1366, 900);
    window.signInAs(portal.parent);
    ASSERT_EQ(window.open(QStringLiteral("/portal?school=") + portal.school.code),
              QStringLiteral("/portal"));
    ASSERT_TRUE(
        drawsSoon(window.page(), QStringLiteral("The school is updating this report card.")));
    for (const int width : {1366, 420}) {
        window.resize(width, 900);
        // The section lies further down at a phone's width, so it is brought to the top in each
        // pass.
        scrollTo(window, QStringLiteral("Published report card"));
        shoot(window, QStringLiteral("portal-card-updating-%1").arg(width));
    }
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// The pages' own words and looks: titles, empty states, the portal's
// views, the sign-in's sent view and the console's last school card beside the help button.
TEST_F(Screenshots, WordsAndLooks) {
    // Shoots at three widths and then goes back to 1366, unlike shootAtThreeWidths, so that the
    // next page is opened wide.
    const auto atWidths = [](AppWindow& window, const QString& name, int height) {
        for (const int width : {1366, 800, 420}) {
            window.resize(width, height);
            shoot(window, name + QLatin1Char('-') + QString::number(width));
        }
        window.resize(1366, height);
    };
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    AppWindow teacher(1366, 900);
    teacher.signInAs(hill.teacher);
    ASSERT_EQ(teacher.open(QStringLiteral("/teacher-workspace")),
              QStringLiteral("/teacher-workspace"));
    ASSERT_TRUE(drawsSoon(teacher.page(), QStringLiteral("No teaching assignments yet")));
    atWidths(teacher, QStringLiteral("looks-workspace-unassigned"), 900);

    AppWindow admin(1366, 900);
    admin.signInAs(hill.school.admin);
    // Five pages in the state a new school finds them in, with nothing entered yet.
    for (const auto& [path, name] :
         {std::pair{"/fee-statements", "fee-statements"}, std::pair{"/payroll", "payroll"},
          std::pair{"/ges-statistics", "ges"}, std::pair{"/portal-access", "portal-access"},
          std::pair{"/elections", "elections"}}) {
        ASSERT_EQ(admin.open(QString::fromLatin1(path)), QString::fromLatin1(path));
        // The pages share no text that could be waited for, so a fixed pause of 600 ms has to do
        // for all of them.
        waitUntil([] { return false; }, std::chrono::milliseconds(600));
        atWidths(admin, QStringLiteral("looks-") + QString::fromLatin1(name), 900);
    }
    ASSERT_EQ(admin.open(QStringLiteral("/payroll")), QStringLiteral("/payroll"));
    ASSERT_TRUE(waitUntil([&] { return press(admin.page(), QStringLiteral("New payroll run")); }));
    ASSERT_NE(shownDialog(&admin.window), nullptr);
    shoot(admin, QStringLiteral("looks-payroll-create-run"));
    press(shownDialog(&admin.window), QStringLiteral("Cancel"));
    ASSERT_TRUE(clickNear(admin.page(), QStringLiteral("Kofi Boateng"), QStringLiteral("Manage")));
    ASSERT_NE(shownDialog(&admin.window), nullptr);
    shoot(admin, QStringLiteral("looks-payroll-compensation"));
    press(shownDialog(&admin.window), QStringLiteral("Cancel"));

    PortalSchool portal = PortalSchool::create(QStringLiteral("Hill Top Basic School"));
    // Gives the learner a poor result with decimals. The total of 49.99 less the examination's
    // 25.99 leaves 24 for the class score.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.result_records SET exam_score = 25.99, total_score = 49.99, "
                       "grade = '7' WHERE student_id = $1 RETURNING id"),
        {portal.ama});
    AppWindow parent(1366, 1000);
    parent.signInAs(portal.parent);
    const QString at = QStringLiteral("/portal?school=") + portal.school.code;
    ASSERT_EQ(parent.open(at), QStringLiteral("/portal"));
    ASSERT_TRUE(drawsSoon(parent.page(), QStringLiteral("Approved results")));
    atWidths(parent, QStringLiteral("looks-portal"), 1000);
    parent.resize(640, 1000);
    shoot(parent, QStringLiteral("looks-portal-640"));
    // Both children are taken from the account after its page has been shot. A new window then
    // signs in with an account that has nobody to show.
    portal.unlink(portal.ama);
    portal.unlink(portal.kofi);
    AppWindow locked(1366, 900);
    locked.signInAs(portal.parent);
    ASSERT_EQ(locked.open(at), QStringLiteral("/portal"));
    ASSERT_TRUE(drawsSoon(locked.page(), QStringLiteral("Try again")));
    atWidths(locked, QStringLiteral("looks-portal-error"), 900);

    // The session is shared through one client, so the parent is signed out before the visitor's
    // window opens. Otherwise the sign-in page would meet someone who is already signed in.
    runTask(backend::BackendClient::instance().auth().signOut());
    AppWindow visitor(1366, 900);
    ASSERT_EQ(visitor.open(QStringLiteral("/portal-login?school=") + portal.school.code),
              QStringLiteral("/portal-login"));
    typeInto(visitor.page(), QStringLiteral("Registered email address"), portal.parent.email);
    ASSERT_TRUE(press(visitor.page(), QStringLiteral("Set or reset my password")));
    ASSERT_TRUE(showsSoon(visitor.page(), QStringLiteral("Check your email")));
    atWidths(visitor, QStringLiteral("looks-portal-sent"), 900);

    const StaffAccount operatorAccount = platformOperator(QStringLiteral("Esi Support"));
    // Suspends the first school, so that its card in the console carries the reason as well.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.schools SET platform_status = 'suspended', "
                       "suspension_reason = 'Unpaid subscription' WHERE id = $1 RETURNING id"),
        {hill.school.id});
    AppWindow console(1340, 900);
    console.signInAs(operatorAccount);
    ASSERT_EQ(console.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
    ASSERT_TRUE(showsSoon(&console.window, QStringLiteral("School registry")));
    shoot(console, QStringLiteral("looks-console-1340"));
    // Brings up the last card, which is the one that could meet the help button in the window's
    // corner.
    for (QScrollArea* scroll : console.window.findChildren<QScrollArea*>())
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    shoot(console, QStringLiteral("looks-console-1340-end"));
    typeInto(&console.window, QStringLiteral("Search schools…"), QStringLiteral("Hill View"));
    shoot(console, QStringLiteral("looks-console-1340-search"));

    // The landing page's Windows section, which names the release it offers.
    for (const int width : {1366, 800, 420}) {
        app::LandingPage landing;
        landing.resize(width, 900);
        landing.show();
        QWidget* named = findWidgetByText(&landing, QStringLiteral("Velmora v1.0 for Windows"));
        ASSERT_NE(named, nullptr);
        QScrollBar* bar = landing.scrollArea()->verticalScrollBar();
        bar->setValue(named->mapTo(landing.scrollArea()->widget(), QPoint()).y() - 500);
        shoot(landing, QStringLiteral("looks-landing-windows-%1").arg(width));
    }
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// The attention centre's "Assessments" card at three widths, and the papers a tap on it opens.
TEST_F(Screenshots, DashboardAssessmentsCard) {
    const DashboardSchool hill = DashboardSchool::create(QStringLiteral("Hill View Basic School"));
    AppWindow window(1366, 900);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
    // The count comes from the fixture's papers and is the text clicked below, so the card has to
    // show it before anything else happens.
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("3 draft/review items")));
    for (const int width : {1366, 800, 420}) {
        window.resize(width, 900);
        // The cards are arranged anew for each width, and scrollTo measures where they stand, so
        // the layout gets 300 ms first.
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
        scrollTo(window, QStringLiteral("Needs attention"));
        shoot(window, QStringLiteral("dashboard-assessments-card-%1").arg(width));
    }
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("3 draft/review items")));
    // The click changes the page, so the path is awaited. This happens at 420, where the loop left
    // the window, as the name of the image says.
    ASSERT_TRUE(waitUntil([&] { return window.currentPath() == QStringLiteral("/exams"); }));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("B7 Mathematics in review")));
    shoot(window, QStringLiteral("dashboard-assessments-card-opened-420"));
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// The portal sign-in address an administrator gives parents, with the school's code, on the
// portal access page at a wide window, a medium one and a phone's.
TEST_F(Screenshots, PortalAccessSignInAddress) {
    const PortalSchool portal = PortalSchool::create(QStringLiteral("Hill View Basic School"));
    app::AppConfig::setWebsiteAddress(QUrl(QStringLiteral("https://www.velmora.example/")));
    // The address is a setting of the whole application. The guard clears it when the test ends,
    // also when an ASSERT leaves early, so that later tests do not see it.
    const auto restore = qScopeGuard([] { app::AppConfig::setWebsiteAddress({}); });
    AppWindow admin(1366, 900);
    admin.signInAs(portal.school.admin);
    ASSERT_EQ(admin.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    // The expected line is made of the address set above, the route and the school's code, and has
    // to be whole.
    ASSERT_TRUE(showsSoon(admin.page(), QStringLiteral("Portal sign-in: "
                                                       "https://www.velmora.example/#/"
                                                       "portal-login?school=") +
                                            portal.school.code));
    shootAtWidths(
        admin, 900,
        {{1366, "portal-address-1366"}, {800, "portal-address-800"}, {420, "portal-address-420"}});
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// The examination papers of a paper without a code, in the list and its detail, and the
// create-paper dialog with its code example and a refused duration, at 1366, 800 and 420.
TEST_F(Screenshots, ExamPaperParts) {
    const ExamSchool exams = ExamSchool::create(QStringLiteral("Hill View Basic School"));
    app::exams::ExamService service(*exams.school.admin.client);
    // The code is left empty: this paper shows how the list and the detail do without one. The
    // second paper has a code, for comparison.
    runTask(service.createPaper(exams.basic7Period, QStringLiteral("Uncoded Paper"), QString(),
                                QStringLiteral("Answer all questions."), 90, 70));
    runTask(service.createPaper(exams.basic8Period, QStringLiteral("End-of-Term Examination"),
                                QStringLiteral("MATH-B8-T1-ETE"),
                                QStringLiteral("Answer all questions."), 120, 100));
    AppWindow window(1366, 900);
    window.signInAs(exams.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/exams")), QStringLiteral("/exams"));
    ASSERT_TRUE(
        waitUntil([&] { return clickText(window.page(), QStringLiteral("Uncoded Paper")); }));
    // The line joins the marks and the duration given above, 70 and 90, which belong to the paper
    // without a code.
    ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("70 marks · 90 min")));
    for (const int width : {1366, 800, 420}) {
        window.resize(width, 900);
        shoot(window, QStringLiteral("exam-papers-%1").arg(width));
        // The dialog is opened again at each width and closed at the end of the pass, so it is
        // always laid out for the width it is shown at.
        ASSERT_TRUE(press(window.page(), QStringLiteral("New paper")));
        QWidget* dialog = shownDialog(&window.window);
        ASSERT_NE(dialog, nullptr);
        shoot(window, QStringLiteral("exam-paper-dialog-%1").arg(width));
        // Zero lies just under the least duration of 1, so it is refused with the sentence that
        // names both limits.
        typeInto(dialog, QStringLiteral("Duration (minutes)"), QStringLiteral("0"));
        ASSERT_TRUE(press(dialog, QStringLiteral("Create paper")));
        ASSERT_TRUE(showsSoon(dialog, QStringLiteral("Enter a duration from 1 to 1440 minutes.")));
        shoot(window, QStringLiteral("exam-paper-dialog-refused-%1").arg(width));
        ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
        // The next pass presses "New paper" on the page, so the title of the dialog has to be gone
        // first.
        ASSERT_TRUE(waitUntil([&] {
            return !showsText(&window.window, QStringLiteral("Create examination paper"));
        }));
    }
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// Mark entry and the payroll page at a laptop's, a medium and a phone's width: the header and a
// staff row stack, the marks grid scrolls sideways, a stacked row's "Manage" spans the row.
TEST_F(Screenshots, NarrowPages) {
    const MarksSchool school =
        MarksSchool::create({QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Boateng")},
                            QStringLiteral("Hill View Basic School"));
    const QString period = school.addPeriod(school.termId);
    school.storeMark(period, school.learnerIds.at(0), school.classScoreId, QStringLiteral("24"));
    AppWindow marks(1366, 900);
    marks.signInAs(school.teacher);
    marks.open(QStringLiteral("/marks?period=") + period);
    ASSERT_TRUE(showsSoon(marks.page(), QStringLiteral("Learner marks")));
    // One mark is stored and this one is typed but not saved, so the images show both kinds of
    // cell.
    for (QLineEdit* cell : marks.page()->findChildren<QLineEdit*>()) {
        if (cell->accessibleName() == QStringLiteral("Kofi Boateng — Internal Assessment (IAS)"))
            QTest::keyClicks(cell, QStringLiteral("27.5"));
    }
    for (const int width : {1366, 800, 420}) {
        marks.resize(width, 900);
        const QString name = QStringLiteral("narrow-marks-%1").arg(width);
        // Three images for each width: the top of the page, the grid scrolled down to its end, and
        // the same with the grid moved to its right end.
        shoot(marks, name);
        for (QScrollArea* area : marks.page()->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        shoot(marks, name + QStringLiteral("-grid"));
        for (QScrollArea* area : marks.page()->findChildren<QScrollArea*>())
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        shoot(marks, name + QStringLiteral("-grid-end"));
        // Puts both directions back to the start, so that the next width does not begin at the far
        // corner of the grid.
        for (QScrollArea* area : marks.page()->findChildren<QScrollArea*>()) {
            area->horizontalScrollBar()->setValue(0);
            area->verticalScrollBar()->setValue(0);
        }
    }

    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    // The fixture's teacher gets another name, which the page is then searched for.
    TestBackend::get().sql(QStringLiteral("UPDATE public.school_users SET full_name = "
                                          "'Kofi Asare' WHERE id = $1::uuid RETURNING id"),
                           {hill.teacher.userId});
    app::payroll::PayrollService payroll(*hill.school.admin.client);
    runTask(payroll.saveCompensation(
        {hill.teacher.userId, *app::Money::parse(QStringLiteral("3000")),
         *app::Money::parse(QStringLiteral("500")), app::Money(), app::Money(),
         QStringLiteral("monthly"), QDate(2026, 1, 1), QString()}));
    AppWindow pay(1366, 900);
    pay.signInAs(hill.school.admin);
    ASSERT_EQ(pay.open(QStringLiteral("/payroll")), QStringLiteral("/payroll"));
    ASSERT_TRUE(showsSoon(pay.page(), QStringLiteral("Kofi Asare")));
    for (const int width : {1366, 800, 420}) {
        pay.resize(width, 900);
        shoot(pay, QStringLiteral("narrow-payroll-%1").arg(width));
    }
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// Guardian Contacts with a number withdrawn through one of two siblings, and the warning told
// when a bulk consent skips a guardian.
TEST_F(Screenshots, SmsWithdrawnNumber) {
    const GuardianSmsSchool sms = GuardianSmsSchool::create(
        QStringLiteral("Cedar Hill Basic School"),
        {{QStringLiteral("Ama Boateng"), QStringLiteral("Mr Boateng"),
          QStringLiteral("0244000001")},
         {QStringLiteral("Kofi Boateng"), QStringLiteral("Mr Boateng"),
          QStringLiteral("0244000001")},
         {QStringLiteral("Esi Owusu"), QStringLiteral("Mrs Owusu"), QStringLiteral("0244000002")},
         {QStringLiteral("Yaw Asante"), QStringLiteral("Mr Asante"), QStringLiteral("0123")},
         {QStringLiteral("Abena Osei"), QStringLiteral("Mrs Osei"), QStringLiteral("0244000005")}});
    const TestSchool& school = sms.school;
    // The number is withdrawn through the first learner, who is then given another one. The old
    // number is left with the sibling alone, so the withdrawal has to be seen to belong to the
    // number and not to the learner.
    sms.withdrawThrough(QStringLiteral("Ama Boateng"));
    sms.changeNumber(QStringLiteral("Ama Boateng"), QStringLiteral("0244000003"));

    AppWindow window(1366, 1000);
    window.signInAs(school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/sms-management")), QStringLiteral("/sms-management"));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("5 contacts \u00b7 0 with SMS permission")));
    ASSERT_TRUE(
        press(window.page(), QStringLiteral("Select eligible filtered contacts (max 100)")));
    // Three of the five can be selected: the first learner with the new number, and the third and
    // fifth. The sibling's number is withdrawn and the fourth number, 0123, is not valid.
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Record verified consent (3)")));
    ASSERT_TRUE(
        waitUntil([&] { return clickText(window.page(), QStringLiteral("Kofi Boateng")); }));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("SMS permission: withdrawn for this number")));
    // The withdrawn contact's details, scrolled into view at each width. The list builds its
    // rows again as its width changes, so the line is looked up afresh each time.
    for (const int width : {1366, 800, 420}) {
        window.resize(width, 1000);
        // The row, the area to scroll and the visible part are all worked out again in each
        // attempt, because a rebuilt list leaves old pointers behind. Only areas that contain the
        // line are moved, and the wait ends when some of it can be seen.
        ASSERT_TRUE(waitUntil([&] {
            QWidget* withdrawnLine = findWidgetByText(
                window.page(), QStringLiteral("SMS permission: withdrawn for this number"));
            if (!withdrawnLine)
                return false;
            for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
                if (area->widget() && area->widget()->isAncestorOf(withdrawnLine))
                    area->ensureWidgetVisible(withdrawnLine, 0, 160);
            return !withdrawnLine->visibleRegion().isEmpty();
        }));
        shoot(window, QStringLiteral("sms-withdrawn-%1").arg(width));
    }

    window.resize(1366, 1000);
    // Withdrawn behind the page's back, after the selection. The page still believes in three, so
    // the save records two and has to report the third as skipped.
    sms.withdrawThrough(QStringLiteral("Esi Owusu"));
    ASSERT_TRUE(waitUntil(
        [&] { return press(window.page(), QStringLiteral("Record verified consent (3)")); }));
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    // The confirmation has to be ticked first; it stands for the user's word that the permission
    // was really given.
    ASSERT_TRUE(clickText(
        dialog,
        QStringLiteral("I confirm every selected guardian has actually given permission.")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Record verified permissions")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Permission recorded for 2 contacts. "
                                                        "Warning: 1 contacts were skipped: their "
                                                        "phone number is not valid, or their "
                                                        "guardian withdrew permission, which must "
                                                        "be reviewed individually.")));
    // The warning stands at the top, and the page is still scrolled down from the loop above.
    for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
        area->verticalScrollBar()->setValue(0);
    shootAtWidths(window, 1000,
                  {{1366, "sms-skipped-warning-1366"},
                   {800, "sms-skipped-warning-800"},
                   {420, "sms-skipped-warning-420"}});
}

// The SMS contact of a guardian portal account whose number was withdrawn on Guardian Contacts:
// the warning beside the agreement.
TEST_F(Screenshots, PortalSmsAgreementOfAWithdrawnNumber) {
    // The second learner starts without a guardian's number. The account added next brings one,
    // the same number that the first learner has.
    const GuardianSmsSchool sms =
        GuardianSmsSchool::create(QStringLiteral("Cedar Hill Basic School"),
                                  {{QStringLiteral("Ama Boateng"), QStringLiteral("Mr Boateng"),
                                    QStringLiteral("0244000001")},
                                   {QStringLiteral("Kofi Boateng"), QString(), QString()}});
    // The account agrees to messages, and the line shown for it is its address and its number. The
    // number is withdrawn afterwards through the first learner, so the two records disagree.
    const QString line =
        sms.addAccount(QStringLiteral("Kofi Boateng"), QStringLiteral("0244000001"), true) +
        QStringLiteral(" · 0244000001");
    sms.withdrawThrough(QStringLiteral("Ama Boateng"));

    AppWindow window(1366, 900);
    window.signInAs(sms.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    ASSERT_TRUE(showsSoon(window.page(), line));
    ASSERT_TRUE(clickNear(window.page(), line, QStringLiteral("Edit SMS contact and consent")));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("was withdrawn on")));
    shootAtWidths(window, 900,
                  {{1366, "portal-sms-withdrawn-1366"}, {420, "portal-sms-withdrawn-420"}});
}

// A withdrawn number typed into both dialogs that save a guardian's SMS agreement: the SMS contact
// of an account with another number and "Create access", each with its warning; then Guardian
// Contacts after the account was created agreeing, both learners on the number permitted again.
TEST_F(Screenshots, PortalWithdrawnNumberTyped) {
    const GuardianSmsSchool sms = GuardianSmsSchool::create(
        QStringLiteral("Cedar Hill Basic School"), GuardianSmsSchool::siblingsOnOneNumber());
    // This account has another number and no agreement, so nothing warns about it when the dialog
    // opens. The warning must come from what is typed.
    const QString line =
        sms.addAccount(QStringLiteral("Kofi Boateng"), QStringLiteral("0244000003"), false) +
        QStringLiteral(" · 0244000003");
    sms.withdrawThrough(QStringLiteral("Ama Boateng"));

    AppWindow window(1366, 900);
    window.signInAs(sms.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    ASSERT_TRUE(showsSoon(window.page(), line));
    ASSERT_TRUE(clickNear(window.page(), line, QStringLiteral("Edit SMS contact and consent")));
    QWidget* dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    // Typed in groups, while the withdrawal is stored without spaces. The warning has to appear
    // all the same, and without a save.
    typeInto(dialog, QStringLiteral("Mobile number (Ghana)"), QStringLiteral("024 400 0001"));
    ASSERT_TRUE(showsSoon(dialog, QStringLiteral("was withdrawn on")));
    shootAtWidths(
        window, 900,
        {{1366, "portal-sms-typed-withdrawn-1366"}, {420, "portal-sms-typed-withdrawn-420"}});
    ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
    ASSERT_TRUE(
        waitUntil([&] { return !showsText(&window.window, QStringLiteral("was withdrawn on")); }));

    window.resize(1366, 900);
    ASSERT_TRUE(press(window.page(), QStringLiteral("Create access")));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Create portal access")));
    // The variable is used again for the second dialog; the first one has been cancelled and must
    // not be used any more.
    dialog = shownDialog(&window.window);
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, QStringLiteral("Parent / learner name"), QStringLiteral("Kwame Boateng"));
    const QString email = TestBackend::uniqueEmail(QStringLiteral("kwame"));
    typeInto(dialog, QStringLiteral("Email address"), email);
    typeInto(dialog, QStringLiteral("Guardian mobile number (e.g. 0241234567)"),
             QStringLiteral("024 400 0001"));
    ASSERT_TRUE(showsSoon(dialog, QStringLiteral("was withdrawn on")));
    ASSERT_TRUE(clickText(
        dialog, QStringLiteral("Guardian agreed to receive school announcements by SMS")));
    shootAtWidths(window, 900,
                  {{1366, "portal-create-withdrawn-1366"}, {420, "portal-create-withdrawn-420"}});
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    // The account's line shows the address in lower case, but the number with the spaces as typed,
    // so the expected text is built the same way.
    ASSERT_TRUE(showsSoon(window.page(), email.toLower() + QStringLiteral(" · 024 400 0001")));

    window.resize(1366, 900);
    ASSERT_EQ(window.open(QStringLiteral("/sms-management")), QStringLiteral("/sms-management"));
    // Three contacts, two of them with permission: the agreement saved with the new account counts
    // for both learners who share its number.
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("3 contacts \u00b7 2 with SMS permission")));
    typeInto(window.page(), QStringLiteral("Search guardian, student, phone or class"),
             QStringLiteral("Boateng"));
    ASSERT_TRUE(
        showsSoon(window.page(), QStringLiteral("2 contacts \u00b7 2 with SMS permission")));
    for (const QString& learner : {QStringLiteral("Ama Boateng"), QStringLiteral("Kofi Boateng")})
        ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), learner); }));
    // Both learners' permission lines, the second scrolled into view at each width. The list may
    // build its rows again, so the lines are looked up afresh each time.
    for (const int width : {1366, 420}) {
        window.resize(width, 1000);
        // As in SmsWithdrawnNumber, the lines are looked up afresh in each attempt. Both have to
        // be there before the second is scrolled into view.
        ASSERT_TRUE(waitUntil([&] {
            const QList<QWidget*> permissions = findWidgetsByText(
                window.page(), QStringLiteral("SMS permission: recorded (portal account)"));
            if (permissions.size() != 2)
                return false;
            for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
                if (area->widget() && area->widget()->isAncestorOf(permissions.last()))
                    area->ensureWidgetVisible(permissions.last(), 0, 120);
            return !permissions.last()->visibleRegion().isEmpty();
        }));
        shoot(window, QStringLiteral("sms-contacts-after-warned-save-%1").arg(width));
    }
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// Date fields in a window that starts its weeks on another day than the application's locale,
// as the running application's window does: each picker drawn with its day selected.
TEST_F(Screenshots, DatePickerDays) {
    // Holds the clock at 15 December 2026, so that the picker without a date opens on the same
    // month in each run.
    const FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0), QTimeZone::utc()));
    QWidget window;
    window.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Without arguments this is the default locale at this moment. It is kept to be put back at
    // the end, because the default belongs to the whole process.
    const QLocale before;
    // The window's British locale starts the week on Monday and the new default on Sunday. A
    // picker that mixed the two would mark a day in the wrong column.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    window.resize(700, 640);
    auto* fields = new QVBoxLayout(&window);
    fields->addWidget(new app::DateField(QStringLiteral("Start date"), QDate(2026, 9, 8)));
    fields->addWidget(new app::DateField(QStringLiteral("Due date"), QDate(2026, 12, 29)));
    fields->addWidget(new app::DateField(QStringLiteral("End date")));
    fields->addStretch(1);
    window.show();
    // One field has a date in another month than today's, one a later date in the same month, and
    // one none at all.
    for (const auto& [label, name] :
         {std::pair{"Start date", "date-picker-stored"}, std::pair{"Due date", "date-picker-due"},
          std::pair{"End date", "date-picker-empty"}}) {
        // The button's text is its date, so the field is recognised by its accessible name, which
        // is the label.
        for (QPushButton* field : window.findChildren<QPushButton*>()) {
            if (field->accessibleName() == QLatin1String(label))
                field->click();
        }
        ASSERT_TRUE(showsSoon(&window, QStringLiteral("Select date")));
        shoot(window, QString::fromLatin1(name));
        ASSERT_TRUE(press(shownDialog(&window), QStringLiteral("Cancel")));
        ASSERT_TRUE(waitUntil([&] { return !showsText(&window, QStringLiteral("Select date")); }));
    }
    // The next month shown with the arrow: the chosen day moves with it.
    for (QPushButton* field : window.findChildren<QPushButton*>()) {
        if (field->accessibleName() == QLatin1String("Start date"))
            field->click();
    }
    ASSERT_TRUE(showsSoon(&window, QStringLiteral("Select date")));
    auto* calendar = shownDialog(&window)->findChild<QCalendarWidget*>();
    // The arrow has no text; its object name is the one Qt's own calendar gives it. The picker
    // opened on September, so the next month is 10.
    clickWidget(calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")));
    ASSERT_TRUE(waitUntil([&] { return calendar->monthShown() == 10; }));
    shoot(window, QStringLiteral("date-picker-next-month"));
    ASSERT_TRUE(press(shownDialog(&window), QStringLiteral("Cancel")));

    // The birth-date picker at a wide and at a narrow window, then with its year box open.
    for (const int width : {1366, 420}) {
        QWidget births;
        // The window is given the same locale as the first one, since it has no parent to take it
        // from.
        births.setLocale(window.locale());
        births.resize(width, 760);
        auto* field = new app::BirthDateField(QDate(2012, 3, 14), QDate(2015, 1, 1));
        auto* column = new QVBoxLayout(&births);
        column->addWidget(field);
        column->addStretch(1);
        births.show();
        clickWidget(field);
        ASSERT_TRUE(showsSoon(&births, QStringLiteral("Date of birth")));
        const QString name = QStringLiteral("birth-date-picker-") + QString::number(width);
        shoot(births, name);
        auto* picker = shownDialog(&births)->findChild<QCalendarWidget*>();
        clickWidget(picker->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")));
        // The year box is hidden until the year button is pressed. It exists from the start, so
        // its visibility is awaited and not its creation.
        auto* year = picker->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
        ASSERT_TRUE(waitUntil([&] { return year->isVisible(); }));
        shoot(births, name + QStringLiteral("-year"));
        ASSERT_TRUE(press(shownDialog(&births), QStringLiteral("Cancel")));
    }
    QLocale::setDefault(before);
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// "Prepare voting phone" at the widths an officer may use: the link is shown whole.
TEST_F(Screenshots, VotingPhoneLink) {
    const ElectionSchool school = ElectionSchool::create(QStringLiteral("Prefects 2026"));
    // The fixture opens the election, as only an open one has voting phones to prepare.
    school.openWithCodes();
    AppWindow window(1366, 800);
    window.signInAs(school.staff.school.admin);
    for (const int width : {1366, 800, 420}) {
        window.resize(width, 800);
        // The page is opened again for each width, and the election is chosen again with it.
        ASSERT_EQ(window.open(QStringLiteral("/elections")), QStringLiteral("/elections"));
        ASSERT_TRUE(waitUntil([&] {
            return choose(window.page(), QStringLiteral("Election"),
                          QStringLiteral("Prefects 2026 (open)"));
        }));
        ASSERT_TRUE(waitUntil(
            [&] { return press(window.page(), QStringLiteral("Prepare voting phone")); }));
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Copy private phone link")));
        shoot(window, QStringLiteral("voting-phone-link-%1").arg(width));
        ASSERT_TRUE(press(&window.window, QStringLiteral("Close")));
        ASSERT_TRUE(waitUntil(
            [&] { return !showsText(&window.window, QStringLiteral("Copy private phone link")); }));
        shoot(window, QStringLiteral("elections-open-%1").arg(width));
        // The page has changed its height with the width, so its end is shot separately from its
        // top.
        scrollToEnd(window);
        shoot(window, QStringLiteral("elections-open-end-%1").arg(width));
    }
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// School Setup after "Save dates" on the last term, at each width: the page has reloaded and still
// shows the term being edited where it stood.
TEST_F(Screenshots, SchoolSetupAfterASave) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    const QString yearId = hill.school.addYear(QStringLiteral("2026/2027"));
    // Three terms, each 120 days after the one before: they start on 8 September 2026, 6 January
    // 2027 and 6 May 2027. The last one stands at the end of the page, where a lost position shows
    // most.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.terms (academic_year_id, name, "
                       "start_date, end_date) SELECT $1::uuid, 'Term ' || n, "
                       "date '2026-09-08' + (n - 1) * 120, date '2026-12-18' "
                       "+ (n - 1) * 120 FROM generate_series(1, 3) n RETURNING id"),
        {yearId});
    AppWindow admin(1366, 800);
    admin.signInAs(hill.school.admin);
    ASSERT_EQ(admin.open(QStringLiteral("/settings")), QStringLiteral("/settings"));
    ASSERT_TRUE(showsSoon(admin.page(), QStringLiteral("Term 3")));
    for (const int width : {1366, 800, 420}) {
        admin.resize(width, 800);
        // Looked up in each pass, because the reload after a save makes new buttons.
        QToolButton* edit =
            toolButtonOnLine(admin.page(), QStringLiteral("Term 3"), QStringLiteral("Edit dates"));
        ASSERT_NE(edit, nullptr);
        // Scrolled down until the term stands in the middle of the page.
        for (QWidget* up = edit; up; up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                scroll->verticalScrollBar()->setValue(edit->mapTo(scroll->widget(), QPoint()).y() -
                                                      scroll->viewport()->height() / 2);
                break;
            }
        }
        clickWidget(edit);
        // The dialog may be deleted when it closes. The guarded pointer then becomes null, which
        // the wait below accepts as closed.
        const QPointer<QWidget> dialog = shownDialog(&admin.window);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(press(dialog, QStringLiteral("Save dates")));
        ASSERT_TRUE(waitInEventLoop([&] { return !dialog || !dialog->isVisible(); }));
        // After the save the page is loaded again, and for a while the term is not there. Its
        // button coming back marks the end of that.
        ASSERT_TRUE(waitInEventLoop([&] {
            return toolButtonOnLine(admin.page(), QStringLiteral("Term 3"),
                                    QStringLiteral("Edit dates")) != nullptr;
        }));
        shoot(admin, QStringLiteral("school-setup-after-save-%1").arg(width));
    }
}

// The places a width walk once found words cut in, at the walk's two widths.
TEST_F(Screenshots, WordsWholeAtBothWidths) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    // The standard structure gives the page its full set of classes and subjects, with their real
    // names.
    runTask(
        app::school::ClassesService(*hill.school.admin.client).setupStandardAcademicStructure());
    AppWindow window(1366, 900);
    window.signInAs(hill.school.admin);
    for (const int width : {1366, 420}) {
        window.resize(width, 900);
        ASSERT_EQ(window.open(QStringLiteral("/classes")), QStringLiteral("/classes"));
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Basic 6")));
        clickNear(&window.window, QStringLiteral("Basic 6"), QStringLiteral("Subjects"));
        // The dialog is awaited before the shot and closed after it, because the same window goes
        // on to the help page.
        ASSERT_TRUE(waitUntil([&] { return shownDialog(&window.window) != nullptr; }));
        shoot(window, QStringLiteral("words-subjects-%1").arg(width));
        press(shownDialog(&window.window), QStringLiteral("Done"));
        ASSERT_TRUE(waitUntil([&] { return !showsDialog(&window.window); }));

        ASSERT_EQ(window.open(QStringLiteral("/help")), QStringLiteral("/help"));
        shoot(window, QStringLiteral("words-help-%1").arg(width));
        scrollTo(window, QStringLiteral("Getting started"));
        shoot(window, QStringLiteral("words-help-%1-guides").arg(width));

        ASSERT_EQ(window.open(QStringLiteral("/question-bank")), QStringLiteral("/question-bank"));
        // The school is new, so the bank is empty and its sentence for that is one of the texts to
        // be seen whole.
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("No AI drafts waiting for review.")));
        shoot(window, QStringLiteral("words-question-bank-%1").arg(width));

        ASSERT_EQ(window.open(QStringLiteral("/staff")), QStringLiteral("/staff"));
        // The tabs stand below the page's header, so the tab's text is brought to the top; at 420
        // it could otherwise be below the window.
        scrollTo(window, QStringLiteral("Staff directory"));
        shoot(window, QStringLiteral("words-staff-tabs-%1").arg(width));
    }

    const PortalSchool portal = PortalSchool::create(QStringLiteral("Hill View Basic School"));
    AppWindow parent(1366, 900);
    parent.signInAs(portal.parent);
    const QString at = QStringLiteral("/portal?school=") + portal.school.code;
    ASSERT_EQ(parent.open(at), QStringLiteral("/portal"));
    ASSERT_TRUE(showsSoon(parent.page(), QStringLiteral("74.0")));
    for (const int width : {1366, 420}) {
        parent.resize(width, 900);
        scrollTo(parent, QStringLiteral("Approved results"));
        shoot(parent, QStringLiteral("words-portal-results-%1").arg(width));
    }
}

// Both dialogs that save a guardian's SMS agreement after a hurried save on the number withdrawn
// through Ama, the agreement ticked ("Create" pressed at once, or Return): the warning shown and
// the dialog still open; then the line the SMS contact dialog gives an unticked account whose
// number is permitted on Guardian Contacts. Each dialog is opened at the width it is shot at.
TEST_F(Screenshots, PortalFastReturnOnAWithdrawnNumber) {
    const GuardianSmsSchool sms = GuardianSmsSchool::create(
        QStringLiteral("Cedar Hill Basic School"), GuardianSmsSchool::siblingsOnOneNumber());
    // The third learner's number is permitted by the contacts, while the account that uses it has
    // not agreed. This pair gives the line that the last part of each pass waits for.
    sms.recordThrough(QStringLiteral("Esi Owusu"));
    const QString unticked =
        sms.addAccount(QStringLiteral("Esi Owusu"), QStringLiteral("0244000002"), false) +
        QStringLiteral(" · 0244000002");
    sms.withdrawThrough(QStringLiteral("Ama Boateng"));

    AppWindow window(1366, 900);
    window.signInAs(sms.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/portal-access")), QStringLiteral("/portal-access"));
    ASSERT_TRUE(showsSoon(window.page(), unticked));
    // Opens one of the two dialogs and answers with it, or with null if the button or the dialog
    // did not come. The button is tried repeatedly, since the dialog before may still be closing.
    const auto openDialog = [&](bool creating) -> QWidget* {
        const bool opened = waitUntil([&] {
            return creating ? press(window.page(), QStringLiteral("Create access"))
                            : clickNear(window.page(), unticked,
                                        QStringLiteral("Edit SMS contact and consent"));
        });
        QWidget* dialog = nullptr;
        return opened && waitUntil([&] { return (dialog = shownDialog(&window.window)); })
                   ? dialog
                   : nullptr;
    };
    // The guarded pointer is needed because the dialog may be deleted while it is being waited
    // for. Null and hidden both count as closed.
    const auto closeDialog = [&](QWidget* dialog) {
        const QPointer<QWidget> open(dialog);
        EXPECT_TRUE(press(dialog, QStringLiteral("Cancel")));
        EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
    };
    for (const int width : {1366, 420}) {
        window.resize(width, 900);
        // The same steps for both dialogs; only the labels, the extra fields of the new account
        // and the way of saving differ.
        for (const bool creating : {true, false}) {
            QWidget* dialog = openDialog(creating);
            ASSERT_NE(dialog, nullptr);
            const QString number = creating
                                       ? QStringLiteral("Guardian mobile number (e.g. 0241234567)")
                                       : QStringLiteral("Mobile number (Ghana)");
            if (creating) {
                typeInto(dialog, QStringLiteral("Parent / learner name"),
                         QStringLiteral("Kwame Boateng"));
                typeInto(dialog, QStringLiteral("Email address"),
                         TestBackend::uniqueEmail(QStringLiteral("kwame")));
            }
            // Ticked before the number is typed, so that the number is the last thing entered and
            // the save can follow it at once.
            ASSERT_TRUE(clickText(dialog, creating
                                              ? QStringLiteral("Guardian agreed to receive school "
                                                               "announcements by SMS")
                                              : QStringLiteral("Agreed to receive school SMS "
                                                               "announcements")));
            typeInto(dialog, number, QStringLiteral("0244000001"));
            // Nothing waits between the typing and the save. The check of the number may still be
            // under way at this moment, and the dialog has to hold the save back until it knows.
            if (creating)
                ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
            else
                QTest::keyClick(fieldLabelled(dialog, number), Qt::Key_Return);
            ASSERT_TRUE(showsSoon(dialog, QStringLiteral("was withdrawn on")));
            shoot(window, QStringLiteral("portal-%1-fast-return-%2")
                              .arg(creating ? QStringLiteral("create") : QStringLiteral("sms"))
                              .arg(width));
            closeDialog(dialog);
        }
        // The dialog for the SMS contact is opened once more and left untouched, to read the line
        // it gives by itself.
        QWidget* dialog = openDialog(false);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(showsSoon(dialog, QStringLiteral("is recorded on Guardian Contacts")));
        shoot(window, QStringLiteral("portal-sms-permitted-line-%1").arg(width));
        closeDialog(dialog);
    }
}
} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// Scrolls every scroll area of root that shows text until it is in view.
void bringTextIntoView(QWidget* root, const QString& text) {
    // Starts at the widget's parent and goes up to the top, from the inner areas to the outer
    // ones. This matters for a list inside a page: the list has to show the row first, and then
    // the page the list. When the text is not found, the loop does not run.
    QWidget* shown = findWidgetByText(root, text);
    for (QWidget* up = shown ? shown->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            scroll->ensureWidgetVisible(shown, 16, 40);
    }
}

// What a hurried administrator and teacher met, mended: the marks grid at a phone's width with its
// learners' column standing beside the marks and a refused mark in view; long names read whole;
// the lists in boxes of their own height; a leave just recorded in view at 1366 by 768; a fee of
// −150 answered by the backend's own sentence.
TEST_F(Screenshots, HurriedAdministratorAndTeacher) {
    // Longer than the learners' column at a phone's width. The same name is used for the marks and
    // for the register.
    const QString kwame = QStringLiteral("Kwame Sarpong-Agyemang Boakye");
    {
        // The parts of this test stand in blocks, so that the windows and schools of one are gone
        // before the next begins.
        QStringList names{kwame,
                          QStringLiteral("Ama Mensah"),
                          QStringLiteral("Kofi Boateng"),
                          QStringLiteral("Esi Owusu"),
                          QStringLiteral("Yaw Darko"),
                          QStringLiteral("Akosua Frimpong"),
                          QStringLiteral("Kojo Antwi")};
        const MarksSchool hill =
            MarksSchool::create(names, QStringLiteral("Hill View Basic School"));
        const QString period = hill.addPeriod(hill.termId);
        AppWindow window(420, 800);
        window.signInAs(hill.teacher);
        window.open(QStringLiteral("/marks?period=") + period);
        waitUntil([&] { return showsText(window.page(), QStringLiteral("Learner marks")); });
        QLineEdit* exam = nullptr;
        for (QLineEdit* cell : window.page()->findChildren<QLineEdit*>()) {
            if (cell->accessibleName() ==
                kwame + QStringLiteral(" — End-of-Term Examination (ETES)"))
                exam = cell;
        }
        ASSERT_NE(exam, nullptr);
        // Each area around the cell is moved, the grid sideways and the page downwards, so that
        // the examination column can be seen.
        for (QWidget* up = exam->parentWidget(); up; up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up))
                scroll->ensureWidgetVisible(exam, 16, 40);
        }
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("hurried-marks-420-sideways"));
        exam->setFocus();
        // A mark above what this column allows. It is typed and kept by the cell; the save is what
        // refuses it.
        QTest::keyClicks(exam, QStringLiteral("75"));
        // The cell is moved out of sight on purpose. After the refusal the page itself has to
        // bring it back.
        for (QScrollArea* area : window.page()->findChildren<QScrollArea*>()) {
            area->horizontalScrollBar()->setValue(0);
            area->verticalScrollBar()->setValue(0);
        }
        ASSERT_TRUE(clickText(window.page(), QStringLiteral("Save marks")));
        waitUntil([&] { return showsText(&window.window, QStringLiteral("Invalid mark for")); });
        shoot(window, QStringLiteral("hurried-marks-420-refused"));
        window.resize(1366, 800);
        shoot(window, QStringLiteral("hurried-marks-1366"));
    }
    {
        const SchoolWithStaff hill =
            SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
        hill.school.addStudent(kwame);
        hill.school.addStudent(QStringLiteral("Ama Mensah"));
        AppWindow window(420, 800);
        window.signInAs(hill.school.admin);
        window.open(QStringLiteral("/students"));
        waitUntil([&] { return showsText(window.page(), kwame); });
        shoot(window, QStringLiteral("hurried-students-420"));
        typeInto(window.page(), QStringLiteral("Search by learner name or student ID"),
                 QStringLiteral("Sarpong"));
        // The other learner leaving the list shows that the search has taken effect; the searched
        // name was there before.
        waitUntil([&] { return !showsText(window.page(), QStringLiteral("Ama Mensah")); });
        shoot(window, QStringLiteral("hurried-students-420-search"));
        window.resize(1366, 800);
        shoot(window, QStringLiteral("hurried-students-1366"));
    }
    // One larger school for the three parts that follow, since making its long lists takes time.
    const DashboardSchool made = DashboardSchool::create(QStringLiteral("Hill View Basic School"));
    made.lengthenLists();
    made.addResults();
    made.dateTerm3();
    {
        AppWindow window(1366, 900);
        window.signInAs(made.school.admin);
        window.open(QStringLiteral("/results"));
        waitUntil([&] { return showsText(window.page(), QStringLiteral("Walk Learner 02")); });
        shoot(window, QStringLiteral("hurried-results-1366"));
        // A turn of the wheel over the table scrolls its rows; the page stays where it is.
        wheelOver(findWidgetByText(window.page(), QStringLiteral("Student")), -1);
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("hurried-results-1366-wheel"));
        window.resize(420, 900);
        shoot(window, QStringLiteral("hurried-results-420"));
        window.open(QStringLiteral("/attendance"));
        waitUntil([&] { return showsText(window.page(), QStringLiteral("Daily register")); });
        window.resize(1366, 900);
        bringTextIntoView(window.page(), QStringLiteral("Daily register"));
        shoot(window, QStringLiteral("hurried-attendance-1366"));
        window.resize(420, 900);
        bringTextIntoView(window.page(), QStringLiteral("Daily register"));
        shoot(window, QStringLiteral("hurried-attendance-420"));
    }
    {
        StaffHrPageDriver page(made.school.admin, 1366, 768);
        ASSERT_EQ(page.open(), QStringLiteral("/staff"));
        ASSERT_TRUE(page.clickTab(QStringLiteral("Leave")));
        shoot(page.window(), QStringLiteral("hurried-staff-leave-1366x768"));
        ASSERT_TRUE(clickText(page.root(), QStringLiteral("Record leave")));
        // Saved with what the form opens with. The list is expected to show an annual leave from
        // today, so the wait looks for exactly that, and in view.
        ASSERT_TRUE(clickText(page.root(), QStringLiteral("Create leave record")));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        waitUntil(
            [&] { return showsTextInView(page.root(), QStringLiteral("Annual · ") + today); });
        shoot(page.window(), QStringLiteral("hurried-staff-leave-recorded-1366x768"));
        page.window().resize(420, 900);
        ASSERT_TRUE(page.clickTab(QStringLiteral("Attendance")));
        shoot(page.window(), QStringLiteral("hurried-staff-attendance-420"));
    }
    {
        AppWindow window(1366, 900);
        window.signInAs(made.school.admin);
        window.open(QStringLiteral("/fees"));
        waitUntil([&] { return showsText(window.page(), QStringLiteral("Fee items")); });
        ASSERT_TRUE(clickText(window.page(), QStringLiteral("Fee item")));
        QWidget* dialog = shownDialog(&window.window);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, QStringLiteral("Fee name"), QStringLiteral("Refund"));
        QLineEdit* amount = fieldLabelled(dialog, QStringLiteral("Amount"));
        amount->setFocus();
        // The sign is U+2212, the typographic minus, and no key stands for it. It is sent as the
        // text of an unknown key, as an input method would deliver it, and the number follows by
        // ordinary keys.
        QTest::sendKeyEvent(QTest::Click, amount, Qt::Key_unknown, QStringLiteral("\u2212"),
                            Qt::NoModifier);
        QTest::keyClicks(amount, QStringLiteral("150"));
        // Return in the field presses "Create".
        QTest::keyClick(amount, Qt::Key_Return);
        // The sentence comes from the backend, so the request has gone out with a negative amount,
        // and the dialog shows the answer in place.
        waitUntil(
            [&] { return showsText(dialog, QStringLiteral("A fee amount cannot be negative.")); });
        shoot(window, QStringLiteral("hurried-fee-negative-1366"));
        window.resize(420, 900);
        shoot(window, QStringLiteral("hurried-fee-negative-420"));
    }
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// At 1366 by 768, 1366 by 600 and 420 by 800: the help button in a room of its own beside the
// page (wide) or under it (narrow), over nothing of Students, Staff & HR and Results at rest; on
// Staff & HR's Leave tab, with the box's top in the middle of the window, four notches of the wheel
// over its rows scroll them and leave the page where it was; the teaching assignments of a teacher
// with a check box of the grid focused by Tab; Marks entry where it was after another teaching
// assignment is chosen.
TEST_F(Screenshots, WheelAndHelpButtonRoom) {
    const DashboardSchool made = DashboardSchool::create(QStringLiteral("Hill View Basic School"));
    made.lengthenLists();
    made.addResults();
    made.dateTerm3();
    // Two laptop heights and a phone, used by most parts of this test. at turns one into the
    // ending of a name, such as 1366x768.
    const QList<QSize> sizes{{1366, 768}, {1366, 600}, {420, 800}};
    const auto at = [](QSize size) {
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    };
    AppWindow window(1366, 768);
    window.signInAs(made.school.admin);
    const QList<std::pair<QString, QString>> pages{
        {QStringLiteral("/students"), QStringLiteral("Walk Learner")},
        {QStringLiteral("/staff"), QStringLiteral("Walk Staff")},
        {QStringLiteral("/results"), QStringLiteral("Walk Learner")}};
    // Whether the page has drawn a row starting with start.
    const auto drawsRow = [&window](const QString& start) {
        return waitUntil([&] {
            const QList<QWidget*> shown = window.page()->findChildren<QWidget*>();
            return std::any_of(shown.cbegin(), shown.cend(), [&](QWidget* widget) {
                return widget->isVisible() && visibleText(widget).startsWith(start);
            });
        });
    };
    for (const auto& [path, row] : pages) {
        window.resize(1366, 768);
        ASSERT_EQ(window.open(path), path);
        ASSERT_TRUE(drawsRow(row)) << path.toStdString();
        for (const QSize size : sizes) {
            window.resize(size.width(), size.height());
            // The path's slash becomes a hyphen, so that it does not name a folder: "/students"
            // gives room-students-1366x768.
            shoot(window, QStringLiteral("room") + QString(path).replace(QLatin1Char('/'), '-') +
                              QLatin1Char('-') + at(size));
        }
    }

    window.resize(1366, 768);
    ASSERT_EQ(window.open(QStringLiteral("/staff")), QStringLiteral("/staff"));
    ASSERT_TRUE(drawsRow(QStringLiteral("Walk Staff")));
    ASSERT_TRUE(clickTab(window.page(), QStringLiteral("Leave")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Leave register")));
    for (const QSize size : sizes) {
        window.resize(size.width(), size.height());
        QWidget* box = nullptr;
        // The box is recognised by a property that the page sets on it, since it has no text or
        // name. If several are visible, the last one is used.
        for (QWidget* widget : window.page()->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->property("standsInPage").toBool())
                box = widget;
        }
        ASSERT_NE(box, nullptr);
        QScrollArea* page = window.page()->findChild<QScrollArea*>();
        for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(0);
        // Scrolls the page so that the box begins in the middle: a box at 900 in a view of 600
        // needs the value 600. The rows and the rest of the page can then both be seen to move or
        // not.
        page->verticalScrollBar()->setValue(box->mapTo(page->widget(), QPoint(0, 0)).y() -
                                            page->viewport()->height() / 2);
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("wheel-staff-leave-before-") + at(size));
        // The point is worked out after the scrolling, 80 pixels below the box's top and halfway
        // across. It is the same for the four notches, as a person's hand would leave it.
        const QPoint pointer = box->mapTo(&window.window, QPoint(box->width() / 2, 80));
        for (int notch = 0; notch < 4; ++notch)
            wheelAt(&window.window, pointer, -1);
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("wheel-staff-leave-after-") + at(size));
    }

    ASSERT_EQ(window.open(QStringLiteral("/teachers")), QStringLiteral("/teachers"));
    for (const QSize size : {QSize(1366, 768), QSize(420, 800)}) {
        window.resize(size.width(), size.height());
        // The first teacher's.
        ASSERT_TRUE(waitUntil([&] { return press(window.page(), QStringLiteral("Manage")); }));
        QWidget* dialog = shownDialog(&window.window);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitUntilOpened(dialog));
        QCheckBox* box = nullptr;
        // The check boxes are built when the assignments have been read, after the dialog itself
        // has opened.
        ASSERT_TRUE(waitUntil([&] {
            box = dialog->findChild<QCheckBox*>();
            return box && box->isVisible();
        }));
        window.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
        // At most 20 keys, which is enough to reach the grid from the dialog's first control. The
        // assertion after the loop tells whether it did.
        for (int tabs = 0; tabs < 20 && QApplication::focusWidget() != box; ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), box);
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("focus-teaching-assignments-") + at(size));
        ASSERT_TRUE(clickText(dialog, QStringLiteral("Cancel")));
        ASSERT_TRUE(waitUntil([&] { return !showsDialog(&window.window); }));
    }

    // Marks entry of a teacher of two assignments in a class of 30, after the other one is chosen.
    QStringList names;
    // Thirty learners, so that the grid is longer than the window and a lost position can be
    // noticed.
    for (int n = 1; n <= 30; ++n)
        names.append(QStringLiteral("Place Learner %1").arg(n, 2, 10, QLatin1Char('0')));
    const MarksSchool hill = MarksSchool::create(names, QStringLiteral("Marks Hill School"));
    hill.addPeriod(hill.termId);
    const TestBackend& db = TestBackend::get();
    // A second subject needs four rows: the subject, its place in the class, the teacher's
    // assignment and a period to enter marks in. The order follows their dependence on each other.
    const QString english =
        db.sql(QStringLiteral("INSERT INTO public.subjects (school_id, name, code) VALUES "
                              "($1::uuid, 'English Language', 'ENG') RETURNING id"),
               {hill.school.id})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    db.sql(QStringLiteral("INSERT INTO public.class_subjects (school_id, class_id, subject_id) "
                          "VALUES ($1::uuid, $2::uuid, $3::uuid) RETURNING id"),
           {hill.school.id, hill.classId, english});
    db.sql(QStringLiteral("INSERT INTO public.teacher_assignments (school_id, teacher_user_id, "
                          "class_id, subject_id, academic_year_id) VALUES ($1::uuid, $2::uuid, "
                          "$3::uuid, $4::uuid, $5::uuid) RETURNING id"),
           {hill.school.id, hill.teacher.userId, hill.classId, english, hill.yearId});
    db.sql(QStringLiteral("INSERT INTO public.assessment_periods (school_id, term_id, class_id, "
                          "subject_id, scheme_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, "
                          "$5::uuid) RETURNING id"),
           {hill.school.id, hill.termId, hill.classId, english, hill.schemeId});
    // The same window changes from the administrator to this teacher, who belongs to another
    // school.
    window.signInAs(hill.teacher);
    ASSERT_EQ(window.open(QStringLiteral("/marks")), QStringLiteral("/marks"));
    for (const QSize size : sizes) {
        window.resize(size.width(), size.height());
        QComboBox* choice = nullptr;
        // Both assignments have to be listed and the choice enabled, because the next lines take
        // the one that is not chosen.
        ASSERT_TRUE(waitUntil([&] {
            choice = dropDownLabelled(window.page(), QStringLiteral("Teaching assignment"));
            return choice && choice->isEnabled() && choice->count() == 2;
        }));
        // With two entries, 1 less the present index is the other one: 0 gives 1 and 1 gives 0.
        // Each size so changes to the subject the last one left.
        const QString other = choice->itemText(1 - choice->currentIndex());
        // The click that opens the list gives the drop-down the focus.
        choice->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(chooseOption(window.page(), QStringLiteral("Teaching assignment"), other));
        // Three signs that the change is complete: the choice can be used again, it shows the new
        // entry, and the learners have been drawn.
        ASSERT_TRUE(waitUntil([&] {
            return choice->isEnabled() && choice->currentText() == other &&
                   findWidgetByText(window.page(), QStringLiteral("Place Learner 01"));
        }));
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("marks-other-assignment-") + at(size));
    }
}

// Return and whole words: each dialog as it opens (the focus on its first control, or on its main
// action), names and class names longer than their columns, hints, a drop-down's long choice, the
// results' titles over rows scrolled down, and the print dialog's file name for a learner whose
// name holds a "/", at 1366 by 768, 1366 by 600 and a phone's width.
TEST_F(Screenshots, ReturnAndWholeWords) {
    // The long name appears in each part: in the marks grid, in the results, among the candidates
    // and in the register.
    const QString longName = QStringLiteral("Abena Appiah-Kubi-Danquah Owusu-Ansah");
    const auto shootAt = [](AppWindow& window, int width, int height, const QString& name) {
        window.resize(width, height);
        shoot(window, name + QStringLiteral("-%1x%2").arg(width).arg(height));
    };
    // The dialog stays open and is resized with its window. Its opening has to be over before the
    // shot, and it is asked for again at each size in case it was replaced.
    const auto shootDialogAtSizes = [&](AppWindow& window, const QString& name) {
        for (const auto& [width, height] : {std::pair{1366, 768}, {1366, 600}, {420, 800}}) {
            window.resize(width, height);
            if (QWidget* dialog = shownDialog(&window.window))
                waitUntilOpened(dialog);
            shoot(window, name + QStringLiteral("-%1x%2").arg(width).arg(height));
        }
    };

    // The marks grid with a long name, at a phone's width.
    {
        const MarksSchool hill = MarksSchool::create(
            {QStringLiteral("Ama Mensah"), longName, QStringLiteral("Yaw Darko")},
            QStringLiteral("Hill View Basic School"));
        const QString period = hill.addPeriod(hill.termId);
        AppWindow window(420, 800);
        window.signInAs(hill.teacher);
        window.open(QStringLiteral("/marks?period=") + period);
        waitUntil([&] { return showsText(window.page(), QStringLiteral("Learner marks")); });
        // The name is brought into view in each scroll area, so that it is seen however the areas
        // are nested.
        for (QScrollArea* area : window.page()->findChildren<QScrollArea*>()) {
            if (QWidget* name = findWidgetByText(window.page(), longName))
                area->ensureWidgetVisible(name);
        }
        shoot(window, QStringLiteral("words-marks-long-name-420x800"));
    }

    // The results box scrolled down: the titles stay over their columns.
    {
        QStringList names;
        // Only the second of the thirty has the long name. The others are short and numbered, so
        // that the column's width is put to the test by one row.
        for (int n = 1; n <= 30; ++n)
            names.append(n == 2 ? longName
                                : QStringLiteral("Learner %1").arg(n, 2, 10, QChar(u'0')));
        const ResultsSchool hill =
            ResultsSchool::create(QStringLiteral("Hill View Basic School"), names);
        // The marks differ from row to row: the class score runs through 20 to 29 three times, and
        // the examination from 40 to 69.
        for (int n = 0; n < 30; ++n)
            hill.mark(hill.mathematicsPeriod, n, 20 + n % 10, 40 + n);
        hill.calculate(hill.mathematicsPeriod);
        AppWindow window(1366, 768);
        window.signInAs(hill.school.admin);
        window.open(QStringLiteral("/results?period=") +
                    QString::fromUtf8(QUrl::toPercentEncoding(hill.mathematicsPeriod)));
        ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Learner 30")));
        for (const auto& [width, height] : {std::pair{1366, 768}, {1366, 600}}) {
            window.resize(width, height);
            QWidget* last = findWidgetByText(window.page(), QStringLiteral("Learner 30"));
            QScrollArea* box = nullptr;
            // The nearest scroll area above the last row is the table's own box; the page's area
            // lies further out.
            for (QWidget* up = last->parentWidget(); up && !box; up = up->parentWidget())
                box = qobject_cast<QScrollArea*>(up);
            ASSERT_NE(box, nullptr);
            if (QScrollArea* page = window.page()->findChild<QScrollArea*>())
                page->ensureWidgetVisible(box, 0, 0);
            // Half of the way down, so that rows are cut at both ends and the titles have to stand
            // over rows that are not the first.
            box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum() / 2);
            shoot(window, QStringLiteral("words-results-scrolled-%1x%2").arg(width).arg(height));
        }
    }

    // The candidate dialog with a long learner's line chosen.
    {
        const ElectionSchool school = ElectionSchool::create(
            QStringLiteral("Prefects 2026"),
            {QStringLiteral("Ama Mensah"), QStringLiteral("Yaw Darko"),
             QStringLiteral("Kofi Boateng"), QStringLiteral("Efua Owusu"),
             QStringLiteral("Kwesi Asante"), QStringLiteral("Akua Addo"), longName});
        AppWindow window(1366, 768);
        window.signInAs(school.staff.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/elections")), QStringLiteral("/elections"));
        ASSERT_TRUE(waitUntil([&] {
            return choose(window.page(), QStringLiteral("Election"),
                          QStringLiteral("Prefects 2026 (draft)"));
        }));
        ASSERT_TRUE(waitUntil([&] {
            return clickNear(window.page(), QStringLiteral("School Prefect"),
                             QStringLiteral("Add candidate"));
        }));
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Candidate details")));
        QWidget* dialog = shownDialog(&window.window);
        // The entries hold more than the name, so the right one is found by its beginning with the
        // separator. Without a match the value is an empty text instead of an error.
        const QString line = optionsOf(dialog, QStringLiteral("Registered learner"))
                                 .filter(longName + QStringLiteral(" - "))
                                 .value(0);
        chooseOption(dialog, QStringLiteral("Registered learner"), line);
        shootDialogAtSizes(window, QStringLiteral("words-candidate-dialog"));
    }

    // The school's structure with a class name wider than a column of classes.
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
    hill.school.addYear(QStringLiteral("2026/2027"));
    const QString basic7 = hill.school.addClass(QStringLiteral("Basic 7"), 7);
    hill.school.addClass(QStringLiteral("Basic 8 Independence Gold"), 8);
    hill.school.addStudent(longName);
    TestBackend::get().sql("INSERT INTO public.subjects (school_id, name, code, phase) VALUES "
                           "($1::uuid, 'Mathematics', "
                           "'MATH', 'Basic 2–9') RETURNING id",
                           {hill.school.id});
    // Every subject of the school is given to every class of it. There is one subject, so each
    // class gets one row.
    TestBackend::get().sql(
        "INSERT INTO public.class_subjects (school_id, class_id, subject_id) SELECT $1::uuid, "
        "c.id, "
        "s.id FROM public.subjects s, public.classes c WHERE c.school_id = $1::uuid AND "
        "s.school_id = $1::uuid RETURNING id",
        {hill.school.id});
    AppWindow window(1366, 768);
    window.signInAs(hill.school.admin);

    ASSERT_EQ(window.open(QStringLiteral("/teachers")), QStringLiteral("/teachers"));
    ASSERT_TRUE(waitUntil([&] {
        return clickNear(window.page(), QStringLiteral("Kofi Boateng"), QStringLiteral("Manage"));
    }));
    // The grid of subjects is read after the dialog opens, and it is what the images are to show.
    ASSERT_TRUE(
        waitUntil([&] { return findWidgetByText(&window.window, QStringLiteral("Mathematics")); }));
    shootDialogAtSizes(window, QStringLiteral("return-teaching-assignments"));
    ASSERT_TRUE(press(&window.window, QStringLiteral("Cancel")));
    waitUntil([&] { return !showsDialog(&window.window); });

    window.resize(1366, 768);
    ASSERT_TRUE(clickText(window.page(), QStringLiteral("Invite teacher")));
    QWidget* invite = shownDialog(&window.window);
    typeInto(invite, QStringLiteral("Teacher name"), QStringLiteral("Ama Owusu"));
    typeInto(invite, QStringLiteral("Email address"),
             TestBackend::uniqueEmail(QStringLiteral("ama")));
    // Return in the last field has to send the form, without the button being pressed.
    QTest::keyClick(fieldLabelled(invite, QStringLiteral("Email address")), Qt::Key_Return);
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Invitation created")));
    shootDialogAtSizes(window, QStringLiteral("return-invitation-created"));
    keyOnOpened(shownDialog(&window.window));
    waitUntil([&] { return !showsDialog(&window.window); });

    window.resize(1366, 768);
    ASSERT_EQ(window.open(QStringLiteral("/classes")), QStringLiteral("/classes"));
    ASSERT_TRUE(waitUntil([&] {
        return clickNear(window.page(), QStringLiteral("Basic 7"), QStringLiteral("Class teacher"));
    }));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Class teacher — Basic 7")));
    shootDialogAtSizes(window, QStringLiteral("return-class-teacher"));
    press(&window.window, QStringLiteral("Cancel"));
    waitUntil([&] { return !showsDialog(&window.window); });

    window.resize(1366, 768);
    ASSERT_EQ(window.open(QStringLiteral("/students")), QStringLiteral("/students"));
    ASSERT_TRUE(waitUntil([&] { return clickText(window.page(), QStringLiteral("Add learner")); }));
    ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Generated automatically when saved")));
    shootDialogAtSizes(window, QStringLiteral("words-add-learner"));
    press(&window.window, QStringLiteral("Cancel"));
    waitUntil([&] { return !showsDialog(&window.window); });

    ASSERT_EQ(window.open(QStringLiteral("/admissions")), QStringLiteral("/admissions"));
    // The search field is there once the page is built; its hint is one of the texts that has to
    // be readable at both sizes.
    waitUntil([&] {
        return fieldLabelled(window.page(),
                             QStringLiteral("Search application, learner or guardian"));
    });
    shootAt(window, 1366, 768, QStringLiteral("words-admissions"));
    shootAt(window, 420, 800, QStringLiteral("words-admissions"));
    Q_UNUSED(basic7);
}

// The keys where a person expects them, at 1366×768, 1366×600 and 420×800: Return on the start
// date of "Record staff leave" opens its picker over the form; Tab from the note of "Review leave"
// stands on "Approve"; the questions whose answer cannot be undone or reaches others at once
// ("Finalize this term?", "Approve results?", the promotion's review) open with the focus on their
// safe answer.
TEST_F(Screenshots, KeysWhereAPersonExpects) {
    // The window in front, where the focus and its ring show as a person sees them.
    const auto inFront = [](AppWindow& window) {
        window.window.activateWindow();
        return QTest::qWaitForWindowActive(&window.window);
    };
    // Brings the window to the front again after each resize, and waits for each visible dialog to
    // finish opening, since a picker can stand over a form. It ends at 1366 by 768, where each
    // part began.
    const auto shootAtSizes = [&](AppWindow& window, const QString& name) {
        for (const auto& [width, height] : {std::pair{1366, 768}, {1366, 600}, {420, 800}}) {
            window.resize(width, height);
            EXPECT_TRUE(inFront(window));
            for (QWidget* dialog : window.window.findChildren<app::ModalOverlay*>()) {
                if (dialog->isVisible())
                    waitUntilOpened(dialog);
            }
            shoot(window, name + QStringLiteral("-%1x%2").arg(width).arg(height));
        }
        window.resize(1366, 768);
    };
    const auto closeDialogs = [](AppWindow& window) {
        // Closes the dialogs from the top downwards: the picker first, then the form under it.
        // Each pass asks for the one now in front, until none is left.
        while (auto* dialog = qobject_cast<QDialog*>(shownDialog(&window.window)))
            dialog->done(QDialog::Rejected);
        waitUntil([&] { return !showsDialog(&window.window); });
    };

    {
        const SchoolWithStaff hill =
            SchoolWithStaff::create(QStringLiteral("Hill View Basic School"));
        const StaffAccount esi = hill.school.addStaff(QStringLiteral("class_teacher"),
                                                      QStringLiteral("Esi Owusu-Mensah"));
        app::staff::StaffHrService service(*hill.school.admin.client);
        const QDate today = QDate::currentDate();
        // A leave that is still waiting for an answer, so that "Review" is offered for it.
        runTask(service.createLeave({esi.userId, QStringLiteral("study"), today.addDays(7),
                                     today.addDays(9), QStringLiteral("Workshop")}));
        StaffHrPageDriver page(hill.school.admin, 1366, 768);
        ASSERT_EQ(page.open(), QStringLiteral("/staff"));
        ASSERT_TRUE(page.clickTab(QStringLiteral("Leave")));
        ASSERT_TRUE(clickText(page.root(), QStringLiteral("Record leave")));
        QWidget* record = shownDialog(page.root());
        ASSERT_TRUE(record && waitUntilOpened(record));
        ASSERT_TRUE(inFront(page.window()));
        QWidget* start = nullptr;
        for (QPushButton* button : record->findChildren<QPushButton*>()) {
            if (button->accessibleName() == QLatin1String("Start date"))
                start = button;
        }
        ASSERT_NE(start, nullptr);
        start->setFocus(Qt::TabFocusReason);
        // The key goes to the date field, which is a button. It has to open the picker, and not
        // count as the form's main action.
        QTest::keyClick(start, Qt::Key_Return);
        ASSERT_TRUE(showsSoon(page.root(), QStringLiteral("Select date")));
        shootAtSizes(page.window(), QStringLiteral("keys-record-leave-date-picker"));
        closeDialogs(page.window());

        ASSERT_TRUE(
            page.clickInEntry(QStringLiteral("Esi Owusu-Mensah"), QStringLiteral("Review")));
        QWidget* review = shownDialog(page.root());
        ASSERT_TRUE(review && waitUntilOpened(review));
        ASSERT_TRUE(inFront(page.window()));
        auto* note = review->findChild<QPlainTextEdit*>();
        ASSERT_NE(note, nullptr);
        note->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(note, QStringLiteral("Cover arranged with Mr Darko."));
        // A multi-line field could keep the Tab as text. Here it has to pass the focus on, and the
        // next line checks where it went.
        QTest::keyClick(note, Qt::Key_Tab);
        EXPECT_EQ(visibleText(review->focusWidget()), QStringLiteral("Approve"));
        shootAtSizes(page.window(), QStringLiteral("keys-review-leave-tab"));
        closeDialogs(page.window());
    }

    {
        const AnalyticsSchool made =
            AnalyticsSchool::create(QStringLiteral("Hill View Basic School"));
        AppWindow window(1366, 768);
        window.signInAs(made.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/term-finalization")),
                  QStringLiteral("/term-finalization"));
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Not ready")));
        // The page opens on a term that is not ready. The other one is, and only then can the
        // question be asked.
        ASSERT_TRUE(chooseOption(window.page(), QStringLiteral("Term"), QStringLiteral("Term 1")));
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Ready to finalize")));
        ASSERT_TRUE(press(window.page(), QStringLiteral("Finalize term")));
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Finalize this term?")));
        shootAtSizes(window, QStringLiteral("keys-finalize-term"));
        closeDialogs(window);
    }

    {
        const ResultsSchool hill =
            ResultsSchool::create(QStringLiteral("Hill View Basic School"),
                                  {QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Asare")});
        // Both learners have both marks, so the period can be approved. The question is opened and
        // left by closing it, so nothing is approved.
        hill.mark(hill.mathematicsPeriod, 0, 25, 60);
        hill.mark(hill.mathematicsPeriod, 1, 20, 49);
        hill.calculate(hill.mathematicsPeriod);
        AppWindow window(1366, 768);
        window.signInAs(hill.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/results?period=") +
                              QString::fromUtf8(QUrl::toPercentEncoding(hill.mathematicsPeriod))),
                  QStringLiteral("/results"));
        ASSERT_TRUE(drawsSoon(window.page(), QStringLiteral("Kofi Asare")));
        ASSERT_TRUE(waitUntil([&] { return press(window.page(), QStringLiteral("Approve")); }));
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Approve results?")));
        shootAtSizes(window, QStringLiteral("keys-approve-results"));
        closeDialogs(window);
    }

    {
        const AnalyticsSchool made =
            AnalyticsSchool::create(QStringLiteral("Hill View Basic School"));
        made.school.addYear(QStringLiteral("2027/2028"));
        made.school.addClass(QStringLiteral("Basic 9"), 9);
        AppWindow window(1366, 768);
        window.signInAs(made.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/promotion")), QStringLiteral("/promotion"));
        ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Choose a source class above.")));
        ASSERT_TRUE(chooseOption(window.page(), QStringLiteral("Source class to process"),
                                 QStringLiteral("All source classes")));
        // The preview only opens the plan for review. It is closed afterwards without being
        // carried out.
        ASSERT_TRUE(
            waitUntil([&] { return press(window.page(), QStringLiteral("Preview plan")); }));
        ASSERT_TRUE(showsSoon(&window.window, QStringLiteral("Review promotion plan")));
        shootAtSizes(window, QStringLiteral("keys-promotion-review"));
        closeDialogs(window);
    }
}

// The print dialog for a fee statement of a learner whose name holds a "/", printed to a PDF
// file: the file it proposes is one file name.
// The wheel and the keys, at 1366 by 768, 1366 by 600 and a phone's width: the wheel turned four
// notches over the library's catalogue, the attendance register and the leave register from a
// slit of them at the window's foot; "New admission" as it opens; the page "Academic setup"
// opens; the leave register after a leave is recorded; the results' buttons.
TEST_F(Screenshots, WheelAndKeysLastMile) {
    const DashboardSchool made = DashboardSchool::create(QStringLiteral("Hill View Basic School"));
    made.lengthenLists();
    made.addResults();
    made.dateTerm3();
    const TestBackend& db = TestBackend::get();
    // Forty books make the catalogue long enough to scroll within its box.
    db.sql(QStringLiteral("INSERT INTO public.library_books (school_id, title, total_copies, "
                          "available_copies) SELECT $1::uuid, 'Shelf Book ' || lpad(n::text, 2, "
                          "'0'), 2, 2 FROM generate_series(1, 40) n RETURNING id"),
           {made.school.id});
    const QList<QSize> sizes{{1366, 768}, {1366, 600}, {420, 800}};
    const auto at = [](QSize size) {
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    };
    AppWindow window(1366, 768);
    window.signInAs(made.school.admin);
    // Finds the box that stands in the page, by the property that the page sets. It is asked for
    // in each pass, since the page differs between the paths and may be rebuilt.
    const auto box = [&window] {
        QWidget* found = nullptr;
        for (QWidget* widget : window.page()->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->property("standsInPage").toBool())
                found = widget;
        }
        return found;
    };
    for (const auto& [path, shown] : QList<std::pair<QString, QString>>{
             {QStringLiteral("/library"), QStringLiteral("Shelf Book 01")},
             {QStringLiteral("/attendance"), QStringLiteral("Walk Learner")}}) {
        window.resize(1366, 768);
        ASSERT_EQ(window.open(path), path);
        // Shot however far the rows have come.
        waitUntil([&] {
            const QList<QWidget*> all = window.page()->findChildren<QWidget*>();
            return std::any_of(all.cbegin(), all.cend(), [&](QWidget* widget) {
                return widget->isVisible() && visibleText(widget).startsWith(shown);
            });
        });
        for (const QSize size : sizes) {
            window.resize(size.width(), size.height());
            QWidget* standing = box();
            ASSERT_NE(standing, nullptr);
            QScrollArea* page = window.page()->findChild<QScrollArea*>();
            for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
                area->verticalScrollBar()->setValue(0);
            // Leaves a slit of 90 pixels of the box at the foot of the view. A box at 900 in a
            // view of 600 gives 390, and the box then begins at 510.
            page->verticalScrollBar()->setValue(standing->mapTo(page->widget(), QPoint(0, 0)).y() -
                                                page->viewport()->height() + 90);
            ASSERT_TRUE(layoutSettles(&window.window));
            const QString name = QStringLiteral("lastmile-wheel") +
                                 QString(path).replace(QLatin1Char('/'), '-') + QLatin1Char('-');
            shoot(window, name + QStringLiteral("before-") + at(size));
            // 40 pixels below the box's top, which is inside the slit. The point stays fixed while
            // the wheel is turned.
            const QPoint pointer =
                standing->mapTo(&window.window, QPoint(standing->width() / 2, 40));
            for (int notch = 0; notch < 4; ++notch)
                wheelAt(&window.window, pointer, -1);
            ASSERT_TRUE(layoutSettles(&window.window));
            shoot(window, name + QStringLiteral("after-") + at(size));
        }
    }

    window.resize(1366, 768);
    ASSERT_EQ(window.open(QStringLiteral("/admissions")), QStringLiteral("/admissions"));
    for (const QSize size : sizes) {
        window.resize(size.width(), size.height());
        ASSERT_TRUE(
            waitUntil([&] { return press(window.page(), QStringLiteral("New admission")); }));
        QWidget* dialog = shownDialog(&window.window);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitUntilOpened(dialog));
        shoot(window, QStringLiteral("lastmile-new-admission-") + at(size));
        ASSERT_TRUE(clickText(dialog, QStringLiteral("Cancel")));
        ASSERT_TRUE(waitUntil([&] { return !showsDialog(&window.window); }));
    }

    // The dashboard is opened at the wide size each time and then narrowed, because the pass
    // before left the window at another size and on another page.
    for (const QSize size : sizes) {
        window.resize(1366, 768);
        ASSERT_EQ(window.open(QStringLiteral("/dashboard")), QStringLiteral("/dashboard"));
        window.resize(size.width(), size.height());
        ASSERT_TRUE(
            waitUntil([&] { return press(window.page(), QStringLiteral("Academic setup")); }));
        // The button leads to another page than its words suggest, so the path is awaited and not
        // the text.
        ASSERT_TRUE(
            waitUntil([&] { return window.currentPath() == QStringLiteral("/assessments"); }));
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("lastmile-academic-setup-") + at(size));
    }

    window.resize(1366, 768);
    ASSERT_EQ(window.open(QStringLiteral("/staff")), QStringLiteral("/staff"));
    ASSERT_TRUE(clickTab(window.page(), QStringLiteral("Leave")));
    ASSERT_TRUE(showsSoon(window.page(), QStringLiteral("Leave register")));
    for (const QSize size : sizes) {
        window.resize(size.width(), size.height());
        for (QScrollArea* area : window.page()->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(0);
        ASSERT_TRUE(layoutSettles(&window.window));
        ASSERT_TRUE(press(window.page(), QStringLiteral("Record leave")));
        QWidget* dialog = shownDialog(&window.window);
        ASSERT_NE(dialog, nullptr);
        // The form is saved as it opens. Each pass adds one more record, which the list then has
        // to show.
        ASSERT_TRUE(press(dialog, QStringLiteral("Create leave record")));
        ASSERT_TRUE(waitUntil([&] { return !showsDialog(&window.window); }));
        ASSERT_TRUE(layoutSettles(&window.window));
        shoot(window, QStringLiteral("lastmile-leave-recorded-") + at(size));
    }

    window.resize(1366, 768);
    ASSERT_EQ(window.open(QStringLiteral("/results")), QStringLiteral("/results"));
    ASSERT_TRUE(
        waitUntil([&] { return findWidgetByText(window.page(), QStringLiteral("Approve")); }));
    ASSERT_TRUE(layoutSettles(&window.window));
    shoot(window, QStringLiteral("lastmile-results-1366x768"));
}

TEST_F(Screenshots, PrintToFileName) {
    AppWindow window(1366, 768);
    window.window.show();
    documents::DialogDocumentPresenter presenter;
    documents::PdfDocument document;
    document.addText(QStringLiteral("Fee statement"));
    // The title holds a slash, which no file name can contain. The dialog makes its proposal from
    // this title.
    document.setTitle(QStringLiteral("Fee Statement - Ama/Kofi Mensah"));
    // Printing does not come back until its dialog is closed, so the steps that look at the dialog
    // are queued beforehand. They run once the event loop turns during the call at the end of this
    // test.
    QTimer::singleShot(0, [] {
        QDialog* dialog = nullptr;
        waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // The print dialog is a top-level window, recognised by the name of its class, so
                // that no other dialog is taken for it.
                if (auto* shown = qobject_cast<QDialog*>(top);
                    shown && shown->isVisible() && shown->inherits("QPrintDialog"))
                    dialog = shown;
            }
            return dialog != nullptr;
        });
        if (!dialog)
            return;
        // Only printing to a file shows a file name. The entry is looked for by a part of its
        // text, and the choice is announced by hand, because setting the index from code does not
        // send "activated".
        if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"))) {
            const int toFile = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
            if (toFile >= 0) {
                printers->setCurrentIndex(toFile);
                Q_EMIT printers->activated(toFile);
            }
        }
        shoot(*dialog, QStringLiteral("print-to-file-name"));
        // Closing the dialog lets the call below return. Without it the test would wait there for
        // good, and nothing is printed this way.
        dialog->reject();
    });
    runTask(presenter.print(document, QString(), &window.window));
}

} // namespace
} // namespace velmora::test
