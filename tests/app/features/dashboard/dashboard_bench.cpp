// Not a test: tools/bench-dashboard runs it. Opens the administrator's dashboard of a school of
// 2,000 learners through a recording proxy and prints the requests it sends and how long the
// figures and the cards that read for themselves (today's lessons, term completion) take to show.
#include "app/features/dashboard/dashboard_page.h"
#include "app/widgets/term_progress_card.h"
#include "app/widgets/today_lessons_card.h"
#include "tests/support/dashboard_school.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProgressBar>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace velmora::test {
namespace {

constexpr int kLearners = 2000;

// Whether both cards that read for themselves have shown what they read.
bool cardsShown(QWidget* page) {
    // The cards are looked up anew on each call, so a page that has not built them yet reads as
    // not shown, and the wait goes on instead of failing. The term card tells of its own loading.
    const auto* progress = page->findChild<app::TermProgressCard*>();
    const auto* lessons = page->findChild<app::TodayLessonsCard*>();
    if (!progress || progress->isLoading() || !lessons)
        return false;
    // The lessons card is judged by its progress bars: one still visible means that it is reading.
    // A bar that exists but is hidden does not count.
    for (const QProgressBar* busy : lessons->findChildren<QProgressBar*>())
        if (busy->isVisible())
            return false;
    return true;
}

// Takes its list by value, so the sort leaves the caller's order alone. With 15 values it gives
// the one at index 7, the eighth smallest; with an even count, the upper of the middle two (index
// 2 of 4).
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The requests of one opening, by method and path without the query.
QMap<QString, int> byPath(const QList<RecordedRequest>& requests, qsizetype from) {
    // A missing key starts at 0 when incremented, and the map keeps its keys sorted, which gives
    // the printout a stable order.
    QMap<QString, int> paths;
    for (qsizetype i = from; i < requests.size(); ++i) {
        const QByteArray target = requests.at(i).target;
        // "/rest/v1/students?select=id" read by GET is counted under "GET /rest/v1/students", so
        // reads of one table with different filters add up on one line.
        const qsizetype query = target.indexOf('?');
        ++paths[QString::fromLatin1(requests.at(i).method + ' ' +
                                    (query < 0 ? target : target.left(query)))];
    }
    return paths;
}

TEST(DashboardBench, AdministratorOpensASchoolOf2000Learners) {
    // The variable reads as 0 when it is unset or not a number, so those cases, zero and negative
    // values end at 15 runs.
    const int runs = qEnvironmentVariableIntValue("VELMORA_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("VELMORA_BENCH_RUNS")
                         : 15;
    const DashboardSchool school = DashboardSchool::create(QStringLiteral("Bench Basic School"));
    // The test backend runs each statement inside a query of its own: one plain insert each.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.students (school_id, full_name) SELECT $1::uuid, "
                       "'Learner ' || n FROM generate_series(1, $2::int) n RETURNING id"),
        {school.school.id, QString::number(kLearners)});
    // Joins the students of the school, those it had before the insert above included, to its
    // class named Basic 7. The student's id is returned under the name id, as the insert above
    // returns its own.
    TestBackend::get().sql(
        QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                       "academic_year_id) SELECT $1::uuid, s.id, c.id, $2::uuid FROM "
                       "public.students s, public.classes c WHERE s.school_id = $1::uuid AND "
                       "c.school_id = $1::uuid AND c.name = 'Basic 7' RETURNING student_id AS id"),
        {school.school.id, school.year});

    // One proxy serves the whole series and its record keeps growing, which is why a run notes
    // where its own requests begin.
    ForwardingProxy network;
    QList<double> committed;
    QList<double> lastCard;
    QMap<QString, int> requests;
    for (int run = 0; run < runs; ++run) {
        AppWindow window(1400, 1000, network.url());
        window.signInAs(school.school.admin);
        ASSERT_EQ(window.open(QStringLiteral("/notifications")), QStringLiteral("/notifications"));
        // The condition never holds, so this waits the full 300 ms: late requests of the sign-in
        // and the first page land before the record's position is taken.
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
        const qsizetype before = network.requests().size();
        QElapsedTimer clock;
        // Started before the navigation, so the time taken to route and build the page is part of
        // both figures.
        clock.start();
        window.open(QStringLiteral("/dashboard"));
        auto* page = qobject_cast<app::DashboardPage*>(window.page());
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
        // Nanoseconds to milliseconds with the fraction kept: 1,500,000 ns is 1.5 ms.
        committed.append(double(clock.nsecsElapsed()) / 1e6);
        ASSERT_TRUE(waitUntil([&] { return cardsShown(page); }));
        // Read from the same start as the figure above, so it includes that time and is not the
        // cards' share alone.
        lastCard.append(double(clock.nsecsElapsed()) / 1e6);
        // Both times are taken by now; this pause only lets trailing requests reach the record
        // before they are counted.
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
        if (run == 0)
            requests = byPath(network.requests(), before);
    }
    int total = 0;
    std::cout << "requests of one opening (method and path: count):\n";
    for (auto it = requests.cbegin(); it != requests.cend(); ++it) {
        std::cout << "  " << it.key().toStdString() << ": " << it.value() << "\n";
        total += it.value();
    }
    std::cout << "total requests: " << total << "\n"
              << "learners: " << kLearners << ", runs: " << runs << "\n"
              << "median time to the dashboard's figures: " << median(committed) << " ms\n"
              << "median time to the last card (today's lessons and term completion both "
                 "shown): "
              << median(lastCard) << " ms\n";
}

} // namespace
} // namespace velmora::test
