// AdminService against the local backend: school profile, years and terms, counts and audit.
#include "app/core/common/caller.h"
#include "app/core/common/value_notifier.h"
#include "app/core/school/admin_service.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::school::AdminService;

// Gives each test a school of its own in the shared backend, with a service acting as that
// school's administrator. Tests can therefore expect exact row counts without clearing what others
// left.
class AdminServiceTest : public ::testing::Test {
protected:
    // Reads the log directly with SQL and not through the service, so the checks do not rely on
    // the code under test. Filtering by school keeps out rows written by other tests.
    QJsonArray auditRows(const QString& action) {
        return TestBackend::get().sql(
            QStringLiteral("SELECT actor_user_id, entity_id, details FROM public.audit_log "
                           "WHERE school_id = $1::uuid AND action = $2"),
            {school.id, action});
    }
    // Goes through academicYears(), so it sees what a caller of the service sees. An unknown name
    // gives an empty object, whose values then read as false, empty or zero.
    QJsonObject yearNamed(const QString& name) {
        for (const QJsonValue& year : runTask(service.academicYears())) {
            if (year.toObject().value(QStringLiteral("name")).toString() == name)
                return year.toObject();
        }
        return {};
    }

    // Must stay above service: members are initialised in declaration order, and the service is
    // built from this school's administrator client.
    TestSchool school = TestSchool::create();
    AdminService service{*school.admin.client};
};

// Without a session there is no profile and so no school to act for, which calls that need one
// report as a sentence.
TEST(AdminServiceSignedOut, RefusesWithTheLinkMessage) {
    auto client = signedOutClient();
    AdminService service(*client);
    EXPECT_FALSE(runTask(app::Caller::read(*client)).hasProfile());
    // The blank name is reported even though the caller has no school, which shows that input is
    // checked before the school link.
    EXPECT_EQ(failureOf(service.createAcademicYear(QStringLiteral(" "))),
              QStringLiteral("Academic year is required."));
    EXPECT_EQ(failureOf(service.createAcademicYear(QStringLiteral("2026/2027"))),
              QStringLiteral("Your account is not linked to a school."));
    EXPECT_EQ(failureOf(service.users()),
              QStringLiteral("Your account is not linked to a school."));
}

// The fields are positional: name, code, region and district come first. Values are trimmed, the
// code is also put in upper case, and a field left blank is stored as null.
TEST_F(AdminServiceTest, UpdateSchoolNormalisesAndPublishes) {
    runTask(service.updateSchool({QStringLiteral(" Hill School "),
                                  QStringLiteral(" hs-01 "),
                                  QStringLiteral("Ashanti"),
                                  QStringLiteral(" "),
                                  QStringLiteral(" 1 Road "),
                                  {},
                                  {},
                                  {}}));
    QJsonObject row = runTask(service.school());
    EXPECT_EQ(row.value(QStringLiteral("school_code")).toString(), QStringLiteral("HS-01"));
    EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("Hill School"));
    EXPECT_TRUE(row.value(QStringLiteral("district")).isNull());
    // The notifier is reached through the class and not the instance, and after the update it must
    // hold the same row that a fresh read returns.
    EXPECT_EQ(AdminService::schoolProfileNotifier().value().toJsonObject(), row);
    // A blank code and a blank region are treated differently. The code keeps its stored value
    // HS-01, while the region, Ashanti until now, is cleared to null.
    runTask(service.updateSchool(
        {QStringLiteral("Hill School"), QStringLiteral("  "), {}, {}, {}, {}, {}, {}}));
    row = runTask(service.school());
    EXPECT_EQ(row.value(QStringLiteral("school_code")).toString(), QStringLiteral("HS-01"));
    EXPECT_TRUE(row.value(QStringLiteral("region")).isNull());
    // One row for each of the two saved updates. The refused call below comes after this count.
    EXPECT_EQ(auditRows(QStringLiteral("school.updated")).size(), 2);
    EXPECT_EQ(failureOf(service.updateSchool({QStringLiteral("  "), {}, {}, {}, {}, {}, {}, {}})),
              QStringLiteral("School name is required."));
}

