// The examination schedule page against the local backend, offscreen, clicking what a user sees:
// an administrator schedules, publishes, prints, edits and cancels a session; a teacher sees
// only the published sessions; a school without a published paper cannot schedule.
#include "app/widgets/snack_bar.h"
#include "app/widgets/time_field.h"
#include "platform/base/errors.h"
#include "platform/documents/document_presenter.h"
#include "platform/documents/pdf_document.h"
#include "platform/host/plugin_registry.h"
#include "tests/support/exam_school.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/layout_settles.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// The printing facility: writes what it is given to a file, or fails as a broken printer does.
class Printer : public documents::DocumentPresenter {
public:
    // The path is where a successful print leaves its PDF for the test to read back. With broken
    // set, print() throws before the file is opened, so a PDF from an earlier job stays as it was.
    explicit Printer(QString path, bool broken = false)
        : m_path(std::move(path))
        , m_broken(broken) {}

    // Raised before the broken check, so failed jobs count too.
    int jobs = 0;
    // Null until the first print, so an empty name tells something only once jobs has been raised.
    QString jobName;

    // There is no co_await inside, so the body runs from the count to the written file without a
    // break. A test that sees jobs == 1 from its event loop therefore finds the PDF complete: the
    // local QFile is flushed and closed as the coroutine ends.
    QCoro::Task<bool> print(documents::PdfDocument document, QString name, QWidget*) override {
        ++jobs;
        jobName = name;
        // Thrown inside a coroutine, the error is kept in the task and reaches the caller when it
        // awaits the result, as a real printing failure would.
        if (m_broken)
            throw PlainError(QStringLiteral("The printer stopped responding (timeout)."));
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
        file.write(document.toPdf());
        co_return true;
    }
    QCoro::Task<void> preview(documents::PdfDocument, QWidget*) override { co_return; }
    // Answers false, as nothing is written.
    QCoro::Task<bool> save(QByteArray, QString, QWidget*) override { co_return false; }

private:
    QString m_path;
    bool m_broken;
};

// Registers a printer for one scope.
class PrinterInUse {
public:
    // Takes ownership of the printer, which must therefore come from new. A test that wants to
    // read the printer's counters keeps its own pointer and uses it within this object's scope.
    explicit PrinterInUse(Printer* printer)
        : m_printer(printer) {
        platform::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(platform::plugin_names::printing), printer);
    }
    // The registry lets go of the printer before it is deleted, so no lookup in between can return
    // a dangling pointer.
    ~PrinterInUse() {
        platform::PluginRegistry::instance().unregisterPlugin(
            QString::fromLatin1(platform::plugin_names::printing));
        delete m_printer;
    }

private:
    Printer* m_printer;
};

// Gives an empty string while no snack bar is up, so that callers can poll before the first
// message appears.
QString snackMessage(QWidget* anywhere) {
    const app::SnackBar* bar = app::SnackBar::current(anywhere);
    return bar ? bar->message() : QString();
}

// GoogleTest builds this fixture anew for each test, so each one gets its own school and its own
// window. The school is declared first: it exists before the window opens and outlives it.
class ExamSchedulePageTest : public ::testing::Test {
protected:
    ExamSchool exams = ExamSchool::create(QStringLiteral("Ridge School"));
    AppWindow window{1280, 900};

    // Makes the school's year the current one before a page is opened. The sessions that the tests
    // insert themselves belong to this same year.
    void SetUp() override {
        TestBackend::get().sql(
            QStringLiteral("UPDATE public.academic_years SET is_current = true WHERE id = $1::uuid "
                           "RETURNING id"),
            {exams.yearId});
    }

    // Writes the paper straight to the database, past the application's own paper pages. The
    // status 'published' matters, since without such a paper the schedule dialog does not open.
    // The code MATH-B7 and the 70 marks are looked for again on the page and in the print. The
    // returned id is what an inserted session refers to.
    QString publishPaper() {
        const QJsonArray rows = TestBackend::get().sql(
            QStringLiteral(
                "INSERT INTO public.exam_papers (school_id, assessment_period_id, title, "
                "paper_code, duration_minutes, total_marks, status, created_by) VALUES "
                "($1::uuid, $2::uuid, 'Mathematics End of Term', 'MATH-B7', 90, 70, "
                "'published', $3::uuid) RETURNING id"),
            {exams.school.id, exams.basic7Period, exams.school.admin.userId});
        return rows.first().toObject().value(QStringLiteral("id")).toString();
    }

