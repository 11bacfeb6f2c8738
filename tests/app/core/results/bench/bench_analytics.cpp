// Benchmark (not a test): the analytics snapshot of a school of 1,000 learners in 25 classes, 9
// subjects and 3 terms with every result approved, as its administrator reads it. Prints the
// number of reads (counted on the way through a local proxy) and the median time of a snapshot
// read directly from the backend. tools/bench-analytics runs it against a throwaway backend.
#include "app/core/results/analytics_service.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace velmora::test {
namespace {

// $1 school, $2 year; 25 classes of 40 learners, 9 subjects each, 3 terms, every result approved,
// attendance for the latest term and a teacher per class.
const char* const seed[] = {
    R"sql(insert into public.terms (academic_year_id, name, start_date)
select $2::uuid, 'Term ' || n, date '2026-09-07' + (n - 1) * 120 from generate_series(1, 3) n
where $1::uuid is not null returning id)sql",
    R"sql(insert into public.classes (school_id, name, level)
select $1::uuid, 'Basic ' || (2 + n % 8) || ' ' || n, 2 + n % 8 from generate_series(1, 25) n
where $2::uuid is not null returning id)sql",
    R"sql(insert into public.subjects (school_id, name, code)
select $1::uuid, 'Subject ' || n, 'S' || n from generate_series(1, 9) n
where $2::uuid is not null returning id)sql",
    R"sql(insert into public.class_subjects (school_id, class_id, subject_id)
select $1::uuid, c.id, s.id from public.classes c, public.subjects s
where c.school_id = $1::uuid and s.school_id = $1::uuid and $2::uuid is not null returning id)sql",
    R"sql(insert into public.students (school_id, full_name)
select $1::uuid, 'Learner ' || n from generate_series(1, 1000) n where $2::uuid is not null
returning id)sql",
    R"sql(with numbered as (select id, row_number() over (order by full_name) - 1 as n
  from public.students where school_id = $1::uuid and full_name like 'Learner %'),
classes as (select id, row_number() over (order by name) - 1 as n from public.classes
  where school_id = $1::uuid)
insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
select $1::uuid, l.id, c.id, $2::uuid from numbered l join classes c on c.n = l.n % 25
returning id)sql",
    R"sql(insert into public.assessment_periods
  (school_id, term_id, class_id, subject_id, scheme_id, status)
select $1::uuid, t.id, c.id, s.id, sc.id, 'approved'
from public.terms t, public.classes c, public.subjects s, public.assessment_schemes sc
where t.academic_year_id = $2::uuid and c.school_id = $1::uuid and s.school_id = $1::uuid
  and sc.school_id = $1::uuid and sc.kind = 'sba_30_70' returning id)sql",
    R"sql(insert into public.result_records
  (school_id, assessment_period_id, student_id, total_score, grade, status)
select $1::uuid, p.id, e.student_id, r.score, (9 - floor(r.score / 11))::int::text, 'approved'
from public.assessment_periods p
join public.student_enrolments e on e.class_id = p.class_id and e.academic_year_id = $2::uuid
cross join lateral (select round((30 + random() * 70)::numeric, 1) as score) r
where p.school_id = $1::uuid returning id)sql",
    R"sql(insert into public.attendance_records
  (school_id, student_id, term_id, present_days, school_days)
select $1::uuid, e.student_id, t.id, 50 + (random() * 10)::int, 60
from public.student_enrolments e, (select id from public.terms where academic_year_id = $2::uuid
  order by start_date desc limit 1) t
where e.school_id = $1::uuid returning id)sql",
};