// Follows one year through its life: creation with its terms, repair of missing terms, date
// changes, and the switch of the current year. The steps build on each other, so their order
// matters.
TEST_F(AdminServiceTest, YearsTermsAndCurrentYear) {
    runTask(service.createAcademicYear(QStringLiteral(" 2026/2027 ")));
    const QJsonObject year = yearNamed(QStringLiteral("2026/2027"));
    // A year that was not found would also read as false here; the three terms checked next prove
    // that it exists.
    EXPECT_FALSE(year.value(QStringLiteral("is_current")).toBool());
    EXPECT_EQ(year.value(QStringLiteral("terms")).toArray().size(), 3);
    const QJsonArray created = auditRows(QStringLiteral("academic_year.created"));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().toObject().value(QStringLiteral("actor_user_id")).toString(),
              school.admin.userId);
    // Year names are unique per school: a retried creation cannot make a second year.
    EXPECT_EQ(errorCodeOf(service.createAcademicYear(QStringLiteral("2026/2027"))),
              QStringLiteral("23505"));

    const QString yearId = year.value(QStringLiteral("id")).toString();
    // Removes the terms that came with the year, so that the next statement can set up a partly
    // filled one.
    TestBackend::get().sql(
        QStringLiteral("DELETE FROM public.terms WHERE academic_year_id = $1::uuid RETURNING id"),
        {yearId});
    // Odd case and spacing are deliberate. ensureTerms() must recognise 'term 1' and ' Term 3 ' as
    // Term 1 and Term 3, which leaves Term 2 as the only one missing.
    TestBackend::get().sql(
        QStringLiteral(
            "INSERT INTO public.terms (academic_year_id, name) VALUES ($1::uuid, 'term 1'), "
            "($1::uuid, ' Term 3 ') RETURNING id"),
        {yearId});
    runTask(service.ensureTerms(yearId));
    // The second call finds nothing to add and must not write an audit row, hence the single row
    // expected below.
    runTask(service.ensureTerms(yearId));
    const QJsonArray missing = auditRows(QStringLiteral("terms.created_missing"));
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing.first()
                  .toObject()
                  .value(QStringLiteral("details"))
                  .toObject()
                  .value(QStringLiteral("terms"))
                  .toArray(),
              QJsonArray({QStringLiteral("Term 2")}));

    // An administrator of a second school holds the right role but not this year, so the refusal
    // comes from the school check and not from the role.
    TestSchool other = TestSchool::create();
    EXPECT_EQ(failureOf(AdminService(*other.admin.client).ensureTerms(yearId)),
              QStringLiteral("Academic year does not belong to this school."));

    QString termId;
    // Keeps the id of the last term listed. Which term it is does not matter, as the date rules
    // are the same for each.
    for (const QJsonValue& term :
         yearNamed(QStringLiteral("2026/2027")).value(QStringLiteral("terms")).toArray())
        termId = term.toObject().value(QStringLiteral("id")).toString();
    const QDateTime start(QDate(2026, 9, 8), QTime(0, 0));
    EXPECT_EQ(failureOf(service.updateTerm(termId, start, start.addDays(-1))),
              QStringLiteral("Term end date cannot be before the start date."));
    EXPECT_EQ(failureOf(AdminService(*other.admin.client).updateTerm(termId, start, start)),
              QStringLiteral("Term does not belong to this school."));
    // Equal dates are accepted, a term of one day; only an end before the start is refused.
    runTask(service.updateTerm(termId, start, start));
    // An absent start leaves the stored date alone instead of clearing it. The end moves 60 days
    // on from 8 September: 22 days to the end of that month, 31 for October and 7 more give 7
    // November.
    runTask(service.updateTerm(termId, std::nullopt, start.addDays(60)));
    // Casting the dates to text in SQL compares the calendar day as stored, without a conversion
    // through a time zone.
    const QJsonObject stored =
        TestBackend::get()
            .sql(QStringLiteral(
                     "SELECT start_date::text AS s, end_date::text AS e FROM public.terms "
                     "WHERE id = $1::uuid"),
                 {termId})
            .first()
            .toObject();
    EXPECT_EQ(stored.value(QStringLiteral("s")).toString(), QStringLiteral("2026-09-08"));
    EXPECT_EQ(stored.value(QStringLiteral("e")).toString(), QStringLiteral("2026-11-07"));
    // The two refused changes above left no trace, so only the two saved ones count.
    EXPECT_EQ(auditRows(QStringLiteral("term.updated")).size(), 2);

    runTask(service.createAcademicYear(QStringLiteral("2027/2028")));
    runTask(service.setCurrentAcademicYear(yearId));
    // Making the second year current must also take the mark from the first, since a school has
    // one current year at a time. Both switches are audited.
    runTask(service.setCurrentAcademicYear(
        yearNamed(QStringLiteral("2027/2028")).value(QStringLiteral("id")).toString()));
    EXPECT_TRUE(
        yearNamed(QStringLiteral("2027/2028")).value(QStringLiteral("is_current")).toBool());
    EXPECT_FALSE(
        yearNamed(QStringLiteral("2026/2027")).value(QStringLiteral("is_current")).toBool());
    EXPECT_EQ(auditRows(QStringLiteral("academic_year.current_changed")).size(), 2);
    EXPECT_EQ(runTask(service.academicYears())
                  .first()
                  .toObject()
                  .value(QStringLiteral("name"))
                  .toString(),
              QStringLiteral("2027/2028"));
}

