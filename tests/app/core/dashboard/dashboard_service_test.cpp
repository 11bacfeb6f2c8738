// The staff dashboard's load against the local backend: the administrator's head counts and
// set-up checks, the date's year without a current one, the teacher's own assignments and
// submitted periods, and the refusal when signed out.
#include "app/core/dashboard/dashboard_service.h"
#include "tests/support/dashboard_school.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

using namespace velmora;
using app::dashboard::DashboardData;
using app::dashboard::DashboardService;

namespace {

// Loads the dashboard as different accounts and compares the figures with what the fixture schools
// hold. Tests arrange rows through a fixture or direct SQL, call this helper, and read the
// returned DashboardData, which is a snapshot: after a change to the rows, a new load is needed.
// The service is a temporary that lives until runTask has returned, so nothing carries over from
// one load to the next. Several parts of the result may be unset, and whether they are set is
// itself checked, since it differs by role and by the state of the school year.
DashboardData loadAs(const test::StaffAccount& account) {
    return test::runTask(DashboardService(*account.client).load());
}

// Runs a statement for its effect only; the row that its RETURNING clause gives back is dropped.
void sql(const QString& statement, const QStringList& params) {
    test::TestBackend::get().sql(statement, params);
}

TEST(DashboardServiceTest, AnAdministratorCountsTheWholeSchool) {
    const test::DashboardSchool hill = test::DashboardSchool::create(QStringLiteral("Hill School"));
    // Another school's rows count nowhere.
    const test::DashboardSchool other = test::DashboardSchool::create(QStringLiteral("Other"));

    const DashboardData data = loadAs(hill.school.admin);
    EXPECT_EQ(data.role, QStringLiteral("school_admin"));
    EXPECT_EQ(data.userName, QStringLiteral("Head Hill School"));
    EXPECT_EQ(data.schoolName, QStringLiteral("Hill School"));
    // Stops the test here if the school is unset, because the next check reads through it.
    ASSERT_TRUE(data.school);
    EXPECT_EQ(data.school->value(QStringLiteral("school_code")).toString(), hill.school.code);
    EXPECT_EQ(data.yearLabel, QStringLiteral("2026/2027"));
    ASSERT_TRUE(data.datedTerms);
    // The term without an end date is among these three, yet the terms check below is false. The
    // size of this list therefore does not decide that check.
    EXPECT_EQ(data.datedTerms->size(), 3);
    EXPECT_FALSE(data.countsFailed);

    // One row for each figure, with a label that is printed on failure, so a mismatch names the
    // count that is wrong and the others are still checked.
    const struct {
        const char* figure;
        qint64 shown;
        qint64 expected;
    } counts[]{{"students", data.counts.students, 3},
               {"teachers", data.counts.teachers, 2},
               {"classes", data.counts.classes, 2},
               {"subjects", data.counts.subjects, 2},
               {"AI drafts", data.counts.aiDrafts, 2},
               {"examination papers in draft or review", data.counts.assessmentItems, 3},
               {"submitted periods", data.counts.submittedPeriods, 2}};
    for (const auto& c : counts)
        EXPECT_EQ(c.shown, c.expected) << c.figure;

    // Administrators get the set-up checks; the teacher's load further down must leave them unset.
    ASSERT_TRUE(data.setupStatus);
    const QVariantMap expected{
        {QStringLiteral("year"), true},        {QStringLiteral("terms"), false},
        {QStringLiteral("classes"), true},     {QStringLiteral("subjects"), true},
        {QStringLiteral("teachers"), true},    {QStringLiteral("students"), true},
        {QStringLiteral("assignments"), true}, {QStringLiteral("assessments"), true}};
    EXPECT_EQ(*data.setupStatus, expected) << "Term 3 has no end date";

    // Giving Term 3 its missing date is the only change, so the switch from false to true has no
    // other cause. The earlier data would still say false, hence the second load.
    hill.dateTerm3();
    EXPECT_TRUE(loadAs(hill.school.admin).setupStatus->value(QStringLiteral("terms")).toBool());
}

// The current year goes out beside the caller's row, left to the row rules; a platform operator
// whose row names a school would see every school's years there, so theirs is read by school.
TEST(DashboardServiceTest, AnOperatorOfASchoolSeesThatSchoolsYear) {
    const test::DashboardSchool hill = test::DashboardSchool::create(QStringLiteral("Hill School"));
    const test::DashboardSchool other = test::DashboardSchool::create(QStringLiteral("Other"));
    // The two current years get different names so that the label shows which school it came from.
    // With the same name in both, reading the wrong school's year would go unnoticed.
    for (const auto& [yearId, name] : {std::pair{hill.year, QStringLiteral("2029/2030")},
                                       std::pair{other.year, QStringLiteral("2030/2031")}})
        sql(QStringLiteral("UPDATE public.academic_years SET name = $2 WHERE id = $1::uuid "
                           "RETURNING id"),
            {yearId, name});
    // The operator's row is tied to Hill School only afterwards, by the update below. The role
    // stays platform_admin, which is what the last checks rely on.
    const test::StaffAccount operatorOfHill = test::platformOperator(QStringLiteral("Op Hill"));
    sql(QStringLiteral("UPDATE public.school_users SET school_id = $1::uuid WHERE id = $2::uuid "
                       "RETURNING id"),
        {hill.school.id, operatorOfHill.userId});

    // Shows that the other school's year is there to be picked up by mistake, so that 2029/2030
    // for the operator can only come from the school named in their row.
    EXPECT_EQ(loadAs(other.school.admin).yearLabel, QStringLiteral("2030/2031"));
    const DashboardData data = loadAs(operatorOfHill);
    EXPECT_EQ(data.role, QStringLiteral("platform_admin"));
    EXPECT_EQ(data.yearLabel, QStringLiteral("2029/2030"));
}

// A year that is not current is not named either, neither the school's nor the one the date
// falls in: today's lessons and the settings page call no year current then.
TEST(DashboardServiceTest, WithoutACurrentYearNoYearIsNamed) {
    const test::TestSchool hill = test::TestSchool::create(QStringLiteral("Hill School"));
    hill.addYear(QStringLiteral("2026/2027")); // not the current one
    // The date lies within 2026/2027, so a lookup by date would find that year and fail the label
    // check. The clock has to be set before the load.
    const test::FixedClock clock(QDateTime(QDate(2027, 3, 10), QTime(9, 0), Qt::UTC));
    const DashboardData data = loadAs(hill.admin);
    EXPECT_EQ(data.yearLabel, QStringLiteral("Academic year not set"));
    // Unset, not an empty list: without a current year there is nothing whose terms could be
    // listed.
    EXPECT_FALSE(data.datedTerms);
    EXPECT_FALSE(data.countsFailed);
    ASSERT_TRUE(data.setupStatus);
    // Assignments and assessments are false here together with the year and its terms. Four false
    // checks are still an answer, so countsFailed stays false.
    for (const char* check : {"year", "terms", "assignments", "assessments"})
        EXPECT_FALSE(data.setupStatus->value(QString::fromLatin1(check)).toBool()) << check;
}

TEST(DashboardServiceTest, ACurrentYearWithoutTermsCountsNoPeriods) {
    const test::TestSchool hill = test::TestSchool::create(QStringLiteral("Hill School"));
    // Inserted directly to get a year that is current but has no terms at all.
    sql(QStringLiteral("INSERT INTO public.academic_years (school_id, name, is_current) "
                       "VALUES ($1::uuid, '2026/2027', true) RETURNING id"),
        {hill.id});
    const DashboardData data = loadAs(hill.admin);
    EXPECT_FALSE(data.countsFailed) << "the filter of no terms matches nothing and fails nothing";
    EXPECT_TRUE(data.setupStatus->value(QStringLiteral("year")).toBool());
    EXPECT_FALSE(data.setupStatus->value(QStringLiteral("terms")).toBool());
    EXPECT_FALSE(data.setupStatus->value(QStringLiteral("assessments")).toBool());
    // A current year alone is not enough to set this; with no terms it stays unset, as it does
    // without a year.
    EXPECT_FALSE(data.datedTerms);
}

TEST(DashboardServiceTest, ATeacherSeesTheirOwnAssignmentsAndSubmittedPeriods) {
    const test::DashboardSchool hill = test::DashboardSchool::create(QStringLiteral("Hill School"));

    const DashboardData teacher = loadAs(hill.teacher);
    EXPECT_EQ(teacher.role, QStringLiteral("teacher"));
    EXPECT_EQ(teacher.userName, QStringLiteral("Kofi Boateng"));
    EXPECT_FALSE(teacher.setupStatus);
    ASSERT_EQ(teacher.assignments.size(), 2) << "not the class teacher's Basic 8";
    // The class name sits in a nested object of each assignment row. Both rows must name Basic 7,
    // which is why the class count below is 1 for two assignments, while their two subjects count
    // as 2.
    for (const QJsonValue& row : teacher.assignments)
        EXPECT_EQ(row[QStringLiteral("classes")][QStringLiteral("name")].toString(),
                  QStringLiteral("Basic 7"));
    EXPECT_EQ(teacher.counts.classes, 1);
    EXPECT_EQ(teacher.counts.subjects, 2);
    EXPECT_EQ(teacher.counts.submittedPeriods, 1) << "Basic 7 Mathematics; Science is open";
    EXPECT_EQ(teacher.counts.aiDrafts, 2);
    // The teachers' figures add up to the administrator's: 2 papers here and 1 for the class
    // teacher make the school's 3, and 1 submitted period each makes its 2.
    EXPECT_EQ(teacher.counts.assessmentItems, 2) << "the papers of their own Basic 7 periods";
    EXPECT_EQ(teacher.yearLabel, QStringLiteral("2026/2027"));

    const DashboardData classTeacher = loadAs(hill.classTeacher);
    EXPECT_EQ(classTeacher.assignments.size(), 1);
    EXPECT_EQ(classTeacher.counts.submittedPeriods, 1) << "Basic 8 Mathematics";
    EXPECT_EQ(classTeacher.counts.assessmentItems, 1) << "the Basic 8 Mathematics draft";
}

TEST(DashboardServiceTest, SignedOutTheLoadAsksToSignIn) {
    const std::shared_ptr<backend::BackendClient> client = test::signedOutClient();
    // The load has to fail with this text; an empty DashboardData would look like a school without
    // any rows.
    EXPECT_EQ(test::failureOf(DashboardService(*client).load()), QStringLiteral("Please sign in."));
}

} // namespace
