// The staffing classification register against the local backend: who is listed, saving twice,
// and the refusals, among them an upsert naming another school's staff member.
#include "app/core/statistics/ges_staffing_details_service.h"
#include "app/core/statistics/ges_staffing_statistics.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::statistics::GesClassification;
using app::statistics::GesStaffingDetail;
using app::statistics::GesStaffingDetailsService;

// Saves and lists staffing classifications as different signed-in people and compares what the
// service reports with the rows found in the database. The helpers go to the database by SQL: one
// sets up a staff profile, another reads the stored classifications, so a refusal can be confirmed
// without relying on the service. The tests create their own schools and accounts, apart from the
// last, which uses a signed-out client to show what is refused without a session.
void setProfile(const TestSchool& school, const StaffAccount& staff, const QString& status,
                const QString& qualification) {
    // Works whether or not the member already has a profile, since a second insert becomes an
    // update. NULLIF turns an empty qualification into NULL, but one made of spaces is stored as
    // it is, which the listing test uses.
    TestBackend::get().sql(
        "INSERT INTO public.staff_profiles (staff_user_id, school_id, status, qualification) "
        "VALUES ($1::uuid, $2::uuid, $3, NULLIF($4, '')) ON CONFLICT (staff_user_id) DO UPDATE "
        "SET status = excluded.status, qualification = excluded.qualification RETURNING "
        "staff_user_id",
        {staff.userId, school.id, status, qualification});
}

// The pointer leads into the caller's list and is valid for as long as that list lives. An unknown
// id gives nullptr.
const GesStaffingDetail* find(const QList<GesStaffingDetail>& records, const QString& id) {
    for (const GesStaffingDetail& record : records)
        if (record.id == id)
            return &record;
    return nullptr;
}

QJsonArray storedRows(const QString& staffUserId) {
    return TestBackend::get().sql(
        "SELECT school_id, gender, reporting_level, updated_by FROM public.ges_staffing_details "
        "WHERE staff_user_id = $1::uuid",
        {staffUserId});
}

TEST(GesStaffingDetailsServiceTest, ListsCurrentStaffAndSavesOneRowEach) {
    const TestSchool school = TestSchool::create(QStringLiteral("Hill Basic"));
    const StaffAccount ama = school.addStaff("teacher", QStringLiteral("Ama Mensah"));
    const StaffAccount gone = school.addStaff("teacher", QStringLiteral("Gone Teacher"));
    const StaffAccount away = school.addStaff("class_teacher", QStringLiteral("Away Teacher"));
    const StaffAccount deputy = school.addStaff("school_admin", QStringLiteral("Deputy Head"));
    // The profiles cover the cases of the listing: a qualification with spaces around it, an
    // inactive member, and one on leave whose qualification is blank. The deputy is left with no
    // profile row.
    setProfile(school, ama, "active", " B.Ed ");
    setProfile(school, gone, "inactive", "Dip");
    setProfile(school, away, "on_leave", "  ");
    TestBackend::get().sql("DELETE FROM public.staff_profiles WHERE staff_user_id = $1::uuid "
                           "RETURNING staff_user_id",
                           {deputy.userId});

    GesStaffingDetailsService service(*school.admin.client);
    // Two people save the same member with different values. The second save must overwrite the
    // first and record the deputy as the one who updated it.
    runTask(service.save({ama.userId, "female", "trained", "JHS"}));
    runTask(GesStaffingDetailsService(*deputy.client)
                .save({ama.userId, "female", "untrained", "Primary"}));
    const QJsonArray rows = storedRows(ama.userId);
    ASSERT_EQ(rows.size(), 1) << "saving twice keeps one row";
    EXPECT_EQ(rows[0]["reporting_level"].toString(), "Primary");
    EXPECT_EQ(rows[0]["updated_by"].toString(), deputy.userId);

    const QList<GesStaffingDetail> records = runTask(service.load());
    // An account without a profile is still listed, and so is a member on leave; the inactive one
    // is not.
    EXPECT_EQ(records.size(), 4) << "the administrator, the deputy, Ama and the teacher on leave";
    EXPECT_EQ(find(records, gone.userId), nullptr) << "an inactive member is left out";
    const GesStaffingDetail* amaRecord = find(records, ama.userId);
    ASSERT_NE(amaRecord, nullptr);
    EXPECT_EQ(amaRecord->teacherTrainingStatus, "untrained");
    EXPECT_EQ(amaRecord->qualification, "B.Ed");
    const GesStaffingDetail* awayRecord = find(records, away.userId);
    ASSERT_NE(awayRecord, nullptr);
    // Away was never classified, so the gender is unset, and the qualification of two spaces
    // counts as none.
    EXPECT_FALSE(awayRecord->gender);
    EXPECT_FALSE(awayRecord->qualification);
    EXPECT_EQ(records.first().fullName, "Head Hill Basic")
        << "the directory's order, names descending";
    // Descending order puts Head first, then Deputy and Away, and Ama last.
    EXPECT_EQ(records.last().fullName, "Ama Mensah");

    // The statistics are loaded for the same school and must agree with the list on who counts as
    // staff.
    const app::statistics::GesStaffingStatistics preview =
        runTask(app::statistics::GesStaffingStatisticsService(*school.admin.client).load());
    EXPECT_EQ(preview.staffCount, 4);
    // Ama's. The blank one of the teacher on leave is not counted, nor is that of the inactive
    // member.
    EXPECT_EQ(preview.qualificationsRecorded, 1);
    EXPECT_EQ(preview.missingHrProfiles, 1) << "the deputy";
}