TEST_F(AdminServiceTest, CountsUsersAndInvitations) {
    school.addStudent(QStringLiteral("Ama"));
    school.addClass(QStringLiteral("Basic 2"), 2);
    const QString archived = school.addClass(QStringLiteral("Basic 3"), 3);
    // Archives Basic 3 behind the service, so that of the two classes only Basic 2 should be
    // counted.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.classes SET active = false WHERE id = $1::uuid RETURNING id"),
        {archived});
    const QJsonArray counts = runTask(service.setupCounts());
    // The subjects expected are the active ones that belong to no school. Their number depends on
    // the backend's data, so it is queried and not written down here.
    const int catalogue =
        TestBackend::get()
            .sql(
                QStringLiteral("SELECT id FROM public.subjects WHERE school_id IS NULL AND active"))
            .size();
    // Comparing whole arrays also fixes the order of the entries: students, classes, subjects.
    EXPECT_EQ(counts, QJsonArray({QJsonObject{{QStringLiteral("key"), QStringLiteral("students")},
                                              {QStringLiteral("count"), 1}},
                                  QJsonObject{{QStringLiteral("key"), QStringLiteral("classes")},
                                              {QStringLiteral("count"), 1}},
                                  QJsonObject{{QStringLiteral("key"), QStringLiteral("subjects")},
                                              {QStringLiteral("count"), catalogue}}}));
    school.addStaff(QStringLiteral("teacher"), QStringLiteral("Zed"));
    EXPECT_EQ(
        runTask(service.users()).first().toObject().value(QStringLiteral("full_name")).toString(),
        QStringLiteral("Zed"));
    // The teacher was added by the fixture as a finished account, so no invitation exists for the
    // school.
    EXPECT_EQ(runTask(service.invitations()).size(), 0);
}

