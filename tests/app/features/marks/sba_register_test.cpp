// The SBA activity register and the mark import, offscreen against the local backend: a teacher
// imports marks into mark entry, keeps the activities of a period in the register, types and
// imports their marks, downloads the score template and transfers the SBA /30 into mark entry;
// a register changed in another window refuses the stale one, which keeps what was typed.
#include "app/core/assessment/sba_register_service.h"
#include "app/core/import/tabular_workbook.h"
#include "app/features/marks/sba_activity_page.h"
#include "app/widgets/import_file.h"
#include "platform/ui/file_dialogs.h"
#include "tests/app/features/marks/marks_page_support.h"
#include "tests/support/marks_school.h"
#include "tests/support/page_helpers.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace velmora::test {
namespace {

// Learners are created in this order throughout, so Ama is index 0 and Kofi index 1 in learnerIds,
// while the page helpers find the same learners by these names.
const QString ama = QStringLiteral("Ama Mensah");
const QString kofi = QStringLiteral("Kofi Boateng");
const QString saved = QStringLiteral("Activity register saved.");

// What the page answers when the app is about to go elsewhere.
QCoro::Task<void> askToLeave(router::LeaveGuard* page, std::optional<bool>* answer) {
    *answer = co_await page->mayLeave();
}

// A class of Ama (B7-001) and Kofi (B7-002) with an open period of the standard scheme.
struct SbaClass {
    // The order of these two members matters: hill is built first because the initialiser of
    // period calls it and reads its termId.
    MarksSchool hill = MarksSchool::create({ama, kofi});
    QString period = hill.addPeriod(hill.termId);

    // Gives each learner the code that the spreadsheet rows refer to, written straight to the
    // database after the school and period exist. Index 0 becomes B7-001 and index 1 becomes
    // B7-002; the pattern keeps its width only up to nine learners.
    SbaClass() {
        for (int i = 0; i < hill.learnerIds.size(); ++i)
            TestBackend::get().sql(
                QStringLiteral("UPDATE public.students SET student_code = $2 WHERE id = $1::uuid "
                               "RETURNING id"),
                {hill.learnerIds.at(i), QStringLiteral("B7-00%1").arg(i + 1)});
    }
    // Builds the key under which storedMarks files one mark: learner id, two colons, component id.
    // A key that is not in the map reads back as an empty string, so a comparison with an expected
    // mark then fails.
    QString cell(int learner, const QString& component) const {
        return hill.learnerIds.at(learner) + QStringLiteral("::") + component;
    }
};

// Answers the spreadsheet dialogs from a queue while it lives.
struct ScriptedSpreadsheets {
    // Tests declare this object before their AppWindow, so the window is destroyed first and the
    // dialogs and the folder outlive it. The folder and the files in it are removed with this
    // object.
    ui::ScriptedFileDialogs dialogs;
    QTemporaryDir folder;