    // The whole window, where dialogs are searched for. The helpers below that use window.page()
    // look at the page alone, so text in a dialog is checked through root().
    QWidget* root() { return &window.window; }
    // The path that open() returns must be the one asked for. The wait for the title then makes
    // sure that the page is built before the test goes on.
    void openAs(const StaffAccount& account) {
        window.signInAs(account);
        ASSERT_EQ(window.open(QStringLiteral("/exam-schedule")), QStringLiteral("/exam-schedule"));
        ASSERT_TRUE(waitUntil(
            [&] { return showsText(window.page(), QStringLiteral("Examination Schedule")); }));
    }
    // Looks once, without waiting. A check that something is absent therefore belongs after a
    // waitFor() that proves the page has its new content; before that, it would pass on a page
    // still loading.
    bool shows(const QString& text) { return showsText(window.page(), text); }
    // Tries until the text can be clicked and stops at the first success, so the click lands once.
    bool click(const QString& text) {
        return waitUntil([&] { return clickText(window.page(), text); });
    }
    bool waitFor(const QString& text) {
        return waitUntil([&] { return showsText(window.page(), text); });
    }
    // Compares the whole message, and is satisfied at once by one still showing from an earlier
    // step. Two waits for the same text in a row need a different message in between.
    bool waitForMessage(const QString& message) {
        return waitUntil([&] { return snackMessage(window.page()) == message; });
    }
    // Sets the labelled time field of the dialog shown.
    void pickTime(const QString& label, QTime time) {
        // Each time field carries its label inside itself, so the right one is the first that
        // contains a widget with that text. The time is set on the field directly, not typed.
        QWidget* dialog = shownDialog(root());
        ASSERT_NE(dialog, nullptr);
        for (app::TimeField* field : dialog->findChildren<app::TimeField*>()) {
            if (findWidgetsByText(field, label).isEmpty())
                continue;
            field->setTime(time);
            return;
        }
        FAIL() << "no time field " << label.toStdString();
    }
    // Asks the database, not the page, so a session stored twice is noticed even if the page shows
    // one. Sessions of every status count, cancelled ones too.
    int sessionCount() {
        return TestBackend::get()
            .sql(QStringLiteral("SELECT count(*)::int AS n FROM public.exam_sessions WHERE "
                                "school_id = $1::uuid"),
                 {exams.school.id})
            .first()
            .toObject()
            .value(QStringLiteral("n"))
            .toInt();
    }
};

