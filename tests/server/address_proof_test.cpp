// An address is its owner's only when a link that reached its own mailbox, and that nobody else
// holds, proves it. A teacher invitation's link is held by its administrator too (the create
// answer carries it for "Copy link"), and anyone can register a school: an account made through
// such a link works for the inviting school and for nothing else (another school's portal or
// teacher seat, the operator's role) until the owner's first proof, which drops what the link's
// holder set. Each road is taken as an attacker would, from outside, through the auth, REST and
// functions.
#include "tests/server/account_roads.h"
#include "tests/server/link_holder.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace velmora::test {
namespace {

using ::testing::HasSubstr;

const std::string kProofFirst = "Confirm that this email address is yours first";

// A parent of school V, whose portal invitation came before the holder's link (the account then
// has no password yet) or after it (the link made the account, or adopted a sign-up of the
// holder's own that was never confirmed). The holder signs in as the address but claims nothing of
// V's (the claim says to prove the address first, with the portal's own button) and reads no
// learner; the parent's recovery link proves the address and shuts the holder out,
// and the parent claims the portal and reads the child.
TEST(AddressProofTest, AnAccountMadeThroughAnotherSchoolsLinkNeverReachesAParentsLearner) {
    struct Case {
        const char* road;
        bool invitedBeforeTheLink;
        bool holderLetsTheSeatGo;
        bool overOwnSignUp;
    };
    const std::vector<Case> cases = {
        {"a parent invited before the link, the holder's seat let go", true, true, false},
        {"a parent invited after the link, the holder's seat kept", false, false, false},
        {"a parent invited after the link adopted the holder's own sign-up", false, true, true},
    };
    for (const Case& c : cases) {
        const School parents = School::create();
        const Device parentsAdministrator;
        const Device parent;
        LinkHolder holder(freshAddress("parent"));
        const std::string access = parents.parentAccess(holder.email);
        auto invite = [&] {
            const Answer invited = parentsAdministrator.send(
                "POST", "/functions/v1/send-portal-invitation",
                {{"portalAccessId", access}, {"appUrl", "https://elsewhere.example"}},
                parents.adminToken);
            EXPECT_TRUE(invited.succeeded()) << c.road << ": " << invited.raw.body;
        };

        if (c.invitedBeforeTheLink)
            invite();
        holder.makeAccount(c.overOwnSignUp);
        ASSERT_FALSE(holder.token.empty()) << c.road;
        EXPECT_EQ(holder.staffRow(),
                  nlohmann::json::array({{{"role", "teacher"}, {"school_id", holder.school.id}}}))
            << c.road << ": the account works for the school whose link made it";
        if (c.holderLetsTheSeatGo)
            holder.removeStaffRow();
        if (!c.invitedBeforeTheLink)
            invite();

        const Answer claimed = holder.device.rpc(holder.token, "claim_portal_access",
                                                 {{"p_school_code", parents.code}});
        EXPECT_EQ(claimed.status, 400) << c.road << ": " << claimed.raw.body;
        EXPECT_THAT(claimed.text("message"), HasSubstr(kProofFirst)) << c.road;
        EXPECT_THAT(claimed.text("message"), HasSubstr("Set or reset my password")) << c.road;
        const Answer read = holder.device.rpc(holder.token, "velmora_portal_learners",
                                              {{"p_school_code", parents.code}});
        EXPECT_EQ(read.body, nlohmann::json::array()) << c.road << ": " << read.raw.body;

        const std::string recovery = parent.recoverySession(
            holder.email, kDeepLink + "?recover=1&school=" + parents.code + "&portal_setup=1");
        ASSERT_FALSE(recovery.empty()) << c.road;
        holder.expectShutOut(c.road);
        ASSERT_EQ(parent.setPassword(recovery, "parent-secret").status, 200) << c.road;
        const Answer signedIn = parent.signIn(holder.email, "parent-secret");
        ASSERT_EQ(signedIn.status, 200) << c.road << ": " << signedIn.raw.body;
        const std::string token = signedIn.text("access_token");
        const Answer own =
            parent.rpc(token, "claim_portal_access", {{"p_school_code", parents.code}});
        EXPECT_EQ(own.body.size(), 1u) << c.road << ": " << own.raw.body;
        const Answer learners =
            parent.rpc(token, "velmora_portal_learners", {{"p_school_code", parents.code}});
        ASSERT_TRUE(learners.body.is_array() && learners.body.size() == 1)
            << c.road << ": " << learners.raw.body;
        EXPECT_EQ(learners.body[0].value("full_name", ""), parents.learnerName) << c.road;
    }
}

// A teacher whom school V is about to invite. The holder's account takes V's seat on no road: not
// in the application, not through V's link (which V's administrator holds, and may be the holder)
// with the holder's password or session. V's e-mailed link stays valid; the teacher's recovery
// link shuts the holder out, and the teacher accepts with a password of their own. An invitation
// of the holder's own school is still one the account may accept.
TEST(AddressProofTest, AnAccountMadeThroughAnotherSchoolsLinkTakesNoTeacherSeat) {
    LinkHolder holder(freshAddress("teacher"));
    holder.makeAccount();
    holder.removeStaffRow();
    const School school = School::create();
    const Device administrator;
    const Device teacher;
    // One link: the teacher's mail carries it, and school V's administrator holds it as well.
    const nlohmann::json link = school.inviteTeacher(administrator, holder.email);
    const nlohmann::json again =
        holder.school.copiedTeacherLink(holder.administrator, holder.email);

    const Answer listed = holder.device.rpc(holder.token, "velmora_my_teacher_invitations", {});
    ASSERT_TRUE(listed.body.is_array() && listed.body.size() == 2) << listed.raw.body;
    for (const nlohmann::json& row : listed.body) {
        const bool own = row.value("id", "") == again.value("invitationId", "");
        EXPECT_EQ(row.value("state", ""), own ? "ready" : "verify_email") << row.dump();
        EXPECT_EQ(row.value("can_accept", !own), own) << row.dump();
    }
    const Answer inApp = holder.device.rpc(holder.token, "velmora_accept_my_teacher_invitation",
                                           {{"p_invitation_id", link.at("invitationId")}});
    EXPECT_EQ(inApp.status, 400) << inApp.raw.body;
    EXPECT_THAT(inApp.text("message"), HasSubstr(kProofFirst));
    const Answer byLink = holder.device.send("POST", "/functions/v1/send-teacher-invitation",
                                             acceptance(link, holder.password, true));
    EXPECT_FALSE(byLink.succeeded()) << byLink.raw.body;
    EXPECT_THAT(byLink.text("error"), HasSubstr(kProofFirst));
    nlohmann::json google = link;
    google["action"] = "accept_google";
    const Answer byGoogle =
        holder.device.send("POST", "/functions/v1/send-teacher-invitation", google, holder.token);
    EXPECT_FALSE(byGoogle.succeeded()) << byGoogle.raw.body;
    EXPECT_THAT(byGoogle.text("error"), HasSubstr(kProofFirst));
    EXPECT_EQ(holder.staffRow(), nlohmann::json::array()) << "no seat was taken";

    nlohmann::json validate = link;
    validate["action"] = "validate";
    EXPECT_TRUE(teacher.send("POST", "/functions/v1/send-teacher-invitation", validate).succeeded())
        << "the teacher's own link is still valid";
    const std::string recovery = teacher.recoverySession(holder.email, kDeepLink + "?recover=1");
    ASSERT_FALSE(recovery.empty());
    holder.expectShutOut("after the teacher's recovery link");
    ASSERT_EQ(teacher.setPassword(recovery, "teacher-secret").status, 200);
    const Answer accepted = teacher.send("POST", "/functions/v1/send-teacher-invitation",
                                         acceptance(link, "teacher-secret", true));
    EXPECT_TRUE(accepted.succeeded()) << accepted.raw.body;
    const Answer signedIn = teacher.signIn(holder.email, "teacher-secret");
    ASSERT_EQ(signedIn.status, 200);
    const Answer staff =
        teacher.send("GET", "/rest/v1/school_users?select=school_id&id=eq." + holder.userId,
                     nullptr, signedIn.text("access_token"));
    EXPECT_EQ(staff.body, nlohmann::json::array({{{"school_id", school.id}}})) << staff.raw.body;
}

// A platform operator's address. tools/backend make-operator takes no account whose address is
// not proven, and says why: one made through a school's link (the holder then never reaches the
// console), or a sign-up never confirmed. Once the operator's recovery link proves the address,
// the holder is shut out and the operator is made.
TEST(AddressProofTest, OnlyAProvenAccountBecomesAPlatformOperator) {
    struct Case {
        const char* road;
        bool throughALink;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"an account made through a school's link", true,
         "made through a teacher invitation's link"},
        {"a sign-up never confirmed", false, "sign-up is not confirmed"},
    };
    for (const Case& c : cases) {
        const Device operatorDevice;
        LinkHolder holder(freshAddress("operator"));
        if (c.throughALink) {
            holder.makeAccount();
            holder.removeStaffRow();
            EXPECT_EQ(operatorDevice.signUp(holder.email, "operator-secret").text("error_code"),
                      "user_already_exists")
                << c.road;
        } else {
            ASSERT_EQ(holder.device.signUp(holder.email, holder.password).status, 200) << c.road;
        }

        const CommandResult refused = makeOperator(holder.email);
        EXPECT_NE(refused.exitCode, 0) << c.road;
        EXPECT_THAT(refused.output, HasSubstr(c.refusal)) << c.road;
        if (c.throughALink) {
            const Answer console = holder.device.rpc(holder.token, "platform_school_overview", {});
            EXPECT_EQ(console.status, 403) << c.road << ": " << console.raw.body;
        }

        const std::string recovery =
            operatorDevice.recoverySession(holder.email, kDeepLink + "?recover=1");
        ASSERT_FALSE(recovery.empty()) << c.road;
        if (c.throughALink)
            holder.expectShutOut(c.road);
        ASSERT_EQ(operatorDevice.setPassword(recovery, "operator-secret").status, 200) << c.road;
        const CommandResult made = makeOperator(holder.email);
        EXPECT_EQ(made.exitCode, 0) << c.road << ": " << made.output;
        EXPECT_EQ(made.output, "The account is now a platform operator.") << c.road;
        const Answer signedIn = operatorDevice.signIn(holder.email, "operator-secret");
        ASSERT_EQ(signedIn.status, 200) << c.road;
        EXPECT_EQ(operatorDevice.rpc(signedIn.text("access_token"), "platform_school_overview", {})
                      .status,
                  200)
            << c.road;
    }
}