// Row rules turn a change a caller may not make into one of no rows: the call fails with a
// sentence, changes nothing and records nothing.
TEST_F(AdminServiceTest, ChangesRowRulesRefuseFailWithoutAnAuditRow) {
    const QString yearId = school.addYear(QStringLiteral("2026/2027"));
    // The term is inserted with SQL and without dates. That writes no school.updated or
    // term.updated row and leaves a null start date, which the end of the test relies on.
    const QString termId =
        TestBackend::get()
            .sql(QStringLiteral("INSERT INTO public.terms (academic_year_id, name) "
                                "VALUES ($1::uuid, 'Term 1') RETURNING id"),
                 {yearId})
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    const StaffAccount teacher = school.addStaff(QStringLiteral("teacher"), QStringLiteral("Tina"));
    const QString schoolNotSaved =
        QStringLiteral("The school profile was not saved: only an administrator of a school that "
                       "is not suspended can change it.");
    const QString termNotSaved =
        QStringLiteral("The term dates were not saved: only an administrator of a school that is "
                       "not suspended can change them.");
    const QDateTime start(QDate(2026, 9, 8), QTime(0, 0));
    // Runs the same two changes for each refused caller. Both inputs are valid, so the failure can
    // only come from who is asking; the name is printed because two callers share these lines.
    const auto attempts = [&](AdminService& as, const QString& who) {
        EXPECT_EQ(
            failureOf(as.updateSchool({QStringLiteral("Renamed"), {}, {}, {}, {}, {}, {}, {}})),
            schoolNotSaved)
            << who.toStdString();
        EXPECT_EQ(failureOf(as.updateTerm(termId, start, start.addDays(60))), termNotSaved)
            << who.toStdString();
    };
    AdminService asTeacher(*teacher.client);
    // Runs while the school is still active, so the teacher is refused for the role alone.
    attempts(asTeacher, QStringLiteral("a teacher"));
    // From here on the administrator has the right role, and only the suspended status stands in
    // the way.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.schools SET platform_status = 'suspended' WHERE id = "
                       "$1::uuid RETURNING id"),
        {school.id});
    attempts(service, QStringLiteral("the administrator of a suspended school"));

    // Reads the stored rows outside the service, since an error message alone does not prove that
    // nothing was written. Both ids are fixed, so the join yields one row.
    const QJsonObject stored =
        TestBackend::get()
            .sql(QStringLiteral("SELECT s.name, t.start_date FROM public.schools s, public.terms t "
                                "WHERE s.id = $1::uuid AND t.id = $2::uuid"),
                 {school.id, termId})
            .first()
            .toObject();
    EXPECT_NE(stored.value(QStringLiteral("name")).toString(), QStringLiteral("Renamed"));
    EXPECT_TRUE(stored.value(QStringLiteral("start_date")).isNull());
    EXPECT_TRUE(auditRows(QStringLiteral("school.updated")).isEmpty());
    EXPECT_TRUE(auditRows(QStringLiteral("term.updated")).isEmpty());
}

// Performs three different audited actions and expects them back in reverse order.
TEST_F(AdminServiceTest, ActivityHistoryIsTheAdministratorsNewestFirst) {
    runTask(service.updateSchool({QStringLiteral("Hill School"), {}, {}, {}, {}, {}, {}, {}}));
    runTask(service.createAcademicYear(QStringLiteral("2026/2027")));
    runTask(service.setCurrentAcademicYear(
        yearNamed(QStringLiteral("2026/2027")).value(QStringLiteral("id")).toString()));
    // The fixture chose the administrator's name, so it is read from the database to compare with
    // the name the history shows for the actor.
    const QString adminName =
        TestBackend::get()
            .sql(QStringLiteral("SELECT full_name FROM public.school_users WHERE id = $1::uuid"),
                 {school.admin.userId})
            .first()
            .toObject()
            .value(QStringLiteral("full_name"))
            .toString();
    QStringList actions;
    for (const QJsonObject& row : runTask(service.activityHistory())) {
        actions.append(row.value(QStringLiteral("action")).toString());
        EXPECT_EQ(row.value(QStringLiteral("actor_name")).toString(), adminName);
        EXPECT_FALSE(row.value(QStringLiteral("created_at")).toString().isEmpty());
    }
    // The full list is compared, so each action must leave one row: creating a year adds no
    // separate entry for its terms.
    EXPECT_EQ(actions, QStringList({QStringLiteral("academic_year.current_changed"),
                                    QStringLiteral("academic_year.created"),
                                    QStringLiteral("school.updated")}));
    // The teacher belongs to the same school, so the refusal depends on the role and not on the
    // school.
    const StaffAccount teacher = school.addStaff(QStringLiteral("teacher"), QStringLiteral("Tina"));
    EXPECT_EQ(failureOf(AdminService(*teacher.client).activityHistory()),
              QStringLiteral("Only a school administrator can view the school activity history."));
}

} // namespace
} // namespace velmora::test
