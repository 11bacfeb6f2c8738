// The reports overview offscreen against the local backend, as an administrator uses it: the
// preselected term and learner, term summaries built for several learners and terms, a refresh,
// a failed build, a school without terms, and replies for an earlier choice that arrive late.
#include "app/widgets/snack_bar.h"
#include "tests/support/analytics_school.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

const QString reports = QStringLiteral("/reports");
const QString learner = QStringLiteral("Learner");
const QString term = QStringLiteral("Academic term");
const QString build = QStringLiteral("Build report");
const QString prompt = QStringLiteral("Select a learner and term, then build the report.");
const QString term1 = QStringLiteral("2026/2027 · Term 1");
const QString term2 = QStringLiteral("2026/2027 · Term 2");
const QStringList yearLearners{"Akua Boateng", "Ama Owusu", "Esi Badu", "Kofi Mensah", "Yaw Asare"};

// Builds the report of the chosen learner and term and waits until its summary shows.
::testing::AssertionResult builds(QWidget* page) {
    if (!press(page, build))
        return ::testing::AssertionFailure() << "no enabled Build report button";
    return drawsSoon(page, QStringLiteral("Subject results"));
}

// Every text drawn exactly, and the subjects' names in this order.
void expectSummary(QWidget* page, const QStringList& texts, const QStringList& subjects) {
    for (const QString& text : texts)
        EXPECT_TRUE(findWidgetByText(page, text)) << text.toStdString();
    const QStringList drawn = drawnTexts(page);
    qsizetype last = -1;
    for (const QString& subject : subjects) {
        const qsizetype at = drawn.indexOf(subject);
        EXPECT_GT(at, last) << subject.toStdString();
        last = at;
    }
}

void clickRefresh(QWidget* page) {
    QToolButton* refresh =
        toolButtonOnLine(page, QStringLiteral("Reports"), QStringLiteral("Refresh (F5)"));
    ASSERT_TRUE(refresh);
    // The control is disabled while a load runs: a person waits for it too.
    ASSERT_TRUE(waitUntil([&] { return refresh->isEnabled(); }));
    QTest::mouseClick(refresh, Qt::LeftButton);
}

TEST(ReportsPage, AdministratorBuildsTermSummariesOfSeveralLearnersAndTerms) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Reports Page School"));
    AppWindow window(1280, 900);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(reports), reports);
    QWidget* page = window.page();
    ASSERT_TRUE(drawsSoon(page, prompt));
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("Build a learner term summary from approved "
                                                      "assessment results and attendance.")));
    // The current year's latest term, and the first learner of that year by name.
    EXPECT_EQ(optionsOf(page, term), (QStringList{term2, term1}));
    EXPECT_EQ(visibleText(dropDownLabelled(page, term)), term2);
    EXPECT_EQ(optionsOf(page, learner), yearLearners);
    EXPECT_EQ(visibleText(dropDownLabelled(page, learner)), QStringLiteral("Akua Boateng"));

    // English is only calculated, so it is pending and left out of the average.
    ASSERT_TRUE(chooseOption(page, learner, QStringLiteral("Ama Owusu")));
    ASSERT_TRUE(builds(page));
    expectSummary(page,
                  {"Ama Owusu", "Class: Basic 7", "Subjects: 3", "Approved: 2", "Pending: 1",
                   "Average: 52.67", "Position: -", "Attendance: 54/60", "calculated", "90 · 1",
                   "82 · 1", "76 · 2"},
                  {"English", "Mathematics", "Science"});

    // Another learner drops the summary until it is built; an approved result without a total.
    ASSERT_TRUE(chooseOption(page, learner, QStringLiteral("Kofi Mensah")));
    ASSERT_TRUE(drawsSoon(page, prompt));
    EXPECT_FALSE(showsText(page, QStringLiteral("Subject results")));
    ASSERT_TRUE(builds(page));
    expectSummary(page,
                  {"Kofi Mensah", "Subjects: 3", "Approved: 2", "Average: 21.33", "Position: -",
                   "Attendance: 48/60", "64 · 10", "- · 9"},
                  {});

    ASSERT_TRUE(chooseOption(page, learner, QStringLiteral("Yaw Asare")));
    ASSERT_TRUE(builds(page));
    expectSummary(page,
                  {"Yaw Asare", "Class: Basic 8", "Subjects: 2", "Approved: 2", "Pending: 0",
                   "Average: 68", "Position: 1", "Attendance: 60/60", "70 · 2", "66 · 3"},
                  {"Mathematics", "Science"});

    // Another term selects its first learner and drops the summary.
    ASSERT_TRUE(chooseOption(page, term, term1));
    ASSERT_TRUE(drawsSoon(page, prompt));
    ASSERT_TRUE(waitUntil([&] {
        return visibleText(dropDownLabelled(page, learner)) == QStringLiteral("Akua Boateng");
    }));
    ASSERT_TRUE(builds(page));
    expectSummary(page,
                  {"Akua Boateng", "Subjects: 2", "Approved: 1", "Pending: 1", "Average: 30",
                   "Position: -", "Attendance: 0/0", "60 · 3", "not_created", "- · -"},
                  {"Mathematics", "Science"});

    // A refresh keeps the term, the learner and the summary built for them.
    clickRefresh(page);
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Average: 30")));
    EXPECT_EQ(visibleText(dropDownLabelled(page, term)), term1);
    EXPECT_EQ(visibleText(dropDownLabelled(page, learner)), QStringLiteral("Akua Boateng"));

    // A failed build says why in the page and in a snack bar and keeps the last summary.
    TestBackend::get().sql(
        QStringLiteral("DELETE FROM public.student_enrolments e USING public.students s "
                       "WHERE s.id = e.student_id AND s.school_id = $1::uuid "
                       "AND s.full_name = 'Akua Boateng' RETURNING e.id"),
        {made.school.id});
    const QString notEnrolled =
        QStringLiteral("This learner is not enrolled in a class for the selected academic year.");
    ASSERT_TRUE(press(page, build));
    EXPECT_EQ(snackBarSaying(page, notEnrolled), notEnrolled);
    EXPECT_TRUE(drawsSoon(page, notEnrolled));
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("Average: 30")));
    EXPECT_TRUE(buttonShowing(page, build));
}

