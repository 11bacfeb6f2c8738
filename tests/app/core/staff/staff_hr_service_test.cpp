// StaffHrService against the local backend.
#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/staff/staff_hr_service.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::staff::StaffHrService;

// Exercises StaffHrService against the backend, as the administrator of a fresh school with one
// teacher. Most tests write through the service and read back, either through it or with direct
// SQL where the stored columns matter. Expected failures are compared by message or by error code.
// A second school, made inside some tests, shows that its administrator cannot reach the first
// one's rows.
class StaffHrServiceTest : public ::testing::Test {
protected:
    // Must be declared first: the teacher is added to this school and the service uses its
    // administrator's client, and members are initialised in order.
    TestSchool school = TestSchool::create();
    StaffAccount teacher = school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kwame"));
    StaffHrService service{*school.admin.client};
    // A fixed day keeps the leave and attendance cases independent of the date on which the tests
    // run.
    const QDate day{2026, 3, 10};
};

// Reading the caller while signed out succeeds and only reports that there is no profile. The
// service is what turns this into a failure with a message for the user.
TEST_F(StaffHrServiceTest, SignedOutFailsWithoutAProfile) {
    auto client = signedOutClient();
    StaffHrService signedOut(*client);
    EXPECT_FALSE(runTask(app::Caller::read(*client)).hasProfile());
    EXPECT_EQ(failureOf(signedOut.staff()),
              QStringLiteral("Your school profile could not be found."));
}

TEST_F(StaffHrServiceTest, StaffListsEveryAccountWithItsProfile) {
    // Deletes the profile directly, leaving an account without one. Such an account must still be
    // listed, with a null profile, so the list has to start from the accounts and not from the
    // profiles.
    TestBackend::get().sql(
        QStringLiteral("DELETE FROM public.staff_profiles WHERE staff_user_id = $1::uuid "
                       "RETURNING staff_user_id"),
        {teacher.userId});
    const QJsonArray staff = runTask(service.staff());
    // The two are the administrator and the teacher of the fixture.
    ASSERT_EQ(staff.size(), 2);
    EXPECT_EQ(staff.first().toObject().value(QStringLiteral("full_name")).toString(),
              QStringLiteral("Kwame"));
    EXPECT_TRUE(staff.first().toObject().value(QStringLiteral("staff_profiles")).isNull());
}

TEST_F(StaffHrServiceTest, AttendanceIsOneRowPerPersonAndDay) {
    runTask(service.saveAttendance(day, teacher.userId, QStringLiteral("late")));
    // Fills columns that saveAttendance takes no value for. The second save for the same person
    // and day must reuse the row and clear both, so that a note about being late does not stay on
    // a "present" mark.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.staff_attendance SET note = 'bus', check_in = '08:10' "
                       "WHERE staff_user_id = $1::uuid RETURNING id"),
        {teacher.userId});
    runTask(service.saveAttendance(day, teacher.userId, QStringLiteral("present")));
    const QJsonArray rows = runTask(service.attendance(day));
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    EXPECT_EQ(row.value(QStringLiteral("status")).toString(), QStringLiteral("present"));
    EXPECT_TRUE(row.value(QStringLiteral("note")).isNull());
    EXPECT_TRUE(row.value(QStringLiteral("check_in")).isNull());
}

