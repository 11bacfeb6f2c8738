// The report card page against the local backend, offscreen, clicking what a user sees: an
// administrator opens a learner's card, edits its details, publishes and withdraws it after the
// results were reopened, prints it and prepares a class's cards in groups of 100; a slow reply for
// the learner chosen before never replaces the one chosen since; teachers cannot publish.
#include "app/core/reports/report_service.h"
#include "app/widgets/snack_bar.h"
#include "platform/backend/backend_client.h"
#include "platform/documents/document_presenter.h"
#include "platform/host/plugin_registry.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_printers.h"
#include "tests/support/results_school.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Drives the report card page as a user would and checks each result outside the page as well: in
// the stored row, in the PDF written, or in the requests sent. Each test prepares its school in
// the backend before the window signs in, since the page shows what it read on opening and needs a
// refresh to see later changes. Where printing matters, a presenter that writes files is
// registered under the printing plugin's name for the length of the test. Where timing or request
// counts matter, the window talks through a proxy that can delay, lose and record traffic, while
// the test's own SQL goes straight to the backend.
const QString reportCard = QStringLiteral("/report-card");

// The printing facility of a user who prints to a PDF file (on US Letter, to show that the card
// keeps its own A4 page) and saves shared documents into one folder.
class KeepDocuments : public documents::DocumentPresenter {
public:
    // The folder must exist already and outlive this object, which neither creates nor removes it.
    explicit KeepDocuments(QString folder)
        : m_folder(std::move(folder)) {}

    // These four are what the tests look at: the names the page passed and how often it printed or
    // saved. The counters are raised last, so a test that sees one change can read the file.
    QString jobName;
    QString savedName;
    int printed = 0;
    int saved = 0;

    // The names are fixed, so a second print or save in the same test replaces the first file.
    QString printedPath() const { return m_folder + QStringLiteral("/printed.pdf"); }
    QString savedPath() const { return m_folder + QStringLiteral("/saved.pdf"); }

    // Neither this nor preview leaves a trace, so a page that used them would leave both counters
    // at 0 and the test waiting on a counter would fail.
    QCoro::Task<bool> print(documents::PdfDocument, QString, QWidget*) override { co_return false; }
    QCoro::Task<void> preview(documents::PdfDocument, QWidget*) override { co_return; }
    // Nothing in here suspends, so the file has gone out of scope and been flushed before control
    // returns to the event loop in which the test waits for the counter.
    QCoro::Task<bool> save(QByteArray bytes, QString name, QWidget*) override {
        QFile file(savedPath());
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        savedName = name;
        ++saved;
        co_return true;
    }
    QCoro::Task<bool> printPages(QString name, QString, PagePainter paint, QWidget*) override {
        {
            // The inner block destroys the writer, which completes the PDF, before the job is
            // counted; a test could otherwise open an unfinished file.
            QPdfWriter printer(printedPath());
            printer.setPageSize(QPageSize(QPageSize::Letter));
            paint(printer);
        }
        jobName = name;
        ++printed;
        co_return true;
    }

private:
    QString m_folder;
};

// Puts the printing facility in place for one test.
class PrintingFacility {
public:
    // The registry is handed a plain pointer to an object on the test's stack. Declare this after
    // the presenter, so that it is destroyed first and the registration ends while the presenter
    // still exists.
    explicit PrintingFacility(KeepDocuments* presenter) {
        platform::PluginRegistry::instance().registerPlugin(
            QString::fromLatin1(platform::plugin_names::printing), presenter);
    }
    ~PrintingFacility() {
        platform::PluginRegistry::instance().unregisterPlugin(
            QString::fromLatin1(platform::plugin_names::printing));
    }
};

// Goes through the administrator's own client instead of SQL, so the backend function decides as
// it would for a real user. runTask finishes the call before the next step starts.
void approve(const ResultsSchool& made, const QString& period) {
    const QJsonObject args{{QStringLiteral("p_period_id"), period}};
    runTask(made.school.admin.client->rpc(QStringLiteral("approve_assessment_period"), args));
}