// School rows are seeded first, because each seed statement selects rows that the ones before it
// inserted. The school is then read by two clients signed in as the same administrator: one goes
// through the proxy to count requests, the other goes straight to the backend and is timed, so the
// proxy adds nothing to the measured milliseconds.
TEST(AnalyticsBench, SnapshotOfAThousandLearners) {
    const TestSchool school = TestSchool::create(QStringLiteral("Bench Analytics School"));
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    const StaffAccount teacher =
        school.addStaff(QStringLiteral("teacher"), QStringLiteral("Bench Teacher"));
    // The order of the array matters: enrolments need the students and classes, periods need the
    // terms and subjects, and results need the periods and enrolments. Three terms x 25 classes x
    // 9 subjects give 675 periods, and 40 learners in each make 27,000 results. Both values go to
    // every statement, which is why even those that use only one of them still mention the other
    // in a where clause.
    for (const char* statement : seed)
        TestBackend::get().sql(QString::fromUtf8(statement), {school.id, year});
    // Kept out of the seed array because it takes a third value, the teacher's user id. The one
    // teacher gets every subject of every class, 25 x 9 = 225 assignments.
    TestBackend::get().sql(
        QStringLiteral(
            "insert into public.teacher_assignments "
            "(school_id, teacher_user_id, class_id, subject_id, academic_year_id) "
            "select $1::uuid, $3::uuid, c.id, s.subject_id, $2::uuid from public.classes c "
            "join public.class_subjects s on s.class_id = c.id "
            "where c.school_id = $1::uuid returning id"),
        {school.id, year, teacher.userId});
    // Refreshes the planner's statistics after the bulk inserts, so that the timings do not depend
    // on estimates made while the tables were nearly empty.
    TestBackend::get().execute(QStringLiteral("analyze"));

    app::results::AnalyticsService service(*school.admin.client);
    const QJsonArray terms = runTask(service.terms(year));
    ASSERT_EQ(terms.size(), 3);
    const QString term = terms.first().toObject().value(QStringLiteral("id")).toString();

    // Requests sent to this address are recorded on the way through, which makes the number of
    // reads countable from outside the service.
    ForwardingProxy network;
    // The counting client talks through the proxy; only its base address differs.
    backend::ClientOptions options = school.admin.client->options();
    options.baseUrl = network.url();
    backend::BackendClient throughProxy(options);
    runTask(throughProxy.auth().signInWithPassword(school.admin.email, school.admin.password));
    // Taken after the sign-in, so that the requests of the sign-in are not counted as reads of the
    // snapshot.
    const qsizetype before = network.requests().size();
    // The last argument is left without a value and the snapshot covers the whole school, as the
    // check for 1,000 students below confirms.
    const QJsonObject figures =
        runTask(app::results::AnalyticsService(throughProxy).snapshot(year, term, std::nullopt));
    const qsizetype reads = network.requests().size() - before;
    // Stops the benchmark if the snapshot is not the full school, since its read count and times
    // would then describe a smaller job.
    ASSERT_EQ(figures.value(QStringLiteral("students")).toInt(), 1000);

    QList<double> times;
    // An odd number of runs leaves one exact middle value for the median.
    for (int run = 0; run < 15; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QJsonObject again = runTask(service.snapshot(year, term, std::nullopt));
        // Nanoseconds become milliseconds here: 2,500,000 ns is stored as 2.5. The reading is
        // taken before the check below, so the check is not timed.
        times.append(double(timer.nsecsElapsed()) / 1e6);
        // One term's share of the results: 1,000 learners x 9 subjects = 9,000 of the 27,000
        // seeded.
        ASSERT_EQ(again.value(QStringLiteral("approved_results")).toInt(), 9000);
    }
    // The median is read by position, so the times must be in order: with 15 runs, index 15 / 2 =
    // 7 has seven times on either side.
    std::sort(times.begin(), times.end());
    // The time is only printed and compared with no limit, so a slow machine does not fail the
    // run.
    std::cout << "snapshot of 1,000 learners x 9 subjects x 3 terms (27,000 approved results): "
              << reads << " reads, median " << times.at(times.size() / 2) << " ms over "
              << times.size() << " runs" << std::endl;
}

} // namespace
} // namespace velmora::test
