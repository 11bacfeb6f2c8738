// The enrolment statistics service against the local backend: paged reads of a large school, the
// year's enrolments only, the caller's school only, and the school's heading.
#include "app/core/statistics/ges_statistics_service.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::statistics::GesClassCount;
using app::statistics::GesStatisticsService;

// Ages are taken at this fixed day and not today, so the expected age counts do not change as time
// passes.
const QDate reference(2026, 3, 15);

// A client of the account that talks to the backend through network.
std::shared_ptr<backend::BackendClient> clientThrough(const ForwardingProxy& network,
                                                      const StaffAccount& account) {
    backend::ClientOptions options;
    // Pointing the client at the proxy is what lets readsOf count its requests; a client using the
    // backend's own address would leave no trace there.
    options.baseUrl = network.url();
    options.publishableKey = TestBackend::get().publishableKey;
    options.auth.persistSession = false;
    options.auth.autoRefreshToken = false;
    options.auth.detectSessionInLinks = false;
    auto client = std::make_shared<backend::BackendClient>(options);
    // Signing in comes before the return, so the service's first read already carries the
    // account's session.
    runTask(client->auth().signInWithPassword(account.email, account.password));
    return client;
}

// The question mark ends the table name, so a longer name with the same beginning is not counted.
// Only GET requests add to the sum, which keeps sign-in and writes out of it.
qsizetype readsOf(const ForwardingProxy& network, const QByteArray& table) {
    qsizetype reads = 0;
    for (const RecordedRequest& request : network.requests())
        reads += request.method == "GET" && request.target.startsWith("/rest/v1/" + table + "?");
    return reads;
}

// Learners made in the database: count of them, every other one a girl, born on born.
void enrolLearners(const TestSchool& school, const QString& classId, const QString& yearId,
                   int count, const QString& born) {
    // The class id doubles as the start of every learner's name, which is how the second statement
    // finds the learners made by the first. Call this once per class: a second call would match
    // the earlier learners again and enrol them too. Even numbers are girls, so a count of 3 gives
    // two boys and one girl.
    const TestBackend& backend = TestBackend::get();
    backend.sql("INSERT INTO public.students (school_id, full_name, gender, date_of_birth) "
                "SELECT $1::uuid, $2 || ' ' || n, CASE WHEN n % 2 = 0 THEN 'female' ELSE 'male' "
                "END, $3::date FROM generate_series(1, $4::integer) n RETURNING id",
                {school.id, classId, born, QString::number(count)});
    backend.sql("INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                "academic_year_id) SELECT $1::uuid, id, $2::uuid, $3::uuid FROM public.students "
                "WHERE school_id = $1::uuid AND full_name LIKE $2 || ' %' RETURNING id",
                {school.id, classId, yearId});
}

// The page size shows only in the requests, so the test checks both the totals, which prove that
// no page was lost or read twice, and the number of reads per table.
TEST(GesStatisticsServiceTest, ASchoolOf1200LearnersIsReadInPagesOf500) {
    const TestSchool school = TestSchool::create(QStringLiteral("Large Basic School"));
    const QString year = school.addYear(QStringLiteral("2025/2026"));
    const QString b7 = school.addClass(QStringLiteral("B7 Gold"), 7);
    enrolLearners(school, b7, year, 1200, QStringLiteral("2013-09-01"));

    ForwardingProxy network;
    const auto client = clientThrough(network, school.admin);
    const QList<GesClassCount> counts =
        runTask(GesStatisticsService(*client).load(year, reference));
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts[0].boys, 600);
    EXPECT_EQ(counts[0].girls, 600);
    // Born on 1 September 2013, the learners are still 12 on 15 March 2026, since their 13th
    // birthday falls later that year.
    EXPECT_EQ(counts[0].ageCount(12, 0), 600);
    // The last page holds 200 rows, fewer than a full one, and that ends the reading without a
    // fourth request.
    EXPECT_EQ(readsOf(network, "students"), 3) << "500, 500 and 200 rows";
    EXPECT_EQ(readsOf(network, "student_enrolments"), 3);
    EXPECT_EQ(readsOf(network, "classes"), 1);
}

TEST(GesStatisticsServiceTest, OnlyTheYearsEnrolmentsOfTheCallersSchoolCount) {
    const TestSchool school = TestSchool::create(QStringLiteral("Hill Basic School"));
    const QString year = school.addYear(QStringLiteral("2025/2026"));
    const QString lastYear = school.addYear(QStringLiteral("2024/2025"));
    const QString b8 = school.addClass(QStringLiteral("B8"), 8);
    const QString b3 = school.addClass(QStringLiteral("B3"), 3);
    // The three B8 learners belong to the year asked for and the four in B3 to the year before.
    // One B8 learner is then withdrawn while the enrolment row stays, so the learner's status
    // alone must bring the count from 3 to 2.
    enrolLearners(school, b8, year, 3, QStringLiteral("2012-01-01"));
    enrolLearners(school, b3, lastYear, 4, QStringLiteral("2018-01-01"));
    TestBackend::get().sql(
        "UPDATE public.students SET status = 'withdrawn' WHERE id = (SELECT student_id FROM "
        "public.student_enrolments WHERE class_id = $1::uuid LIMIT 1) RETURNING id",
        {b8});

    // The other school has a class and a year of the same names, so a filter by name instead of by
    // id and school would let its five learners in.
    const TestSchool other = TestSchool::create(QStringLiteral("Other Basic School"));
    const QString otherYear = other.addYear(QStringLiteral("2025/2026"));
    enrolLearners(other, other.addClass(QStringLiteral("B8"), 8), otherYear, 5,
                  QStringLiteral("2012-01-01"));

    GesStatisticsService service(*school.admin.client);
    const QList<GesClassCount> counts = runTask(service.load(year, reference));
    // Both classes are returned although B3 has nobody this year: a class without learners is a
    // row of zeros, not a gap. B3 comes first although it was added second.
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0].name, "B3");
    EXPECT_EQ(counts[0].total(), 0) << "last year's enrolments are not counted";
    EXPECT_EQ(counts[1].total(), 2) << "the withdrawn learner is left out";
    // With a foreign year id the result still lists the caller's own two classes, so index 1 is B8
    // again, now with no learners.
    EXPECT_EQ(runTask(service.load(otherYear, reference))[1].total(), 0)
        << "another school's year gives none of its enrolments";
}

TEST(GesStatisticsServiceTest, TheSchoolHeadingIsTheCallersOwn) {
    const TestSchool school = TestSchool::create(QStringLiteral("River Side Basic"));
    GesStatisticsService service(*school.admin.client);
    // The school is not passed in; it follows from the signed-in account. A school without a code
    // gives an empty text, and a stored code loses the spaces around it.
    app::statistics::GesSchool heading = runTask(service.school());
    EXPECT_EQ(heading.name, "River Side Basic");
    EXPECT_EQ(heading.emisCode, "");
    TestBackend::get().sql(
        "UPDATE public.schools SET emis_code = ' 7001234567 ' WHERE id = $1::uuid RETURNING id",
        {school.id});
    heading = runTask(service.school());
    EXPECT_EQ(heading.emisCode, "7001234567");
}

TEST(GesStatisticsServiceTest, ACallerWithoutASchoolIsRefused) {
    const auto nobody = signedOutClient();
    // The year id is a mere placeholder: the failure expected is the one about the school profile,
    // not one about the year.
    EXPECT_EQ(failureOf(GesStatisticsService(*nobody).load(QStringLiteral("x"), reference)),
              "Your school profile could not be found.");
}

} // namespace
} // namespace velmora::test