TEST(ReportsPage, ASchoolWithoutTermsAsksForBothThenFindsItsTermsOnRefresh) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("No Terms Reports School"));
    AppWindow window(900, 800);
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(reports), reports);
    QWidget* page = window.page();
    ASSERT_TRUE(drawsSoon(page, prompt));
    EXPECT_TRUE(optionsOf(page, term).isEmpty());
    EXPECT_TRUE(optionsOf(page, learner).isEmpty());
    ASSERT_TRUE(press(page, build));
    const QString selectFirst = QStringLiteral("Select a learner and term first.");
    EXPECT_EQ(snackBarSaying(page, selectFirst), selectFirst);

    // A year that is not current: its latest term comes first, and a class of one learner
    // without subjects.
    const TestBackend& backend = TestBackend::get();
    const QString year = hill.school.addYear(QStringLiteral("2025/2026"));
    backend.sql(QStringLiteral("INSERT INTO public.terms (academic_year_id, name, start_date) "
                               "VALUES ($1::uuid, 'Term 1', '2025-09-08'), "
                               "($1::uuid, 'Term 2', '2026-01-12') RETURNING id"),
                {year});
    const QString classId = hill.school.addClass(QStringLiteral("Basic 4"), 4);
    backend.sql(
        QStringLiteral("INSERT INTO public.student_enrolments "
                       "(school_id, student_id, class_id, academic_year_id) "
                       "VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid) RETURNING id"),
        {hill.school.id, hill.school.addStudent(QStringLiteral("Esi Quaye")), classId, year});
    clickRefresh(page);
    ASSERT_TRUE(waitUntil([&] {
        return visibleText(dropDownLabelled(page, term)) == QStringLiteral("2025/2026 · Term 2");
    }));
    EXPECT_EQ(visibleText(dropDownLabelled(page, learner)), QStringLiteral("Esi Quaye"));
    ASSERT_TRUE(press(page, build));
    ASSERT_TRUE(
        drawsSoon(page, QStringLiteral("No class subjects are configured for this report.")));
    for (const char* text : {"Class: Basic 4", "Subjects: 0", "Average: -", "Attendance: 0/0"})
        EXPECT_TRUE(findWidgetByText(page, QString::fromUtf8(text))) << text;
}