    ScriptedSpreadsheets() { app::setImportFileDialogs(&dialogs); }
    // The destructor body runs before the members are destroyed, so the app lets go of the dialogs
    // while they still exist.
    ~ScriptedSpreadsheets() { app::setImportFileDialogs(nullptr); }
    // The next open dialog chooses a file of this content.
    void choose(const QString& name, const QByteArray& content) {
        // Reusing a name overwrites the earlier file, as the refused imports do with marks.csv.
        // The QFile closes when this method returns, so the content is fully written before a
        // click makes the page read it. Call this before the click that opens the dialog.
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        dialogs.answers.append(path);
    }
};

QPushButton* button(QWidget* root, const QString& text) {
    return buttonShowing(root, text);
}

// False stands for both a missing button and a disabled one, so callers can poll it while a page
// is still being built.
bool enabled(QWidget* root, const QString& text) {
    QPushButton* found = button(root, text);
    return found && found->isEnabled();
}

// Replaces the content of a learner's field through real key events, so the page reacts as it
// would to a user. It finds the field by the heading "Mark /20", so the activity must have a
// maximum of 20. A missing field ends this helper and records a failure, but the calling test goes
// on.
void typeActivityMark(QWidget* page, const QString& learner, const QString& text) {
    QLineEdit* field = markCell(page, learner, QStringLiteral("Mark /20"));
    ASSERT_NE(field, nullptr) << learner.toStdString();
    field->setFocus();
    field->selectAll();
    // Typing an empty text sends no keys, so this Backspace is what clears a field when the caller
    // passes an empty string.
    if (!field->text().isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The placeholder keeps a missing field apart from a field that is there but blank.
QString activityMark(QWidget* page, const QString& learner) {
    QLineEdit* field = markCell(page, learner, QStringLiteral("Mark /20"));
    return field ? field->text() : QStringLiteral("(no field)");
}

// Refused files come first and must leave Kofi's stored 40 in the grid. An accepted file then
// passes through the review dialog into the grid and the device draft, while the school's stored
// marks stay as they were. The draft this leaves behind is what blocks the register at the end.
TEST(MarkImport, FillsTheGridAndTheDraftOnlyAfterTheWholeFilePasses) {
    const SbaClass school;
    school.hill.storeMark(school.period, school.hill.learnerIds.at(1), school.hill.examId,
                          QStringLiteral("40"));
    ScriptedSpreadsheets files;
    AppWindow window;
    window.signInAs(school.hill.teacher);
    window.open(QStringLiteral("/marks?period=") + school.period);
    QWidget* page = window.page();
    // Two learners with two components each make four cells, and only Kofi's examination mark is
    // stored.
    ASSERT_TRUE(eventuallyShows(page, QStringLiteral("1/4 marks entered")));

    // Each file breaks one rule: 31 is above the maximum of 30; b7-001 repeats B7-001 because
    // letter case is ignored; the name column is not a supported one; and 5242881 bytes is one
    // more than 5 × 1024 × 1024.
    const struct {
        QByteArray file;
        QString sentence;
    } refused[] = {
        {"student_code,sba,exams\nB7-001,31,\n",
         QStringLiteral("Invalid sba mark for B7-001. Use 0–30.0.")},
        {"student_code,sba,exams\nB7-001,1,1\nb7-001,2,2\n",
         QStringLiteral("Unknown or duplicated learner code: b7-001.")},
        {"student_code,sba,exams,name\nB7-001,1,1,Ama\n",
         QStringLiteral("Supported columns: student_code, sba, exams.")},
        {QByteArray(5242881, 'a'), QStringLiteral("Choose a CSV or XLSX file smaller than 5 MB.")},
    };
    for (const auto& one : refused) {
        files.choose(QStringLiteral("marks.csv"), one.file);
        ASSERT_TRUE(clickText(page, QStringLiteral("Import CSV / Excel")));
        EXPECT_TRUE(eventuallyShows(&window.window, one.sentence)) << one.sentence.toStdString();
        EXPECT_EQ(markCell(page, kofi, examTitle)->text(), QStringLiteral("40"));
        // The next round clicks the same button, so the loop waits until the page has finished
        // with this file and offers the import again.
        EXPECT_TRUE(waitUntil([&] { return enabled(page, QStringLiteral("Import CSV / Excel")); }));
    }

    EXPECT_EQ(files.dialogs.requests.first().nameFilters,
              QStringList{QStringLiteral("Spreadsheets (*.csv *.xlsx *.tsv)")});

    // Codes in any letter case; Kofi named with blanks loses his stored examination mark.
    files.choose(QStringLiteral("marks.CSV"), "Student Code,SBA,Exams\nb7-001,24,56\nB7-002,,\n");
    // Besides the codes, the upper-case file extension and the headings "Student Code", "SBA" and
    // "Exams" must be accepted as well.
    ASSERT_TRUE(clickText(page, QStringLiteral("Import CSV / Excel")));
    ASSERT_TRUE(eventuallyShows(&window.window, QStringLiteral("Review 2 rows")));
    EXPECT_TRUE(showsText(&window.window,
                          QStringLiteral("These marks replace the shown learners’ entries in your "
                                         "local draft. Blank values become missing marks. Nothing "
                                         "is sent until Save marks.")));
    ASSERT_TRUE(clickText(&window.window, QStringLiteral("Confirm import")));
    // Confirming fills the grid some time later, so the first cell is polled; the cells after it
    // are then compared directly.
    EXPECT_TRUE(waitUntil([&] { return markCell(page, ama, classScoreTitle)->text() == u"24"; }));
    EXPECT_EQ(markCell(page, ama, examTitle)->text(), QStringLiteral("56"));
    EXPECT_EQ(markCell(page, kofi, examTitle)->text(), QString());
    EXPECT_TRUE(eventuallyShows(page, QStringLiteral("Device draft saved. Select Save marks to "
                                                     "sync with the school.")));
    // All four cells of the two imported rows count as unsaved: 24 and 56 for Ama and two blanks
    // for Kofi, including his class score, which was empty before.
    EXPECT_TRUE(showsText(page, QStringLiteral("4 unsaved")));
    // Nothing reached the school yet.
    EXPECT_EQ(school.hill.storedMarks(school.period).size(), 1);

    // With typed marks pending the register does not open.
    ASSERT_TRUE(clickText(page, QStringLiteral("SBA activity register")));
    EXPECT_TRUE(eventuallyShows(&window.window,
                                QStringLiteral("Save and resolve your Mark Entry changes before "
                                               "opening the SBA register.")));
}

// Follows one activity from creation through typed marks, template and file import to the
// transfer. Ama's stored 56 is there to show that the transfer leaves examination marks alone. The
// steps build on each other: the transfer opens only once both learners have a saved mark.
TEST(SbaRegister, TeacherKeepsActivitiesAndTransfersTheSbaIntoMarkEntry) {
    const SbaClass school;
    school.hill.storeMark(school.period, school.hill.learnerIds.at(0), school.hill.examId,
                          QStringLiteral("56"));
    ScriptedSpreadsheets files;
    AppWindow window;
    window.signInAs(school.hill.teacher);
    window.open(QStringLiteral("/marks?period=") + school.period);
    QWidget* page = window.page();
    ASSERT_TRUE(eventuallyShows(page, QStringLiteral("1/4 marks entered")));
    ASSERT_TRUE(clickText(page, QStringLiteral("SBA activity register")));
    ASSERT_TRUE(eventuallyShows(page, QStringLiteral("No activities yet. Add your first "
                                                     "assignment, classwork or test.")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Basic 7 Gold · Mathematics · Term 1")));
    // Without an activity there is nothing to score, export or transfer, so these four actions
    // must be off.
    for (const char* idle : {"Download score template", "Import activity scores",
                             "Transfer SBA /30", "Save activity marks"})
        EXPECT_FALSE(enabled(page, QString::fromUtf8(idle))) << idle;

    // The dialog checks its fields only when "Add" is pressed.
    ASSERT_TRUE(clickText(page, QStringLiteral("Add activity")));
    ASSERT_TRUE(eventuallyShows(&window.window, QStringLiteral("Add SBA activity")));
    // 10000.01 is positive and has two decimals, so it is its size that gets it refused. The empty
    // title is reported in the same attempt.
    typeInto(&window.window, QStringLiteral("Maximum mark"), QStringLiteral("10000.01"));
    ASSERT_TRUE(clickText(&window.window, QStringLiteral("Add")));
    EXPECT_TRUE(showsText(&window.window, QStringLiteral("Enter a title.")));
    EXPECT_TRUE(showsText(&window.window,
                          QStringLiteral("Enter a positive maximum with up to two decimals.")));
    typeInto(&window.window, QStringLiteral("Title"), QStringLiteral("Class test 1"));
    // The blanks around the number are accepted; the activity then appears as "/20".
    typeInto(&window.window, QStringLiteral("Maximum mark"), QStringLiteral(" 20 "));
    ASSERT_TRUE(chooseOption(&window.window, QStringLiteral("Type"), QStringLiteral("Class test")));
    ASSERT_TRUE(clickText(&window.window, QStringLiteral("Add")));
    ASSERT_TRUE(eventuallyShows(&window.window, saved));
    // The heading of the mark column carries the activity's maximum, so finding "Mark /20" shows
    // that the new activity has been loaded and selected.
    ASSERT_TRUE(waitUntil([&] { return markCell(page, ama, QStringLiteral("Mark /20")); }));
    EXPECT_TRUE(showsText(page, QStringLiteral("Class test 1 /20")));
    EXPECT_TRUE(showsText(page, QStringLiteral("Activity totals have not been transferred to Mark "
                                               "Entry. Complete and save every activity, then "
                                               "transfer before submitting results.")));

    // Typing locks everything but saving, and an invalid mark stops the save.
    typeActivityMark(page, ama, QStringLiteral("12.5"));
    // 12.345 lies between 0 and 20, so it is the third decimal that makes it invalid.
    typeActivityMark(page, kofi, QStringLiteral("12.345"));
    EXPECT_TRUE(showsText(page, QStringLiteral("Unsaved marks. Save this activity before "
                                               "switching activities or transferring totals.")));
    EXPECT_FALSE(enabled(page, QStringLiteral("Add activity")));
    EXPECT_FALSE(dropDownLabelled(page, QStringLiteral("Activity"))->isEnabled());
    ASSERT_TRUE(clickText(page, QStringLiteral("Save activity marks")));
    EXPECT_TRUE(eventuallyShows(page, QStringLiteral("Enter a mark between 0 and 20.0 with up to "
                                                     "two decimals for Kofi Boateng.")));
    // A blank mark is allowed where an invalid one is not, so clearing Kofi's field lets the save
    // go through with Ama's mark alone.
    typeActivityMark(page, kofi, QString());
    ASSERT_TRUE(clickText(page, QStringLiteral("Save activity marks")));
    // The total is scaled to 30: 12.5 / 20 × 30 = 18.75.
    ASSERT_TRUE(eventuallyShows(page, QStringLiteral("Total 12.5 /20 → SBA 18.75 /30")));
    EXPECT_TRUE(showsText(page, QStringLiteral("1 activity marks missing. SBA incomplete.")));
    // Kofi has no mark yet, and one missing mark is enough to keep the transfer closed.
    EXPECT_FALSE(enabled(page, QStringLiteral("Transfer SBA /30")));

    // The template lists the class for this activity.
    const QString templatePath = files.folder.filePath(QStringLiteral("template.xlsx"));
    // The save dialog takes its answer from the same queue as the open dialogs, so the path must
    // be queued before the click.
    files.dialogs.answers.append(templatePath);
    ASSERT_TRUE(clickText(page, QStringLiteral("Download score template")));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(templatePath); }));
    EXPECT_EQ(files.dialogs.requests.last().title, QStringLiteral("Save SBA score template"));
    // Spaces in the activity title become underscores in the suggested file name.
    EXPECT_EQ(files.dialogs.requests.last().suggestedName,
              QStringLiteral("Velmora_SBA_Class_test_1_Template.xlsx"));
    QFile workbook(templatePath);
    ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
    const app::TabularRows rows = app::TabularWorkbook::decode(workbook.readAll(), "xlsx");
    // One heading row and two learners. Stopping here on a wrong count keeps the index 2 below
    // within range.
    ASSERT_EQ(rows.size(), 3);
    // The score column is empty because Kofi's mark was cleared before the save.
    EXPECT_EQ(rows.at(2), (QStringList{"B7-002", kofi, "", "Class test 1", "20"}));

    // Kofi's score comes from a file; Ama's blank score keeps her mark.
    ASSERT_TRUE(waitUntil([&] { return enabled(page, QStringLiteral("Import activity scores")); }));
    files.choose(QStringLiteral("scores.csv"), "student_code,score\nB7-001,\nB7-002,16\n");
    ASSERT_TRUE(clickText(page, QStringLiteral("Import activity scores")));
    // Ama's blank score drops her row, leaving one. This differs from the import into mark entry,
    // where a row of blanks is counted and clears the marks.
    ASSERT_TRUE(eventuallyShows(&window.window, QStringLiteral("Review 1 rows")));
    EXPECT_TRUE(showsText(&window.window,
                          QStringLiteral("Activity: Class test 1 /20. These scores replace only "
                                         "the listed learners’ marks for this activity. Blank "
                                         "cells and learners omitted from the file keep their "
                                         "existing marks. Examination scores are unchanged.")));
    ASSERT_TRUE(clickText(&window.window, QStringLiteral("Confirm import")));
    // 16 / 20 × 30 = 24. The test never presses "Save activity marks" after this import, yet the
    // transfer opens, so confirming the import also saves the scores.
    ASSERT_TRUE(eventuallyShows(page, QStringLiteral("Total 16 /20 → SBA 24 /30")));
    EXPECT_EQ(activityMark(page, ama), QStringLiteral("12.5"));

    ASSERT_TRUE(waitUntil([&] { return enabled(page, QStringLiteral("Transfer SBA /30")); }));
    ASSERT_TRUE(clickText(page, QStringLiteral("Transfer SBA /30")));
    ASSERT_TRUE(eventuallyShows(&window.window, QStringLiteral("Transfer SBA scores?")));
    ASSERT_TRUE(clickText(&window.window, QStringLiteral("Confirm")));
    ASSERT_TRUE(
        eventuallyShows(&window.window, QStringLiteral("SBA /30 scores transferred to Mark Entry. "
                                                       "Examination marks are unchanged.")));
    EXPECT_FALSE(showsText(page, QStringLiteral("Activity totals have not been transferred to "
                                                "Mark Entry. Complete and save every activity, "
                                                "then transfer before submitting results.")));
    // Read from the backend and not from the page, so this checks what was really stored: both
    // scaled scores, with Ama's examination mark still 56.
    const QMap<QString, QString> stored = school.hill.storedMarks(school.period);
    EXPECT_EQ(stored.value(school.cell(0, school.hill.classScoreId)), QStringLiteral("18.75"));
    EXPECT_EQ(stored.value(school.cell(1, school.hill.classScoreId)), QStringLiteral("24"));
    EXPECT_EQ(stored.value(school.cell(0, school.hill.examId)), QStringLiteral("56"));

    // Back in mark entry the period was read again.
    ASSERT_TRUE(clickText(page, QStringLiteral("Back")));
    // Both class scores and Ama's examination mark are filled; Kofi's examination mark is still
    // missing.
    ASSERT_TRUE(eventuallyShows(page, QStringLiteral("3/4 marks entered")));
    EXPECT_EQ(markCell(page, ama, classScoreTitle)->text(), QStringLiteral("18.75"));
    EXPECT_EQ(markCell(page, kofi, classScoreTitle)->text(), QStringLiteral("24"));
}

// Two pages show the same period, and both are loaded before either saves. The first save
// therefore makes the second page's copy out of date, and its own save must be refused without
// losing the typed 15. That unsaved mark then drives both ways of leaving the page.
TEST(SbaRegister, AStaleWindowIsRefusedKeepsItsMarksAndAsksBeforeLeavingThem) {
    const SbaClass school;
    AppWindow window;
    window.signInAs(school.hill.teacher);
    // Adds the activity through the service instead of the dialog, before the pages are made, so
    // both load a register that already holds it. Its maximum of 20 gives the "Mark /20" column
    // that the helpers look for.
    app::assessment::SbaRegisterService service(*school.hill.teacher.client);
    const QJsonObject values{{QStringLiteral("title"), QStringLiteral("Homework")},
                             {QStringLiteral("kind"), QStringLiteral("assignment")},
                             {QStringLiteral("max_score"), 20}};
    runTask(service.change(school.period, QStringLiteral("add"), values, 1));

    app::SbaActivityPage first(school.period, QStringLiteral("First window"));
    app::SbaActivityPage second(school.period, QStringLiteral("Second window"));
    // Waiting for both pages here is what makes the second one stale later; had it loaded after
    // the first save, it would already know the new state.
    for (app::SbaActivityPage* shown : {&first, &second}) {
        shown->resize(900, 700);
        shown->show();
        ASSERT_TRUE(waitUntil([&] { return markCell(shown, ama, QStringLiteral("Mark /20")); }));
    }

    typeActivityMark(&first, ama, QStringLiteral("10"));
    ASSERT_TRUE(clickText(&first, QStringLiteral("Save activity marks")));
    // The second save may start only after the first is confirmed, otherwise it would be open
    // which of the two gets refused.
    ASSERT_TRUE(eventuallyShows(&first, saved));

    typeActivityMark(&second, ama, QStringLiteral("15"));
    ASSERT_TRUE(clickText(&second, QStringLiteral("Save activity marks")));
    ASSERT_TRUE(eventuallyShows(&second, QStringLiteral("The register changed. Refresh it and try "
                                                        "again.")));
    // The refusal must neither clear the field nor replace 15 with the 10 saved by the other
    // window.
    EXPECT_EQ(activityMark(&second, ama), QStringLiteral("15"));
    EXPECT_TRUE(showsText(&second, QStringLiteral("Unsaved marks. Save this activity before "
                                                  "switching activities or transferring totals.")));
    // Refreshing would overwrite the typed mark, so it stays off as long as there are unsaved
    // marks.
    EXPECT_FALSE(enabled(&second, QStringLiteral("Refresh register")));

    // Going elsewhere in the app with the typed mark asks the same question.
    std::optional<bool> mayLeave;
    // The coroutine starts at once and returns here while the question is still open. It writes
    // its answer through the pointer later, so mayLeave has to stay in scope until it holds a
    // value.
    askToLeave(&second, &mayLeave);
    ASSERT_TRUE(eventuallyShows(&second, QStringLiteral("Discard unsaved activity marks?")));
    ASSERT_TRUE(clickText(&second, QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return mayLeave.has_value(); }));
    // Cancel must give a definite no, which is different from the empty optional of a question not
    // yet answered.
    EXPECT_FALSE(*mayLeave);
    EXPECT_EQ(activityMark(&second, ama), QStringLiteral("15"));

    // Leaving with the typed mark asks first; only "Confirm" lets the page go.
    QSignalSpy closed(&second, &app::SbaActivityPage::closed);
    ASSERT_TRUE(clickText(&second, QStringLiteral("Back")));
    ASSERT_TRUE(eventuallyShows(&second, QStringLiteral("Discard unsaved activity marks?")));
    EXPECT_TRUE(showsText(&second, QStringLiteral("These changes have not been saved.")));
    ASSERT_TRUE(clickText(&second, QStringLiteral("Cancel")));
    // The condition can never become true, so this simply runs for 100 ms and gives a wrongly sent
    // closed signal time to arrive before the count is checked.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(activityMark(&second, ama), QStringLiteral("15"));
    ASSERT_TRUE(clickText(&second, QStringLiteral("Back")));
    ASSERT_TRUE(eventuallyShows(&second, QStringLiteral("Discard unsaved activity marks?")));
    ASSERT_TRUE(clickText(&second, QStringLiteral("Confirm")));
    EXPECT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    // The first window did save 10 in the register, but activity marks reach mark entry only
    // through a transfer, so nothing is stored there.
    EXPECT_EQ(school.hill.storedMarks(school.period).size(), 0);
}

} // namespace
} // namespace velmora::test
