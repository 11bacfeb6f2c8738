// A seat that a link someone else held made waits for its owner's word once the owner proves the
// address. School M's administrator makes an account for the owner's address through M's own
// copied link and keeps the seat; the owner's recovery link proves the address. The seat then
// grants nothing and holds the owner in no school: the owner accepts it (kept as it was) or
// declines it, and another school's invitation, an operator's role or a school of the owner's own
// lets it go; M keeps everything that named the seat. Tried through the auth, REST and functions.
#include "tests/server/account_roads.h"
#include "tests/server/link_holder.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <functional>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace velmora::test {
namespace {

using ::testing::HasSubstr;

// The owner of the address, signed in after setting the first password through a recovery link.
struct Owner {
    Device device;
    std::string token;

    void proveAndSignIn(const std::string& email) {
        const std::string recovery = device.recoverySession(email, kDeepLink + "?recover=1");
        ASSERT_FALSE(recovery.empty());
        ASSERT_EQ(device.setPassword(recovery, "owner-secret").status, 200);
        const Answer signedIn = device.signIn(email, "owner-secret");
        ASSERT_EQ(signedIn.status, 200) << signedIn.raw.body;
        token = signedIn.text("access_token");
    }
    nlohmann::json read(const std::string& target) const {
        return device.send("GET", target, nullptr, token).body;
    }
    nlohmann::json invitations() const {
        return device.rpc(token, "velmora_my_teacher_invitations", {}).body;
    }
};

// A day of staff attendance that school M recorded for the seat: the school's data that names it.
std::string recordAttendance(const School& school, const std::string& userId) {
    return sqlId("INSERT INTO public.staff_attendance (school_id, staff_user_id, attendance_date, "
                 "status) VALUES ($1::uuid, $2::uuid, current_date, 'present') RETURNING id",
                 {QString::fromStdString(school.id), QString::fromStdString(userId)});
}

// The seat that the attendance names now: its account, school, role, name and profile status.
QJsonObject seatOfAttendance(const std::string& attendanceId) {
    const QJsonArray rows = TestBackend::get().sql(
        "SELECT u.id, u.school_id, u.role, u.full_name, p.status FROM public.staff_attendance a "
        "JOIN public.school_users u ON u.id = a.staff_user_id "
        "LEFT JOIN public.staff_profiles p ON p.staff_user_id = u.id WHERE a.id = $1::uuid",
        {QString::fromStdString(attendanceId)});
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

// While the seat waits: the owner reads no staff row of its own and none of M's, and finds the
// seat among its pending invitations, answerable.
void expectWaiting(const Owner& owner, const LinkHolder& holder, const char* road) {
    EXPECT_EQ(owner.read("/rest/v1/school_users?select=role&id=eq." + holder.userId),
              nlohmann::json::array())
        << road;
    EXPECT_EQ(owner.read("/rest/v1/school_users?select=id&school_id=eq." + holder.school.id),
              nlohmann::json::array())
        << road << ": the waiting seat grants nothing";
    EXPECT_EQ(owner.read("/rest/v1/students?select=id"), nlohmann::json::array()) << road;
    const nlohmann::json listed = owner.invitations();
    ASSERT_TRUE(listed.is_array() && !listed.empty()) << road << ": " << listed.dump();
    EXPECT_EQ(listed[0].value("state", ""), "waiting_seat") << road;
    EXPECT_EQ(listed[0].value("school_code", ""), holder.school.code) << road;
    EXPECT_EQ(listed[0].value("can_accept", false), true) << road;
}

// The owner lets the waiting seat go on each road; the owner then belongs where that road leads,
// and M keeps the attendance on an inactive seat of the same name and role that no account of the
// owner's is.
TEST(WaitingSeatTest, AHeldSeatWaitsGrantsNothingAndEachRoadLetsItGo) {
    struct Case {
        const char* road;
        // Lets the seat go; returns the owner's staff row afterwards as the owner reads it.
        std::function<nlohmann::json(Owner&, const LinkHolder&)> letGo;
        nlohmann::json role;
    };
    const std::vector<Case> cases = {
        {"declined",
         [](Owner& owner, const LinkHolder& holder) {
             const Answer declined = owner.device.rpc(owner.token, "velmora_answer_waiting_seat",
                                                      {{"p_accept", false}});
             EXPECT_EQ(declined.status, 200) << declined.raw.body;
             EXPECT_EQ(owner.invitations(), nlohmann::json::array());
             return owner.read("/rest/v1/school_users?select=role&id=eq." + holder.userId);
         },
         nlohmann::json::array()},
        {"another school's invitation accepted",
         [](Owner& owner, const LinkHolder& holder) {
             const School other = School::create();
             const Device administrator;
             const nlohmann::json link = other.inviteTeacher(administrator, holder.email);
             const Answer accepted =
                 owner.device.rpc(owner.token, "velmora_accept_my_teacher_invitation",
                                  {{"p_invitation_id", link.at("invitationId")}});
             EXPECT_EQ(accepted.status, 200) << accepted.raw.body;
             return owner.read("/rest/v1/school_users?select=role&id=eq." + holder.userId);
         },
         nlohmann::json::array({{{"role", "teacher"}}})},
        {"made an operator",
         [](Owner& owner, const LinkHolder& holder) {
             const CommandResult made = makeOperator(holder.email);
             EXPECT_EQ(made.output, "The account is now a platform operator.");
             return owner.read("/rest/v1/school_users?select=role&id=eq." + holder.userId);
         },
         nlohmann::json::array({{{"role", "platform_admin"}}})},
        {"a school of the owner's own registered",
         [](Owner& owner, const LinkHolder& holder) {
             const Answer registered = owner.device.rpc(
                 owner.token, "register_school",
                 {{"school_name", "Owner's School"},
                  {"school_code",
                   "OWS" + QUuid::createUuid().toString(QUuid::Id128).left(9).toStdString()},
                  {"region", "Volta"},
                  {"district", "Ho"},
                  {"school_email", ""},
                  {"phone", "0244123456"},
                  {"admin_name", "Kwame Mensah"}});
             EXPECT_EQ(registered.status, 200) << registered.raw.body;
             return owner.read("/rest/v1/school_users?select=role&id=eq." + holder.userId);
         },
         nlohmann::json::array({{{"role", "school_admin"}}})},
    };
    for (const Case& c : cases) {
        LinkHolder holder(freshAddress("held-seat"));
        holder.makeAccount();
        const std::string attendance = recordAttendance(holder.school, holder.userId);
        Owner owner;
        owner.proveAndSignIn(holder.email);
        holder.expectShutOut(c.road);
        expectWaiting(owner, holder, c.road);

        EXPECT_EQ(c.letGo(owner, holder), c.role) << c.road;
        const QJsonObject kept = seatOfAttendance(attendance);
        EXPECT_NE(kept.value("id").toString().toStdString(), holder.userId) << c.road;
        EXPECT_EQ(kept.value("school_id").toString().toStdString(), holder.school.id) << c.road;
        EXPECT_EQ(kept.value("role").toString(), "teacher") << c.road;
        EXPECT_EQ(kept.value("full_name").toString(), "Kwame Mensah") << c.road;
        EXPECT_EQ(kept.value("status").toString(), "inactive") << c.road;
        EXPECT_EQ(owner.invitations(), nlohmann::json::array()) << c.road;
    }
}

// A teacher who accepted the link that the teacher's own school e-mailed, worked, and later set a
// new password through a recovery link finds the seat waiting once, accepts it, and has it back as
// it was: the same role and school, the work that names it, and the school's data to read.
TEST(WaitingSeatTest, ATeacherWhoAcceptedTheirOwnSchoolsLinkKeepsTheirWorkAfterOneAccept) {
    const School school = School::create();
    const Device administrator;
    Owner teacher;
    const std::string email = freshAddress("own-link");
    const Answer accepted = teacher.device.send(
        "POST", "/functions/v1/send-teacher-invitation",
        acceptance(school.inviteTeacher(administrator, email), "first-secret", false));
    ASSERT_TRUE(accepted.succeeded()) << accepted.raw.body;
    const Answer first = teacher.device.signIn(email, "first-secret");
    ASSERT_EQ(first.status, 200);
    const std::string userId = first.body.at("user").at("id").get<std::string>();
    const std::string attendance = recordAttendance(school, userId);

    teacher.proveAndSignIn(email);
    EXPECT_EQ(teacher.read("/rest/v1/school_users?select=id&school_id=eq." + school.id),
              nlohmann::json::array());
    const Answer refusal =
        teacher.device.rpc(teacher.token, "velmora_answer_waiting_seat", {{"p_accept", nullptr}});
    EXPECT_EQ(refusal.status, 400) << refusal.raw.body;
    const Answer kept =
        teacher.device.rpc(teacher.token, "velmora_answer_waiting_seat", {{"p_accept", true}});
    EXPECT_EQ(kept.status, 200) << kept.raw.body;
    EXPECT_EQ(teacher.read("/rest/v1/school_users?select=role,school_id&id=eq." + userId),
              nlohmann::json::array({{{"role", "teacher"}, {"school_id", school.id}}}));
    EXPECT_EQ(teacher.read("/rest/v1/school_users?select=id&school_id=eq." + school.id).size(), 2u);
    EXPECT_EQ(seatOfAttendance(attendance).value("id").toString().toStdString(), userId);
    EXPECT_EQ(seatOfAttendance(attendance).value("status").toString(), "active");
    EXPECT_EQ(teacher.invitations(), nlohmann::json::array());
    const Answer again =
        teacher.device.rpc(teacher.token, "velmora_answer_waiting_seat", {{"p_accept", true}});
    EXPECT_EQ(again.status, 400) << again.raw.body;
    EXPECT_THAT(again.text("message"), HasSubstr("No school seat is waiting"));
}

} // namespace
} // namespace velmora::test