// Takes an approval back from outside the page, which therefore shows the old state until it is
// refreshed.
void reopen(const ResultsSchool& made, const QString& period) {
    const QJsonObject args{{QStringLiteral("p_period_id"), period}};
    runTask(made.school.admin.client->rpc(QStringLiteral("reopen_assessment_period"), args));
}

// Marks of every learner in both subjects, calculated and approved as the results page does.
void approveEverything(const ResultsSchool& made) {
    // The order matters: marks first, then the calculation that turns them into results, then the
    // approval of those results.
    for (int learner = 0; learner < made.learners.size(); ++learner) {
        made.mark(made.mathematicsPeriod, learner, 24, 50);
        made.mark(made.sciencePeriod, learner, 23.74, 45);
    }
    for (const QString& period : {made.mathematicsPeriod, made.sciencePeriod}) {
        made.calculate(period);
        approve(made, period);
    }
}

// Gives an empty object when the learner has no row. Its missing "published" is then undefined and
// unequal to false, so a check for false also proves that the row exists. The query names no term,
// which suits a learner with a single report.
QJsonObject storedReport(const QString& learner) {
    const QJsonArray rows = TestBackend::get().sql(
        QStringLiteral("SELECT conduct, attitude, headteacher_remarks, published_at IS NOT NULL "
                       "AS published FROM public.learner_reports WHERE student_id = $1::uuid"),
        {learner});
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

// Matches the accessible name and passes over hidden editors, so a field that is not on screen
// counts as missing; returns null when none fits.
QPlainTextEdit* notesLabelled(QWidget* root, const QString& label) {
    for (QPlainTextEdit* notes : root->findChildren<QPlainTextEdit*>()) {
        if (notes->accessibleName() == label && notes->isVisible())
            return notes;
    }
    return nullptr;
}

// False for a missing button as well as for a disabled one. To prove that a button is there but
// disabled, wait for buttonShowing first, as is done below for Publish.
bool enabled(QWidget* root, const QString& text) {
    QPushButton* button = buttonShowing(root, text);
    return button && button->isEnabled();
}

TEST(ReportCardPage, AnAdministratorEditsPublishesWithdrawsAndPrintsACard) {
    const ResultsSchool made =
        ResultsSchool::create(QStringLiteral("Report Card School"),
                              {QStringLiteral("Ama Mensah"), QStringLiteral("Yaw Darko")});
    // Both subjects are approved before the page opens, so its first reading already finds the
    // card ready to publish.
    approveEverything(made);
    // Folder, presenter and registration are made in this order because each uses the one before;
    // they are destroyed in reverse.
    QTemporaryDir folder;
    KeepDocuments printer(folder.path());
    const PrintingFacility facility(&printer);
    AppWindow window(1280, 900);
    window.signInAs(made.school.admin);
    // open returns the route reached, so equality means that the user was not sent elsewhere; the
    // teacher's attempt at the end expects the opposite.
    ASSERT_EQ(window.open(reportCard), reportCard);
    QWidget* page = window.page();

    // The only term and the first learner by name open at once.
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Ama Mensah")));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("All 2 subject results are approved. This report is "
                                               "ready for publication.")));
    EXPECT_EQ(visibleText(dropDownLabelled(page, QStringLiteral("Academic term"))),
              QStringLiteral("2026/2027 · Term 1"));
    EXPECT_EQ(visibleText(dropDownLabelled(page, QStringLiteral("Learner"))),
              QStringLiteral("Ama Mensah · Basic 7"));
    EXPECT_TRUE(showsText(page, QStringLiteral("Class Basic 7  ·  2026/2027  ·  Term 1")));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("Draft")));
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("2 / 2 approved")));
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("Mathematics")));

    // Details: typed, trimmed and saved for this learner; blank fields are sent as empty text.
    typeInto(page, QStringLiteral("Conduct"), QStringLiteral("  Polite  "));
    QPlainTextEdit* headteacher = notesLabelled(page, QStringLiteral("Headteacher's Remarks"));
    ASSERT_NE(headteacher, nullptr);
    headteacher->setPlainText(QStringLiteral("Well done, Ama."));
    ASSERT_TRUE(press(page, QStringLiteral("Save report details")));
    EXPECT_EQ(snackBarSaying(page, QStringLiteral("Report details saved.")),
              QStringLiteral("Report details saved."));
    QJsonObject stored = storedReport(made.learners.at(0));
    EXPECT_EQ(stored.value("conduct"), QJsonValue("Polite"));
    EXPECT_EQ(stored.value("attitude"), QJsonValue(""));
    EXPECT_EQ(stored.value("headteacher_remarks"), QJsonValue("Well done, Ama."));
    // Saving the details must not publish the card as a side effect.
    EXPECT_EQ(stored.value("published"), QJsonValue(false));
    // The card is drawn anew after the save; its fields are back once Qt shows them.
    EXPECT_TRUE(waitUntil([&] {
        const QLineEdit* conduct = fieldLabelled(page, QStringLiteral("Conduct"));
        return conduct && conduct->text() == QStringLiteral("Polite");
    }));

    // Publishing turns the chip and the button.
    ASSERT_TRUE(press(page, QStringLiteral("Publish")));
    EXPECT_EQ(snackBarSaying(page, QStringLiteral("Report card published.")),
              QStringLiteral("Report card published."));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("Published")));
    // The label alone is not enough: the button must also be enabled again before it can be
    // pressed later.
    ASSERT_TRUE(waitUntil([&] { return enabled(page, QStringLiteral("Unpublish")); }));
    EXPECT_EQ(storedReport(made.learners.at(0)).value("published"), QJsonValue(true));

    // The mathematics results are reopened: the card is no longer ready, but it can still be
    // withdrawn from the parents.
    reopen(made, made.mathematicsPeriod);
    ASSERT_TRUE(press(page, QStringLiteral("Refresh report")));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("1 of 2 subject results are approved. Approve every "
                                               "required result before final publication.")));
    EXPECT_FALSE(enabled(page, QStringLiteral("Print / PDF")));
    ASSERT_TRUE(waitUntil([&] { return enabled(page, QStringLiteral("Unpublish")); }));
    ASSERT_TRUE(press(page, QStringLiteral("Unpublish")));
    EXPECT_EQ(snackBarSaying(page, QStringLiteral("Report card unpublished.")),
              QStringLiteral("Report card unpublished."));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("Draft")));
    ASSERT_TRUE(waitUntil([&] { return buttonShowing(page, QStringLiteral("Publish")); }));
    EXPECT_FALSE(enabled(page, QStringLiteral("Publish")));
    // Withdrawing clears the publication and leaves the details typed earlier in place.
    stored = storedReport(made.learners.at(0));
    EXPECT_EQ(stored.value("published"), QJsonValue(false));
    EXPECT_EQ(stored.value("conduct"), QJsonValue("Polite"));

    // Approved again, the card prints on its own A4 page with the saved details.
    approve(made, made.mathematicsPeriod);
    ASSERT_TRUE(press(page, QStringLiteral("Refresh report")));
    ASSERT_TRUE(waitUntil([&] { return enabled(page, QStringLiteral("Print / PDF")); }));
    ASSERT_TRUE(press(page, QStringLiteral("Print / PDF")));
    ASSERT_TRUE(waitUntil([&] { return printer.printed == 1; }));
    EXPECT_EQ(printer.jobName, QStringLiteral("Velmora Report Card"));
    const QString text = pdfText(printer.printedPath());
    EXPECT_TRUE(text.contains(QStringLiteral("Ama Mensah"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Polite"))) << text.toStdString();
    // The printed card sets subject names in capitals, while the page shows "Mathematics", so this
    // text comes from the print layout.
    EXPECT_TRUE(text.contains(QStringLiteral("MATHEMATICS"))) << text.toStdString();
    EXPECT_EQ(pdfPageCount(printer.printedPath()), 1);
    // A4 is 595 by 842 points and Letter 612 by 792, so this size shows that painting replaced the
    // page size set by the presenter.
    EXPECT_EQ(pdfPageSize(printer.printedPath()), QSize(595, 842));

    // A teacher is sent elsewhere, and the backend refuses the teacher's publishing too.
    AppWindow teacherWindow(1280, 900);
    teacherWindow.signInAs(made.teacher);
    EXPECT_NE(teacherWindow.open(reportCard), reportCard);
    // Calls the service with the teacher's client, past the page and its route. Both subjects are
    // approved at this point, so incomplete results cannot be the reason for the refusal.
    app::reports::ReportService teacher(*made.teacher.client);
    EXPECT_FALSE(failureOf(teacher.publish(made.learners.at(0), made.term)).isEmpty());
    EXPECT_EQ(storedReport(made.learners.at(0)).value("published"), QJsonValue(false));
}

TEST(ReportCardPage, ASlowReportOfTheLearnerChosenBeforeIsDropped) {
    const ResultsSchool made =
        ResultsSchool::create(QStringLiteral("Slow Report School"),
                              {QStringLiteral("Ama Mensah"), QStringLiteral("Yaw Darko")});
    const QString ama = made.learners.at(0);
    const QString yaw = made.learners.at(1);
    // Each learner gets a different conduct, so the text of that one field tells whose card is on
    // screen.
    for (const auto& [learner, conduct] :
         {std::pair{ama, QStringLiteral("Restless")}, std::pair{yaw, QStringLiteral("Calm")}})
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.learner_reports (school_id, student_id, term_id, "
                           "conduct) VALUES ($1::uuid, $2::uuid, $3::uuid, $4) RETURNING id"),
            {made.school.id, learner, made.term, conduct});
    // Made before the window, so that it outlives every request the window sends through it.
    ForwardingProxy network;
    AppWindow window(1280, 900, network.url());
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(reportCard), reportCard);
    QWidget* page = window.page();
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Ama Mensah")));
    // Empty while the fields are hidden behind the report's loader.
    const auto conduct = [&] {
        const QLineEdit* field = fieldLabelled(page, QStringLiteral("Conduct"));
        return field ? field->text() : QString();
    };
    EXPECT_EQ(conduct(), QStringLiteral("Restless"));

    // The rows of Ama's card come late.
    const QByteArray cardRows = "/rest/v1/rpc/velmora_report_card_reads";
    const QByteArray amaId = ama.toUtf8();
    bool lateAnswerSent = false;
    // Set only after the first card has loaded, which therefore arrives undelayed. The path and
    // Ama's id must both match, so Yaw's card is not held up. The flag stays true once a match was
    // seen, even though later requests do not match.
    network.delayAnswers(
        [&](const RecordedRequest& request) {
            const bool late = request.target.startsWith(cardRows) && request.body.contains(amaId);
            lateAnswerSent = lateAnswerSent || late;
            return late;
        },
        1500);
    // Ama's card is already open, so the page moves to Yaw first; choosing Ama afterwards then
    // starts a new reading of her card, the one that is delayed.
    ASSERT_TRUE(
        chooseOption(page, QStringLiteral("Learner"), QStringLiteral("Yaw Darko · Basic 7")));
    ASSERT_TRUE(waitUntil([&] { return conduct() == QStringLiteral("Calm"); }));
    ASSERT_TRUE(
        chooseOption(page, QStringLiteral("Learner"), QStringLiteral("Ama Mensah · Basic 7")));
    // Without this wait Yaw could be chosen before Ama's reading had begun, and there would be no
    // late answer to drop.
    ASSERT_TRUE(waitUntil([&] { return lateAnswerSent; }));
    ASSERT_TRUE(
        chooseOption(page, QStringLiteral("Learner"), QStringLiteral("Yaw Darko · Basic 7")));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Yaw Darko")));

    // Ama's build ends after its late answer, once every request has been answered.
    ASSERT_TRUE(waitUntil([&] { return network.unanswered() == 0; }, std::chrono::seconds(20)));
    // That something does not happen cannot be waited for, so the page gets a fixed time to show
    // Ama's card wrongly before the checks.
    QTest::qWait(800);
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("Yaw Darko")));
    EXPECT_FALSE(findWidgetByText(page, QStringLiteral("Ama Mensah")));
    EXPECT_EQ(conduct(), QStringLiteral("Calm"));

    // Saving writes what is shown onto the learner shown.
    ASSERT_TRUE(press(page, QStringLiteral("Save report details")));
    EXPECT_EQ(snackBarSaying(page, QStringLiteral("Report details saved.")),
              QStringLiteral("Report details saved."));
    EXPECT_EQ(storedReport(yaw).value("conduct"), QJsonValue("Calm"));
    // Ama's row keeps its own conduct, so the save did not go to the learner whose answer came
    // late.
    EXPECT_EQ(storedReport(ama).value("conduct"), QJsonValue("Restless"));

    // A save that fails is told in the theme's error colour; a success was not.
    EXPECT_EQ(app::SnackBar::current(page)->look(), app::SnackBar::Look::Plain);
    // Only the POST that stores the details loses its answer; other requests still get theirs, so
    // the error shown belongs to the save.
    network.loseAnswers([](const RecordedRequest& request) {
        return request.method == "POST" && request.target.startsWith("/rest/v1/learner_reports");
    });
    ASSERT_TRUE(press(page, QStringLiteral("Save report details")));
    const QString connectionProblem =
        "Connection problem — Please check your internet connection and try again.";
    EXPECT_EQ(snackBarSaying(page, connectionProblem), connectionProblem);
    EXPECT_EQ(app::SnackBar::current(page)->look(), app::SnackBar::Look::Error);
}