// Registering a school needs a proven address, as the sign-up's own road has. The account that
// another school's copied link made, its seat let go, is told to prove the address first and makes
// no school; once the owner's recovery link proves the address, the owner registers one.
TEST(AddressProofTest, OnlyAProvenAccountRegistersASchool) {
    LinkHolder holder(freshAddress("founder"));
    holder.makeAccount();
    holder.removeStaffRow();
    const std::string code =
        "SHD" + QUuid::createUuid().toString(QUuid::Id128).left(9).toUpper().toStdString();
    const nlohmann::json registration = {
        {"school_name", "Shadow School"}, {"school_code", code}, {"region", "Ashanti"},
        {"district", "Kumasi"},           {"school_email", ""},  {"phone", "0244123456"},
        {"admin_name", "Kofi Boateng"}};

    const Answer refused = holder.device.rpc(holder.token, "register_school", registration);
    EXPECT_EQ(refused.status, 400) << refused.raw.body;
    EXPECT_THAT(refused.text("message"), HasSubstr(kProofFirst));
    EXPECT_TRUE(TestBackend::get()
                    .sql("SELECT id FROM public.schools WHERE school_code = $1",
                         {QString::fromStdString(code)})
                    .isEmpty());
    EXPECT_EQ(holder.staffRow(), nlohmann::json::array());

    const Device owner;
    const std::string recovery = owner.recoverySession(holder.email, kDeepLink + "?recover=1");
    ASSERT_FALSE(recovery.empty());
    holder.expectShutOut("after the owner's recovery link");
    const Answer registered = owner.rpc(recovery, "register_school", registration);
    EXPECT_EQ(registered.status, 200) << registered.raw.body;
    const Answer staff = owner.send(
        "GET", "/rest/v1/school_users?select=role&id=eq." + holder.userId, nullptr, recovery);
    EXPECT_EQ(staff.body, nlohmann::json::array({{{"role", "school_admin"}}})) << staff.raw.body;
}

// The sign-up's own confirmation mail: whoever opens it confirms the account someone made with
// the address, and is signed into it. The mail says so, and tells a reader who made no account to
// ignore it.
TEST(AddressProofTest, TheSignUpsMailTellsAReaderWhoMadeNoAccountToIgnoreIt) {
    const Device device;
    const std::string email = freshAddress("signup-mail");
    ASSERT_EQ(device.signUp(email, "signer-secret").status, 200);
    const QJsonArray rows = TestBackend::get().sql(
        "SELECT subject, body_text, action_link FROM velmora_private.email_outbox "
        "WHERE to_email = $1 AND kind = 'signup_confirmation'",
        {QString::fromStdString(email)});
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject mail = rows.first().toObject();
    const std::string body = mail.value("body_text").toString().toStdString();
    EXPECT_EQ(mail.value("subject").toString(), "Confirm your signup");
    EXPECT_THAT(body, HasSubstr("If you did not create this account, ignore this email"));
    EXPECT_THAT(body, HasSubstr("it would sign you into an account that someone else made"));
    EXPECT_THAT(body, HasSubstr(mail.value("action_link").toString().toStdString()));
}

} // namespace
} // namespace velmora::test