// Marking many staff at once is one request: a refused row leaves the whole day as it was.
TEST_F(StaffHrServiceTest, MarkingManyStoresAllOrNone) {
    const StaffAccount esi =
        school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Esi"));
    // Its administrator serves as the person this school may not mark.
    const TestSchool other = TestSchool::create();
    runTask(service.saveAttendance(day, teacher.userId, QStringLiteral("late")));
    // Lists each stored row as its status and whether this school's administrator recorded it, for
    // example "late:true". The order follows the user ids, which the test does not choose, so the
    // later checks expect the same text for all three people.
    const auto statuses = [this] {
        QStringList stored;
        for (const QJsonValue& row : TestBackend::get().sql(
                 QStringLiteral("SELECT status || ':' || (recorded_by = $2::uuid)::text AS s "
                                "FROM public.staff_attendance WHERE school_id = $1::uuid "
                                "ORDER BY staff_user_id"),
                 {school.id, school.admin.userId}))
            stored.append(row.toObject().value(QStringLiteral("s")).toString());
        return stored.join(QLatin1Char(','));
    };

    // The foreign id stands between two valid ones. If the rows were saved one by one, Esi would
    // already be marked absent when the second is refused. 42501 is PostgreSQL's code for
    // insufficient privilege.
    EXPECT_EQ(errorCodeOf(service.saveAttendanceForAll(
                  day, {esi.userId, other.admin.userId, teacher.userId}, QStringLiteral("absent"))),
              QStringLiteral("42501"));
    // One row, still late: neither was Esi added nor the teacher's mark changed.
    EXPECT_EQ(statuses(), QStringLiteral("late:true"));

    // Mixes new rows with one that exists: the teacher's late mark is replaced while the other two
    // are added.
    runTask(service.saveAttendanceForAll(day, {esi.userId, teacher.userId, school.admin.userId},
                                         QStringLiteral("present")));
    EXPECT_EQ(statuses(), QStringLiteral("present:true,present:true,present:true"));
    // An empty list succeeds and changes nothing; it does not mean the whole staff.
    runTask(service.saveAttendanceForAll(day, {}, QStringLiteral("absent")));
    EXPECT_EQ(statuses(), QStringLiteral("present:true,present:true,present:true"));
    EXPECT_EQ(failureOf(StaffHrService(*signedOutClient())
                            .saveAttendanceForAll(day, {esi.userId}, QStringLiteral("absent"))),
              QStringLiteral("Your school profile could not be found."));
}