// The learner-id lists of the class batch calls the page made.
QList<int> batchSizes(const ForwardingProxy& network) {
    QList<int> sizes;
    for (const RecordedRequest& request : network.requests()) {
        if (!request.target.startsWith("/rest/v1/rpc/velmora_report_batch"))
            continue;
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        sizes.append(static_cast<int>(body.value("p_students").toArray().size()));
    }
    return sizes;
}

TEST(ReportCardPage, AClassOf120IsPreparedInTwoGroupsAndTheSkippedAreCounted) {
    const ResultsSchool made = ResultsSchool::create(QStringLiteral("Batch Report School"), {});
    const QString& school = made.school.id;
    // Numbers are padded to three digits, 7 becoming "007", so that sorting by name follows the
    // numbers. The first learner shown and the later cut at 'Learner 110' both rely on it.
    TestBackend::get().sql(QStringLiteral("INSERT INTO public.students (school_id, full_name) "
                                          "SELECT $1::uuid, 'Learner ' || lpad(n::text, 3, '0') "
                                          "FROM generate_series(1, 120) n RETURNING id"),
                           {school});
    // Enrols whoever belongs to the school, which was made without learners, so exactly the 120
    // inserted above.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                       "academic_year_id) SELECT $1::uuid, id, $2::uuid, $3::uuid "
                       "FROM public.students WHERE school_id = $1::uuid RETURNING id"),
        {school, made.classId, made.year});
    QTemporaryDir folder;
    KeepDocuments printer(folder.path());
    const PrintingFacility facility(&printer);
    ForwardingProxy network;
    AppWindow window(1280, 900, network.url());
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(reportCard), reportCard);
    QWidget* page = window.page();
    // The dialog is searched for from the window, because it need not lie inside the page.
    QWidget* root = &window.window;
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Learner 001")));
    ASSERT_TRUE(waitUntil([&] { return enabled(page, QStringLiteral("Class report PDF")); }));

    // Cancelling sends nothing.
    ASSERT_TRUE(press(page, QStringLiteral("Class report PDF")));
    ASSERT_NE(shownDialog(root), nullptr);
    EXPECT_TRUE(showsText(root, QStringLiteral("Only learners with every subject approved are "
                                               "included. This does not publish reports to "
                                               "parents.")));
    EXPECT_EQ(visibleText(dropDownLabelled(root, QStringLiteral("Class"))),
              QStringLiteral("Basic 7"));
    ASSERT_TRUE(press(root, QStringLiteral("Cancel")));
    // Leaves time for a request that should not come; an immediate check would pass even if one
    // were about to be sent.
    QTest::qWait(200);
    EXPECT_TRUE(batchSizes(network).isEmpty());

    // Without approved results every learner is skipped: no document, the banner says why.
    ASSERT_TRUE(press(page, QStringLiteral("Class report PDF")));
    ASSERT_NE(shownDialog(root), nullptr);
    ASSERT_TRUE(press(root, QStringLiteral("Prepare PDF")));
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("No report cards are ready. Approve every required "
                                               "subject first.")));
    // The button comes back when the preparation has ended, so the counts below are final.
    ASSERT_TRUE(waitUntil([&] { return enabled(page, QStringLiteral("Class report PDF")); }));
    EXPECT_EQ(printer.saved, 0);
    EXPECT_EQ(batchSizes(network), QList<int>({100, 20}));

    // 110 learners have every subject approved; the last 10 lack science.
    for (const QString& period : {made.mathematicsPeriod, made.sciencePeriod})
        made.setStatus(period, QStringLiteral("approved"));
    // The join pairs every learner with both periods, and the filter keeps all 120 rows of
    // mathematics but only 110 of science. The last 10 learners thus have one approved subject of
    // two and must be skipped. The scores agree with each other: 21 + 49 = 70.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.result_records (school_id, assessment_period_id, "
                       "student_id, internal_score, exam_score, total_score, grade, remark, "
                       "position, status) "
                       "SELECT $1::uuid, p, s.id, 21, 49, 70, '2', 'Very Good', 1, 'approved' "
                       "FROM public.students s CROSS JOIN unnest(ARRAY[$2, $3]::uuid[]) p "
                       "WHERE s.school_id = $1::uuid AND (p = $2::uuid OR s.full_name <= "
                       "'Learner 110') RETURNING id"),
        {school, made.mathematicsPeriod, made.sciencePeriod});
    // The page is not refreshed first, so the new results can only come from the batch calls
    // themselves.
    ASSERT_TRUE(press(page, QStringLiteral("Class report PDF")));
    ASSERT_NE(shownDialog(root), nullptr);
    ASSERT_TRUE(press(root, QStringLiteral("Prepare PDF")));
    const QString done =
        QStringLiteral("110 report cards prepared. 10 learners skipped because results are "
                       "incomplete.");
    // Drawing 110 cards takes far longer than a usual step, hence the longer limit.
    ASSERT_TRUE(waitUntil([&] { return printer.saved == 1; }, std::chrono::seconds(60)));
    EXPECT_EQ(snackBarSaying(page, done), done);
    EXPECT_EQ(printer.savedName, QStringLiteral("Velmora_Class_Reports.pdf"));
    // One page for each card prepared, so the skipped learners leave no blank pages.
    EXPECT_EQ(pdfPageCount(printer.savedPath()), 110);
    EXPECT_EQ(batchSizes(network), QList<int>({100, 20, 100, 20}));
    // The banner of the earlier run must be gone once a run succeeds.
    EXPECT_FALSE(showsText(page, QStringLiteral("No report cards are ready.")));
    EXPECT_TRUE(enabled(page, QStringLiteral("Class report PDF")));
}

TEST(ReportCardPage, ASchoolWithoutTermsShowsThePlaceholderWithoutAnError) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Termless School"));
    AppWindow window(900, 800);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(reportCard), reportCard);
    QWidget* page = window.page();
    ASSERT_TRUE(
        drawsSoon(page, QStringLiteral("Select a learner and term to open the report card.")));
    EXPECT_TRUE(optionsOf(page, QStringLiteral("Academic term")).isEmpty());
    EXPECT_TRUE(optionsOf(page, QStringLiteral("Learner")).isEmpty());
    // With no card to act on, the buttons are absent and not just disabled.
    EXPECT_EQ(buttonShowing(page, QStringLiteral("Publish")), nullptr);
    EXPECT_EQ(buttonShowing(page, QStringLiteral("Class report PDF")), nullptr);
    // A label with nothing after it would show that the page drew its heading without a year.
    EXPECT_FALSE(showsText(page, QStringLiteral("Academic year: ")));
}

} // namespace
} // namespace velmora::test