// One session is carried through its whole life: draft, published, edited, cancelled. Each step
// starts from the state the one before it left, so the steps cannot be reordered.
TEST_F(ExamSchedulePageTest, AdministratorSchedulesPublishesPrintsEditsAndCancels) {
    publishPaper();
    // Enough invigilators to choose from that the dialog's form scrolls on a short window.
    for (const char* name : {"Yaw Boakye", "Efua Sarpong", "Kojo Antwi", "Akua Frimpong",
                             "Kwesi Appiah", "Adwoa Nyarko", "Fiifi Quaye", "Abena Darko",
                             "Kofi Badu", "Esi Mensah", "Nana Agyei", "Afia Owusu"})
        exams.school.addStaff(QStringLiteral("teacher"), QString::fromUtf8(name));
    openAs(exams.school.admin);
    ASSERT_TRUE(waitFor(QStringLiteral("No examination sessions scheduled yet.")));
    EXPECT_TRUE(shows(QStringLiteral("Plan, review and publish examination sessions.")));
    // The empty schedule's heading is drawn whole, wide and narrow.
    for (const int width : {1280, 420}) {
        window.resize(width, 900);
        // Looked up afresh for each width, so nothing rests on the label of the previous layout
        // still existing.
        QLabel* heading = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            heading = qobject_cast<QLabel*>(findWidgetByText(
                window.page(), QStringLiteral("No examination sessions scheduled yet.")));
            return heading != nullptr;
        })) << width;
        // Measures the room the text needs when wrapped at the label's present width. If a narrow
        // window breaks it into two lines while the label is one line high, the needed height
        // exceeds the label's and the check fails.
        const QRect needed = heading->fontMetrics().boundingRect(
            heading->contentsRect(), int(heading->alignment()) | Qt::TextWordWrap, heading->text());
        EXPECT_LE(needed.height(), heading->contentsRect().height()) << width;
        EXPECT_LE(needed.width(), heading->contentsRect().width()) << width;
    }
    window.resize(1280, 900);
    // The button must be found before its state is read, because the next line uses the pointer
    // without a check. With no sessions there is nothing to print, so it is disabled.
    ASSERT_TRUE(waitUntil(
        [&] { return buttonShowing(window.page(), QStringLiteral("Print schedule")) != nullptr; }));
    EXPECT_FALSE(buttonShowing(window.page(), QStringLiteral("Print schedule"))->isEnabled());

    ASSERT_TRUE(click(QStringLiteral("Schedule exam")));
    ASSERT_TRUE(
        waitUntil([&] { return showsText(root(), QStringLiteral("Schedule examination")); }));
    EXPECT_TRUE(
        showsText(root(), QStringLiteral("Mathematics End of Term • Basic 7 • Mathematics")));
    // The venue is checked before the times; both refusals keep the dialog open. On a short
    // window scrolled down to the invigilators, the refusal is brought into view with its field,
    // which takes the keyboard.
    pickTime(QStringLiteral("End time"), QTime(8, 0));
    window.resize(1280, 560);
    QScrollArea* form = shownDialog(root())->findChild<QScrollArea*>();
    ASSERT_NE(form, nullptr);
    // Without a scroll range the form would show everything at once, and the checks that a field
    // is brought into view would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return form->verticalScrollBar()->maximum() > 0; }));
    ASSERT_TRUE(layoutSettles(&window.window)); // the dialog settles at the window's new height
    form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
    // A widget scrolled out of sight still reports isVisible(), so its rectangle is compared with
    // the viewport's. It must fit entirely: in a viewport 400 pixels high, a label 30 high at y =
    // 380 reaches past the edge and does not count.
    const auto inView = [&](const QString& text) {
        QWidget* shown = findWidgetByText(form, text);
        if (!shown || !shown->isVisible())
            return false;
        const QRect place(shown->mapTo(form->viewport(), QPoint(0, 0)), shown->size());
        return form->viewport()->rect().contains(place);
    };
    // The field has to be out of sight first, or the scrolling that the refusal should cause could
    // not be told from doing nothing.
    ASSERT_FALSE(inView(QStringLiteral("Venue / room")));
    ASSERT_TRUE(press(root(), QStringLiteral("Save schedule")));
    EXPECT_TRUE(waitUntil([&] { return inView(QStringLiteral("Venue is required.")); }));
    // Asked of the window, focusWidget() names the child that holds or would get the keyboard, so
    // the check does not depend on the window being active.
    EXPECT_EQ(root()->focusWidget(), fieldLabelled(root(), QStringLiteral("Venue / room")));
    // The spaces around the name are deliberate: the edit dialog further down must give back
    // exactly "Main Hall".
    typeInto(root(), QStringLiteral("Venue / room"), QStringLiteral("  Main Hall "));
    // Scrolled down again, so that the second refusal also has to bring its own field into view.
    form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
    ASSERT_TRUE(press(root(), QStringLiteral("Save schedule")));
    EXPECT_TRUE(
        waitUntil([&] { return inView(QStringLiteral("End time must be after start time.")); }));
    EXPECT_FALSE(showsText(root(), QStringLiteral("Venue is required.")));
    window.resize(1280, 900);
    // The start time is left at the dialog's default. As 08:00 was refused and 09:30 is accepted,
    // that default lies at 08:00 or later and before 09:30.
    pickTime(QStringLiteral("End time"), QTime(9, 30));
    // click() works on a box that is scrolled out of view. If the name were missing from the list,
    // the checks on the saved session below would fail.
    for (QCheckBox* box : shownDialog(root())->findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Ama Mensah"))
            box->click();
    }
    ASSERT_TRUE(press(root(), QStringLiteral("Save schedule")));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Examination schedule saved.")));
    ASSERT_TRUE(waitFor(QStringLiteral("Mathematics End of Term")));
    EXPECT_EQ(sessionCount(), 1);
    for (const QString& text :
         {QStringLiteral("Basic 7 • Mathematics • MATH-B7"), QStringLiteral("DRAFT"),
          QStringLiteral("Main Hall"), QStringLiteral("70 marks"), QStringLiteral("Ama Mensah")})
        EXPECT_TRUE(shows(text)) << text.toStdString();
    // "Not assigned" is what a session without invigilators shows, as the teacher's test has it,
    // so its absence confirms that the ticked one was stored.
    EXPECT_FALSE(shows(QStringLiteral("Not assigned")));
    EXPECT_FALSE(shows(QStringLiteral("Reopen")));

    ASSERT_TRUE(click(QStringLiteral("Publish")));
    // The wording differs from the "saved" message before it, so this wait cannot be met by the
    // old one.
    ASSERT_TRUE(waitForMessage(QStringLiteral("Examination schedule updated.")));
    ASSERT_TRUE(waitFor(QStringLiteral("PUBLISHED")));
    EXPECT_TRUE(shows(QStringLiteral("Reopen")));
    EXPECT_EQ(buttonShowing(window.page(), QStringLiteral("Publish")), nullptr);

    // The timetable goes to the printer as A4 without a job name of its own.
    QTemporaryDir folder;
    // The folder is declared outside both printing blocks and so outlives the printers; the PDF
    // can still be read after the first is deleted.
    const QString pdf = folder.filePath(QStringLiteral("schedule.pdf"));
    {
        // This pointer is for reading the counters. The next line hands ownership to inUse, so it
        // is not to be used after the block.
        auto* printer = new Printer(pdf);
        const PrinterInUse inUse(printer);
        ASSERT_TRUE(click(QStringLiteral("Print schedule")));
        ASSERT_TRUE(waitUntil([&] { return printer->jobs == 1; }));
        EXPECT_TRUE(printer->jobName.isEmpty());
    }
    // A4 in PDF points, 72 to the inch: 210 mm / 25.4 × 72 is about 595, and 297 mm gives about
    // 842.
    EXPECT_EQ(pdfPageSize(pdf), QSize(595, 842));
    // Runs of spaces and line breaks become single spaces, so a name such as "Main Hall" is found
    // even where the page breaks it over two lines.
    const QString text = pdfText(pdf).simplified();
    for (const char* expected : {"EXAMINATION SCHEDULE", "Main Hall", "MATH-B7", "Ama Mensah"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << text.toStdString();

    // A printer that fails is told, not passed over in silence.
    {
        const PrinterInUse inUse(new Printer(pdf, true));
        ASSERT_TRUE(click(QStringLiteral("Print schedule")));
        // The page has to turn the exception into a message for the user; the printer's own
        // wording is not what is expected here.
        ASSERT_TRUE(
            waitForMessage(QStringLiteral("The request took too long — Please try again.")));
    }

    // Editing starts from the session: its venue and invigilators come back unless changed.
    ASSERT_TRUE(click(QStringLiteral("Edit")));
    ASSERT_TRUE(
        waitUntil([&] { return showsText(root(), QStringLiteral("Edit examination schedule")); }));
    EXPECT_EQ(fieldLabelled(root(), QStringLiteral("Venue / room"))->text(),
              QStringLiteral("Main Hall"));
    QCheckBox* ama = nullptr;
    for (QCheckBox* box : shownDialog(root())->findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Ama Mensah"))
            ama = box;
    }
    ASSERT_NE(ama, nullptr);
    EXPECT_TRUE(ama->isChecked());
    // The venue alone is changed. The invigilator checked for after saving must therefore come
    // from what the dialog loaded.
    typeInto(root(), QStringLiteral("Venue / room"), QStringLiteral("Library"));
    ASSERT_TRUE(press(root(), QStringLiteral("Save schedule")));
    // The printer's failure was the last message waited for, so this is a new "saved" and not the
    // one from the first save.
    ASSERT_TRUE(waitForMessage(QStringLiteral("Examination schedule saved.")));
    ASSERT_TRUE(waitFor(QStringLiteral("Library")));
    EXPECT_TRUE(shows(QStringLiteral("Ama Mensah")));

    // This is the session's action on the page; the dialog has a "Cancel" of its own, but it is
    // closed by now.
    ASSERT_TRUE(click(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitFor(QStringLiteral("CANCELLED")));
    // Unlike a published session, a cancelled one cannot be reopened, nor cancelled a second time,
    // but it can still be edited.
    EXPECT_FALSE(shows(QStringLiteral("Reopen")));
    EXPECT_FALSE(buttonShowing(window.page(), QStringLiteral("Cancel")));
    EXPECT_TRUE(buttonShowing(window.page(), QStringLiteral("Edit")));
}

TEST_F(ExamSchedulePageTest, TeachersSeePublishedSessionsOnlyAndNoActions) {
    const QString paper = publishPaper();
    // The three sessions share paper, date and hours and differ in venue and status, so a venue's
    // name on the page tells which status got through. No invigilator is added, hence "Not
    // assigned" below.
    auto add = [&](const QString& venue, const QString& status) {
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.exam_sessions (school_id, academic_year_id, "
                           "exam_paper_id, exam_date, start_time, end_time, venue, status, "
                           "created_by) VALUES ($1::uuid, $2::uuid, $3::uuid, '2026-12-01', "
                           "'08:00', '10:00', $4, $5, $6::uuid) RETURNING id"),
            {exams.school.id, exams.yearId, paper, venue, status, exams.school.admin.userId});
    };
    add(QStringLiteral("Published Hall"), QStringLiteral("published"));
    add(QStringLiteral("Draft Hall"), QStringLiteral("draft"));
    add(QStringLiteral("Cancelled Hall"), QStringLiteral("cancelled"));

    openAs(exams.teacher);
    // Once the published session is there the list has loaded, which gives the absence checks
    // below their meaning.
    ASSERT_TRUE(waitFor(QStringLiteral("Published Hall")));
    EXPECT_TRUE(
        shows(QStringLiteral("Your published examination sessions and invigilation duties.")));
    EXPECT_TRUE(shows(QStringLiteral("Not assigned")));
    for (const QString& hidden : {QStringLiteral("Draft Hall"), QStringLiteral("Cancelled Hall"),
                                  QStringLiteral("Schedule exam"), QStringLiteral("Print schedule"),
                                  QStringLiteral("Edit"), QStringLiteral("Cancel")})
        EXPECT_FALSE(shows(hidden)) << hidden.toStdString();
}

// Every width keeps the schedule inside the page: on a phone the actions stand under the title
// and the year above the counts; wider windows keep them beside.
TEST_F(ExamSchedulePageTest, TheScheduleStaysInsideThePageAtEveryWidth) {
    // publishPaper() runs while the arguments are being built, so the paper exists before the
    // session that refers to it is inserted.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.exam_sessions (school_id, academic_year_id, "
                       "exam_paper_id, exam_date, start_time, end_time, venue, status, "
                       "created_by) VALUES ($1::uuid, $2::uuid, $3::uuid, '2026-12-01', '08:00', "
                       "'10:00', 'Examination Hall A', 'published', $4::uuid) RETURNING id"),
        {exams.school.id, exams.yearId, publishPaper(), exams.school.admin.userId});
    openAs(exams.school.admin);
    ASSERT_TRUE(waitFor(QStringLiteral("Examination Hall A")));

    const struct {
        int width;
        bool stacked;
    } widths[] = {{1280, false}, {800, false}, {420, true}};
    for (const auto& [width, stacked] : widths) {
        window.resize(width, 900);
        // From wider to narrower, as a user drags the window: a wide window is kept at least as
        // wide as the side bar and the page need.
        ASSERT_EQ(window.window.width(), width);
        QWidget* page = window.page();
        ASSERT_TRUE(drawsSoon(page, QStringLiteral("Examination Hall A"))) << width;
        // Compared with an empty list rather than tested for emptiness, so a failure prints what
        // was cut off.
        EXPECT_EQ(cutAtRightEdge(page), QStringList()) << width;
        // Positions are taken in the page's coordinates, so widgets with different parents can be
        // compared.
        const auto top = [&](const QString& text) {
            QWidget* shown = findWidgetByText(page, text);
            return shown ? shown->mapTo(page, QPoint()).y() : -1;
        };
        const auto bottom = [&](const QString& text) {
            QWidget* shown = findWidgetByText(page, text);
            return shown ? shown->mapTo(page, QPoint(0, shown->height())).y() : -1;
        };
        // Stacked means that the button starts at or below the end of the subtitle. If the
        // subtitle ends at y = 90, a button at 40 stands beside it and one at 100 stands under it.
        EXPECT_EQ(top(QStringLiteral("Schedule exam")) >=
                      bottom(QStringLiteral("Plan, review and publish examination sessions.")),
                  stacked)
            << width;
        // The 20 pixels keep a small offset between neighbours from counting as stacked. With the
        // year's label ending at y = 150, counts starting at 160 are still beside it, and counts
        // at 220 are below.
        EXPECT_EQ(top(QStringLiteral("Sessions")) >= bottom(QStringLiteral("Academic year")) + 20,
                  stacked)
            << width;
    }
}