// Takes one record from pending to approved to rejected, then tries to reach it from another
// school, and last deletes it. Each stage relies on the state the one before left behind.
TEST_F(StaffHrServiceTest, LeaveDatesApprovalAndNotes) {
    EXPECT_EQ(failureOf(service.createLeave(
                  {teacher.userId, QStringLiteral("sick"), day, day.addDays(-1), {}})),
              QStringLiteral("Leave end date cannot be before the start date."));
    // Leave of a single day is allowed, as only an end before the start is refused. The reason
    // holds nothing but spaces and is stored as null.
    runTask(service.createLeave(
        {teacher.userId, QStringLiteral("sick"), day, day, QStringLiteral("   ")}));
    QJsonObject record = runTask(service.leaveRecords()).first().toObject();
    EXPECT_TRUE(record.value(QStringLiteral("reason")).isNull());
    EXPECT_EQ(record.value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
    EXPECT_EQ(record.value(QStringLiteral("school_users"))
                  .toObject()
                  .value(QStringLiteral("full_name"))
                  .toString(),
              QStringLiteral("Kwame"));
    const QString id = record.value(QStringLiteral("id")).toString();
    // Approval stores who gave it and trims the note, so " ok " becomes "ok".
    runTask(service.updateLeaveStatus({id, QStringLiteral("approved"), QStringLiteral(" ok ")}));
    record = runTask(service.leaveRecords()).first().toObject();
    EXPECT_EQ(record.value(QStringLiteral("approved_by")).toString(), school.admin.userId);
    EXPECT_EQ(record.value(QStringLiteral("admin_note")).toString(), QStringLiteral("ok"));
    // Rejecting must clear the approver as well as the old note, or the record would still name
    // someone as having approved it.
    runTask(service.updateLeaveStatus({id, QStringLiteral("rejected"), QString()}));
    record = runTask(service.leaveRecords()).first().toObject();
    EXPECT_TRUE(record.value(QStringLiteral("approved_by")).isNull());
    EXPECT_TRUE(record.value(QStringLiteral("admin_note")).isNull());

    TestSchool other = TestSchool::create();
    StaffHrService otherService(*other.admin.client);
    // Deleting another school's record raises no error here. That nothing was removed shows only
    // later, when the first school reads the record again.
    runTask(otherService.deleteLeave(id));
    // Unlike the delete, an update that reaches no row is reported as a failure.
    EXPECT_EQ(failureOf(otherService.updateLeaveStatus({id, QStringLiteral("approved"), {}})),
              app::MySchool::rowNotFound);
    EXPECT_EQ(runTask(otherService.leaveRecords()).size(), 0);
    // Only some error code is required here, not a particular one; an empty code would mean that
    // the call went through.
    EXPECT_NE(errorCodeOf(
                  otherService.createLeave({teacher.userId, QStringLiteral("sick"), day, day, {}})),
              QString());
    EXPECT_NE(
        errorCodeOf(otherService.saveAttendance(day, teacher.userId, QStringLiteral("absent"))),
        QString());
    // Still rejected: neither the delete nor the approval from the other school had an effect.
    EXPECT_EQ(runTask(service.leaveRecords())
                  .first()
                  .toObject()
                  .value(QStringLiteral("status"))
                  .toString(),
              QStringLiteral("rejected"));
    runTask(service.deleteLeave(id));
    EXPECT_EQ(runTask(service.leaveRecords()).size(), 0);
}

// Covers the checks made before a profile is saved, how blank and padded texts are stored, and the
// border between schools.
TEST_F(StaffHrServiceTest, ProfileRulesAndBlankTexts) {
    app::staff::StaffProfileForm own;
    own.staffUserId = school.admin.userId;
    own.status = QStringLiteral("inactive");
    own.employmentType = QStringLiteral("full_time");
    EXPECT_EQ(failureOf(service.saveProfile(own)),
              QStringLiteral("You cannot deactivate your own staff account."));
    // Only "inactive" is refused for one's own account; setting oneself on leave is allowed.
    own.status = QStringLiteral("on_leave");
    runTask(service.saveProfile(own));

    app::staff::StaffProfileForm form;
    form.staffUserId = teacher.userId;
    form.status = QStringLiteral("inactive");
    form.employmentType = QStringLiteral("contract");
    form.contractStart = QDate(2026, 1, 10);
    // One day before the start, the smallest gap that must be refused.
    form.contractEnd = QDate(2026, 1, 9);
    EXPECT_EQ(failureOf(service.saveProfile(form)),
              QStringLiteral("Contract end date cannot be before the contract start date."));
    // A contract may have a start and no end. Without an end there is nothing to compare, so the
    // save goes through.
    form.contractEnd = std::nullopt;
    // A job title of spaces is stored as null, while the department keeps its text without the
    // outer spaces.
    form.jobTitle = QStringLiteral("  ");
    form.department = QStringLiteral(" Science ");
    runTask(service.saveProfile(form));
    // Reads the columns directly to see what was stored. The cast turns the date into text, so
    // that it compares as 2026-01-10.
    const QJsonObject profile =
        TestBackend::get()
            .sql(QStringLiteral(
                     "SELECT status, job_title, department, contract_start::text AS start "
                     "FROM public.staff_profiles WHERE staff_user_id = $1::uuid"),
                 {teacher.userId})
            .first()
            .toObject();
    EXPECT_EQ(profile.value(QStringLiteral("status")).toString(), QStringLiteral("inactive"));
    EXPECT_TRUE(profile.value(QStringLiteral("job_title")).isNull());
    EXPECT_EQ(profile.value(QStringLiteral("department")).toString(), QStringLiteral("Science"));
    EXPECT_EQ(profile.value(QStringLiteral("start")).toString(), QStringLiteral("2026-01-10"));

    // Another school's administrator can neither re-home nor change the profile.
    TestSchool other = TestSchool::create();
    // The form is the one just saved with a new status, so its values are not what causes the
    // refusal.
    form.status = QStringLiteral("active");
    EXPECT_EQ(errorCodeOf(StaffHrService(*other.admin.client).saveProfile(form)),
              QStringLiteral("42501"));
}

} // namespace
} // namespace velmora::test