TEST(GesStaffingDetailsServiceTest, AnotherSchoolsStaffMemberIsRefused) {
    const TestSchool school = TestSchool::create(QStringLiteral("Hill Basic"));
    const TestSchool other = TestSchool::create(QStringLiteral("Other Basic"));
    const StaffAccount theirs = other.addStaff("teacher", QStringLiteral("Their Teacher"));
    // The other school classifies its teacher first, so our save meets an existing row for the
    // same person. An upsert that went through would change that row, and the checks below would
    // show it.
    runTask(GesStaffingDetailsService(*other.admin.client)
                .save({theirs.userId, "male", "trained", "KG"}));

    GesStaffingDetailsService ours(*school.admin.client);
    EXPECT_EQ(failureOf(ours.save({theirs.userId, "female", "untrained", "JHS"})),
              "You do not have permission to use another school's data.");
    const QJsonArray rows = storedRows(theirs.userId);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["school_id"].toString(), other.id) << "the row stays with its school";
    EXPECT_EQ(rows[0]["gender"].toString(), "male");
    // The list is a temporary that ends with this statement, so the result is compared with
    // nullptr and not kept.
    EXPECT_EQ(find(runTask(ours.load()), theirs.userId), nullptr);

    // This teacher belongs to the right school and names their own record, so the refusal can only
    // come from the role. The test asks for some failure, not for a particular text.
    const StaffAccount teacher = school.addStaff("teacher", QStringLiteral("Our Teacher"));
    EXPECT_FALSE(failureOf(GesStaffingDetailsService(*teacher.client)
                               .save({teacher.userId, "male", "trained", "JHS"}))
                     .isEmpty())
        << "a teacher cannot classify";
    EXPECT_TRUE(storedRows(teacher.userId).isEmpty());
}

TEST(GesStaffingDetailsServiceTest, RefusesBeforeSending) {
    // Without a session a valid classification fails as well, but with another message. That shows
    // the values are checked before the sign-in.
    const auto nobody = signedOutClient();
    GesStaffingDetailsService service(*nobody);
    // Each entry has one wrong value and is otherwise valid: a capital in the gender, a capital in
    // the training status, a level in small letters, and an empty gender. Unlike the enrolment
    // counts, the match is exact, including case.
    const QList<GesClassification> invalid{{"u", "Male", "trained", "JHS"},
                                           {"u", "male", "Trained", "JHS"},
                                           {"u", "male", "trained", "jhs"},
                                           {"u", "", "trained", "JHS"}};
    for (const GesClassification& classification : invalid)
        EXPECT_EQ(failureOf(service.save(classification)), "Invalid staffing classification.");
    // The same entry with all its values valid gets past the first check and stops at the missing
    // session.
    EXPECT_EQ(failureOf(service.save({"u", "male", "trained", "JHS"})),
              "Sign in before saving staffing data.");
}

} // namespace
} // namespace velmora::test