TEST(ReportsPage, TheLearnersOfAnEarlierTermThatArriveLateAreDropped) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Late Learners School"));
    const QString previousTerm =
        TestBackend::get()
            .sql(QStringLiteral(
                     "INSERT INTO public.terms (academic_year_id, name, start_date, end_date) "
                     "VALUES ($1::uuid, 'Term 3', '2026-04-20', '2026-07-24') RETURNING id"),
                 {made.previousYear})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    ForwardingProxy network;
    AppWindow window(1280, 900, network.url());
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(reports), reports);
    QWidget* page = window.page();
    ASSERT_TRUE(drawsSoon(page, prompt));

    const QByteArray ofPreviousTerm = previousTerm.toUtf8();
    bool lateAnswerSent = false;
    network.delayAnswers(
        [ofPreviousTerm, &lateAnswerSent](const RecordedRequest& request) {
            const bool late =
                request.target.startsWith("/rest/v1/rpc/velmora_report_card_learners") &&
                request.body.contains(ofPreviousTerm);
            lateAnswerSent = lateAnswerSent || late;
            return late;
        },
        1500);
    ASSERT_TRUE(chooseOption(page, term, QStringLiteral("2025/2026 · Term 3")));
    ASSERT_TRUE(waitUntil([&] { return lateAnswerSent; }));
    EXPECT_TRUE(optionsOf(page, learner).isEmpty()) << "the previous term's learners are gone";
    ASSERT_TRUE(chooseOption(page, term, term2));
    ASSERT_TRUE(waitUntil([&] { return optionsOf(page, learner) == yearLearners; }));
    // Long enough for the earlier term's learners (Ama Owusu alone) to come back.
    QTest::qWait(2500);
    EXPECT_EQ(visibleText(dropDownLabelled(page, term)), term2);
    EXPECT_EQ(optionsOf(page, learner), yearLearners);
    EXPECT_EQ(visibleText(dropDownLabelled(page, learner)), QStringLiteral("Akua Boateng"));
    ASSERT_TRUE(builds(page));
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("Class: Basic 8")));
}

TEST(ReportsPage, AReportOfALearnerNoLongerChosenIsDroppedWithItsFailure) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Late Report School"));
    ForwardingProxy network;
    AppWindow window(1280, 900, network.url());
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(reports), reports);
    QWidget* page = window.page();
    ASSERT_TRUE(drawsSoon(page, prompt));
    ASSERT_EQ(visibleText(dropDownLabelled(page, learner)), QStringLiteral("Akua Boateng"));

    // Akua leaves the year's roll while she is still chosen; her report fails, and its answer
    // comes late, after the page was refreshed onto the next learner: a failure for a learner no
    // longer shown.
    bool lateAnswerSent = false;
    network.delayAnswers(
        [&lateAnswerSent](const RecordedRequest& request) {
            const bool late = request.target.startsWith("/rest/v1/rpc/velmora_report_card_reads");
            lateAnswerSent = lateAnswerSent || late;
            return late;
        },
        2000);
    TestBackend::get().sql(
        QStringLiteral("DELETE FROM public.student_enrolments e USING public.students s "
                       "WHERE s.id = e.student_id AND s.school_id = $1::uuid "
                       "AND s.full_name = 'Akua Boateng' RETURNING e.id"),
        {made.school.id});
    ASSERT_TRUE(press(page, build));
    ASSERT_TRUE(waitUntil([&] { return lateAnswerSent; }));
    clickRefresh(page);
    ASSERT_TRUE(waitUntil([&] {
        return visibleText(dropDownLabelled(page, learner)) == QStringLiteral("Ama Owusu");
    }));
    ASSERT_TRUE(waitUntil(
        [&] {
            QPushButton* button = buttonShowing(page, build);
            return button && button->isEnabled();
        },
        std::chrono::seconds(10)));
    QTest::qWait(300);
    const QString notEnrolled =
        QStringLiteral("This learner is not enrolled in a class for the selected academic year.");
    EXPECT_FALSE(showsText(page, notEnrolled));
    const app::SnackBar* bar = app::SnackBar::current(page);
    EXPECT_TRUE(!bar || bar->message() != notEnrolled);
    EXPECT_TRUE(findWidgetByText(page, prompt));

    network.delayAnswers({}, 0);
    ASSERT_TRUE(builds(page));
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("Class: Basic 7")));
}

} // namespace
} // namespace velmora::test