// publishPaper() is left out on purpose. The dialog's absence is checked after the message, when
// the page has dealt with the click.
TEST_F(ExamSchedulePageTest, NothingToScheduleWithoutAPublishedPaper) {
    openAs(exams.school.admin);
    ASSERT_TRUE(waitFor(QStringLiteral("No examination sessions scheduled yet.")));
    ASSERT_TRUE(click(QStringLiteral("Schedule exam")));
    ASSERT_TRUE(
        waitForMessage(QStringLiteral("Publish an examination paper first, then schedule it.")));
    EXPECT_FALSE(showsText(root(), QStringLiteral("Schedule examination")));
}

// While the schedule is being saved, nothing closes the dialog or saves it again: Escape,
// "Cancel" and a second "Save schedule" change nothing. Then the page reloads and says so.
TEST_F(ExamSchedulePageTest, ASavingScheduleStaysOpenUntilTheSaveEnds) {
    publishPaper();
    // Declared before the window that connects through it, so it is still there when that window
    // is destroyed.
    ForwardingProxy network;
    AppWindow slow(1280, 900, network.url());
    slow.signInAs(exams.school.admin);
    ASSERT_EQ(slow.open(QStringLiteral("/exam-schedule")), QStringLiteral("/exam-schedule"));
    // Hides the fixture's window, which stays unused here. Helpers such as root() and waitFor()
    // would look at that other window, so this test calls the free functions; sessionCount() still
    // serves, as it asks the database.
    QWidget* window = &slow.window;
    ASSERT_TRUE(waitUntil([&] {
        return showsText(slow.page(), QStringLiteral("No examination sessions scheduled yet."));
    }));
    ASSERT_TRUE(waitUntil([&] { return clickText(slow.page(), QStringLiteral("Schedule exam")); }));
    ASSERT_TRUE(
        waitUntil([&] { return showsText(window, QStringLiteral("Schedule examination")); }));
    typeInto(window, QStringLiteral("Venue / room"), QStringLiteral("Main Hall"));
    // Counts the save requests that reached the proxy, whether or not they have been answered yet.
    const auto creates = [&] {
        int sent = 0;
        for (const RecordedRequest& request : network.requests())
            sent += request.target.startsWith("/rest/v1/rpc/create_exam_session") ? 1 : 0;
        return sent;
    };
    // Set after the page and dialog have loaded and before the save is pressed. Holding back the
    // answer for 1500 ms leaves time for the attempts below while the save is still under way.
    network.delayAnswers(
        [](const RecordedRequest& request) {
            return request.target.startsWith("/rest/v1/rpc/create_exam_session");
        },
        1500);
    QWidget* dialog = shownDialog(window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(press(window, QStringLiteral("Save schedule")));
    // Proves that the save has begun. An Escape sent earlier might simply close an idle dialog.
    ASSERT_TRUE(waitUntil([&] { return creates() == 1; }));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Whether the click finds anything to act on is left unchecked; what counts is that the dialog
    // stays.
    clickText(dialog, QStringLiteral("Cancel"));
    buttonShowing(dialog, QStringLiteral("Save schedule"))->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(showsText(window, QStringLiteral("Schedule examination")));

    EXPECT_EQ(snackBarSaying(slow.page(), QStringLiteral("Examination schedule saved.")),
              QStringLiteral("Examination schedule saved."));
    EXPECT_FALSE(showsText(window, QStringLiteral("Schedule examination")));
    EXPECT_TRUE(waitUntil([&] { return showsText(slow.page(), QStringLiteral("Main Hall")); }));
    // Checked last, after the page has reloaded, so that a second save started by the extra click
    // would have had time to show, both as a request and as a row.
    EXPECT_EQ(creates(), 1);
    EXPECT_EQ(sessionCount(), 1);
}

} // namespace
} // namespace velmora::test
