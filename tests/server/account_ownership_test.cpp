// An account belongs to whoever its e-mail reaches: a sign-up made with another person's address
// before that person was invited keeps nothing once the owner proves the address; a password change
// ends the account's other sessions, and an access token lives no longer than its session; no auth
// answer that carries a token is kept by a browser or a cache between.
#include "tests/server/account_roads.h"
#include "tests/server/raw_http.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_backend.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <algorithm>
#include <deque>
#include <functional>
#include <gmock/gmock.h>
#include <latch>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>

namespace velmora::test {
namespace {

using ::testing::HasSubstr;

// The road as an attacker took it: a sign-up with the parent's address before the school invited
// the parent, never confirmed; the invitation; the parent's password set-up link. The sign-up's
// password dies with the invitation, so the attacker never signs in and never reaches the learner.
TEST(AccountOwnershipTest, ASignUpBeforeThePortalInvitationNeverReachesTheLearner) {
    const School school = School::create();
    const Device attacker;
    const Device parent;
    const Device administrator;
    const std::string email = lower(TestBackend::uniqueEmail("parent").toStdString());

    ASSERT_EQ(attacker.signUp(email, "attacker-secret").status, 200);
    EXPECT_EQ(attacker.signIn(email, "attacker-secret").text("error_code"), "email_not_confirmed");
    const std::string signUpLink = Device::lastMailLink(email, "signup_confirmation");

    const std::string access = school.parentAccess(email);
    const Answer invited = administrator.send(
        "POST", "/functions/v1/send-portal-invitation",
        {{"portalAccessId", access}, {"appUrl", "https://elsewhere.example"}}, school.adminToken);
    ASSERT_EQ(invited.status, 200) << invited.raw.body;
    EXPECT_TRUE(invited.succeeded());
    EXPECT_THAT(parent.open(signUpLink), HasSubstr("/?link=expired"))
        << "the sign-up's confirmation link went with its password";

    const std::string recovery = parent.recoverySession(
        email, kDeepLink + "?recover=1&school=" + school.code + "&portal_setup=1");
    ASSERT_FALSE(recovery.empty());
    const Answer early = attacker.signIn(email, "attacker-secret");
    EXPECT_EQ(early.status, 400);
    EXPECT_EQ(early.text("error_code"), "invalid_credentials")
        << "the parent's link confirmed the address, not the attacker's password";

    ASSERT_EQ(parent.setPassword(recovery, "parent-secret").status, 200);
    const Answer signedIn = parent.signIn(email, "parent-secret");
    ASSERT_EQ(signedIn.status, 200) << signedIn.raw.body;
    const std::string token = signedIn.text("access_token");
    const Answer claimed =
        parent.rpc(token, "claim_portal_access", {{"p_school_code", school.code}});
    ASSERT_EQ(claimed.status, 200) << claimed.raw.body;
    EXPECT_EQ(claimed.body.size(), 1u);
    const Answer learners =
        parent.rpc(token, "velmora_portal_learners", {{"p_school_code", school.code}});
    ASSERT_EQ(learners.status, 200) << learners.raw.body;
    ASSERT_TRUE(learners.body.is_array() && learners.body.size() == 1) << learners.raw.body;
    EXPECT_EQ(learners.body[0].value("full_name", ""), school.learnerName);

    EXPECT_EQ(attacker.signIn(email, "attacker-secret").status, 400);
}

// The same road to a teacher's account: a sign-up before the invitation, confirmed later by the
// owner's recovery link. The link drops the sign-up's password before it confirms the address.
TEST(AccountOwnershipTest, ASignUpBeforeTheTeacherInvitationDiesWithTheOwnersRecoveryLink) {
    const School school = School::create();
    const Device attacker;
    const Device teacher;
    const Device administrator;
    const std::string email = lower(TestBackend::uniqueEmail("teacher").toStdString());

    ASSERT_EQ(attacker.signUp(email, "attacker-secret").status, 200);
    const nlohmann::json link = school.inviteTeacher(administrator, email);

    const std::string recovery = teacher.recoverySession(email, kDeepLink + "?recover=1");
    ASSERT_FALSE(recovery.empty());
    const Answer early = attacker.signIn(email, "attacker-secret");
    EXPECT_EQ(early.status, 400);
    EXPECT_EQ(early.text("error_code"), "invalid_credentials");

    ASSERT_EQ(teacher.setPassword(recovery, "teacher-secret").status, 200);
    const Answer accepted = teacher.send("POST", "/functions/v1/send-teacher-invitation",
                                         acceptance(link, "teacher-secret", true));
    EXPECT_TRUE(accepted.succeeded()) << accepted.raw.body;
    const Answer signedIn = teacher.signIn(email, "teacher-secret");
    ASSERT_EQ(signedIn.status, 200);
    const Answer staff = teacher.send("GET",
                                      "/rest/v1/school_users?select=role&id=eq." +
                                          signedIn.body.at("user").at("id").get<std::string>(),
                                      nullptr, signedIn.text("access_token"));
    EXPECT_EQ(staff.body, nlohmann::json::parse(R"([{"role":"teacher"}])")) << staff.raw.body;
    EXPECT_EQ(attacker.signIn(email, "attacker-secret").status, 400);
}

// The invitation's own link proves the address too: accepting it adopts an account never
// confirmed, without its sign-up's password or links, with the password the invitee types.
TEST(AccountOwnershipTest, TheTeacherInvitationAdoptsAnUnconfirmedSignUpWithTheInviteesPassword) {
    struct Case {
        const char* road;
        std::string signUpPassword;
        std::string typed;
        bool existingAccount;
    };
    const std::vector<Case> cases = {
        {"a new password over a stranger's sign-up", "stranger-secret", "teacher-secret", false},
        {"the teacher's own sign-up, confirmed with its password", "own-secret", "own-secret",
         true},
    };
    const School school = School::create();
    const Device administrator;
    for (const Case& c : cases) {
        const Device signer;
        const Device teacher;
        const std::string email = lower(TestBackend::uniqueEmail("adopted").toStdString());
        ASSERT_EQ(signer.signUp(email, c.signUpPassword).status, 200) << c.road;
        const std::string signUpLink = Device::lastMailLink(email, "signup_confirmation");
        const nlohmann::json link = school.inviteTeacher(administrator, email);

        const Answer accepted = teacher.send("POST", "/functions/v1/send-teacher-invitation",
                                             acceptance(link, c.typed, c.existingAccount));
        EXPECT_TRUE(accepted.succeeded()) << c.road << ": " << accepted.raw.body;
        EXPECT_EQ(teacher.signIn(email, c.typed).status, 200) << c.road;
        if (c.signUpPassword != c.typed) {
            EXPECT_EQ(signer.signIn(email, c.signUpPassword).status, 400) << c.road;
        }
        EXPECT_THAT(signer.open(signUpLink), HasSubstr("/?link=expired")) << c.road;
    }
}

// A password change, on the recovery page or signed in, ends every other session of the account
// at once: their refresh tokens are refused and their access tokens with them. The session that
// made the change goes on.
TEST(AccountOwnershipTest, APasswordChangeEndsEveryOtherSessionAtOnce) {
    for (const bool throughRecovery : {false, true}) {
        const char* road = throughRecovery ? "the recovery page" : "a signed-in account";
        const std::string email = TestBackend::uniqueEmail("sessions").toStdString();
        TestBackend::get().createUser(QString::fromStdString(email), "old-secret");
        const Device other;
        const Device changer;
        const Answer kept = other.signIn(email, "old-secret");
        ASSERT_EQ(kept.status, 200) << road;
        std::string token;
        if (throughRecovery) {
            token = changer.recoverySession(email, kDeepLink + "?recover=1");
        } else {
            token = changer.signIn(email, "old-secret").body.value("access_token", "");
        }
        ASSERT_FALSE(token.empty()) << road;

        ASSERT_EQ(changer.setPassword(token, "new-secret").status, 200) << road;
        const Answer renewed = other.refresh(kept.text("refresh_token"));
        EXPECT_EQ(renewed.status, 400) << road;
        EXPECT_EQ(renewed.text("msg"), "Invalid Refresh Token: Session expired") << road;
        const Answer read =
            other.send("GET", "/rest/v1/schools?select=id", nullptr, kept.text("access_token"));
        EXPECT_EQ(read.status, 401) << road;
        EXPECT_EQ(read.text("message"), "JWT expired") << road;
        EXPECT_EQ(other.send("GET", "/auth/v1/user", nullptr, kept.text("access_token")).status,
                  403)
            << road;

        EXPECT_EQ(changer.send("GET", "/rest/v1/schools?select=id", nullptr, token).status, 200)
            << road;
        EXPECT_EQ(changer.send("GET", "/auth/v1/user", nullptr, token).status, 200) << road;
        EXPECT_EQ(other.signIn(email, "new-secret").status, 200) << road;
    }
}

// Sends the requests all at once, each on a connection of its own from its address (the same one
// for all when one is given): the status of each reply, in the order of the requests (0 for none
// within a minute).
std::vector<int> sendAtOnce(const std::vector<std::string>& requests,
                            const std::vector<std::string>& addresses) {
    std::vector<int> statuses(requests.size());
    std::latch start(static_cast<std::ptrdiff_t>(requests.size()));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < requests.size(); ++i) {
        threads.emplace_back([&, i] {
            RawConnection connection(addresses.size() == 1 ? addresses[0] : addresses.at(i));
            start.arrive_and_wait();
            connection.send(requests[i]);
            statuses[i] = connection.read(std::chrono::seconds(60)).status;
        });
    }
    for (auto& thread : threads)
        thread.join();
    return statuses;
}

// Refreshes of an account's sessions sent at the same moment as a password change or a sign-out of
// the same account, many times over: each request waits for the others and answers as it would
// alone (a refresh whose session has just ended is refused with 400); none fails with a 500.
TEST(AccountOwnershipTest, RefreshesRacingTheEndOfTheirSessionsNeverFail) {
    struct Race {
        const char* name;
        std::function<std::string(const std::string& token)> ending;
        std::set<int> endingStatuses;
    };
    const std::string json = "Content-Type: application/json\r\n";
    const auto bearer = [](const std::string& token) {
        return "Authorization: Bearer " + token + "\r\n";
    };
    const std::vector<Race> races = {
        {"a password change",
         [&](const std::string& token) {
             return rawRequest("PUT", "/auth/v1/user", json + bearer(token),
                               R"({"password":"changed-secret"})");
         },
         {200}},
        {"a sign-out of every session",
         [&](const std::string& token) {
             return rawRequest("POST", "/auth/v1/logout?scope=global", bearer(token));
         },
         {204}},
        {"a sign-out of the other sessions",
         [&](const std::string& token) {
             return rawRequest("POST", "/auth/v1/logout?scope=others", bearer(token));
         },
         {204}},
    };
    constexpr int kRounds = 8;
    constexpr int kRefreshers = 4;
    const Device device;
    for (const Race& race : races) {
        std::map<int, int> refreshes;
        for (int round = 0; round < kRounds; ++round) {
            const std::string email = TestBackend::uniqueEmail("racing").toStdString();
            TestBackend::get().createUser(QString::fromStdString(email), "racing-secret");
            const Answer ender = device.signIn(email, "racing-secret");
            ASSERT_EQ(ender.status, 200) << race.name;
            std::vector<std::string> requests = {race.ending(ender.text("access_token"))};
            for (int i = 0; i < kRefreshers; ++i) {
                const Answer session = device.signIn(email, "racing-secret");
                ASSERT_EQ(session.status, 200) << race.name;
                requests.push_back(rawRequest(
                    "POST", "/auth/v1/token?grant_type=refresh_token", json,
                    nlohmann::json({{"refresh_token", session.text("refresh_token")}}).dump()));
            }
            const std::vector<int> statuses = sendAtOnce(requests, {freshLoopbackAddress()});
            EXPECT_TRUE(race.endingStatuses.count(statuses[0]))
                << race.name << ", round " << round << ": " << statuses[0];
            for (size_t i = 1; i < statuses.size(); ++i)
                ++refreshes[statuses[i]];
        }
        for (const auto& [status, count] : refreshes)
            EXPECT_TRUE(status == 200 || status == 400)
                << race.name << ": " << count << " refreshes answered " << status;
    }
}

struct Pkce {
    std::string verifier;
    std::string challenge;

    static Pkce make() {
        const QByteArray verifier =
            QUuid::createUuid().toString(QUuid::Id128).toLatin1().repeated(2);
        return {verifier.toStdString(),
                QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                    .toStdString()};
    }
};

// A page that asks for an account's recovery mail: the application's (its link, a code challenge)
// or the website's (its address, a session in the link), each at a device of its own.
struct RecoveryPage {
    std::string redirect;
    std::optional<Pkce> pkce;
    Device device;

    static RecoveryPage application(const std::string& query) {
        return {kDeepLink + query, Pkce::make(), {}};
    }
    static RecoveryPage website(const std::string& pathAndQuery) {
        return {TestBackend::get().url.toStdString() + pathAndQuery, std::nullopt, {}};
    }

    std::string target() const {
        return "/auth/v1/recover?redirect_to=" +
               QUrl::toPercentEncoding(QString::fromStdString(redirect)).toStdString();
    }
    nlohmann::json body(const std::string& email) const {
        nlohmann::json body = {{"email", email}};
        if (pkce) {
            body["code_challenge"] = pkce->challenge;
            body["code_challenge_method"] = "s256";
        }
        return body;
    }
    std::string request(const std::string& email) const {
        return rawRequest("POST", target(), "Content-Type: application/json\r\n",
                          body(email).dump());
    }
    int ask(const std::string& email) const {
        return device.send("POST", target(), body(email)).status;
    }
    // What the page makes of the link's redirect, as the page does: the address of the account
    // whose session it gets, or an empty text when it gets none.
    std::string signedInAs(const std::string& location) const {
        std::string token;
        if (pkce) {
            const std::string code = QUrlQuery(QUrl(QString::fromStdString(location)).query())
                                         .queryItemValue("code")
                                         .toStdString();
            token = device
                        .send("POST", "/auth/v1/token?grant_type=pkce",
                              {{"auth_code", code}, {"code_verifier", pkce->verifier}})
                        .text("access_token");
        } else {
            token = Device::fragmentValue(location, "access_token");
        }
        if (token.empty())
            return {};
        return device.send("GET", "/auth/v1/user", nullptr, token).text("email");
    }
};

// The links of the recovery mails to the address, oldest first.
std::vector<std::string> recoveryLinks(const std::string& email) {
    std::vector<std::string> links;
    for (const QJsonValue& row : TestBackend::get().sql(
             "SELECT action_link FROM velmora_private.email_outbox WHERE to_email = $1 AND kind = "
             "'recovery' ORDER BY created_at",
             {QString::fromStdString(email)}))
        links.push_back(row.toObject().value("action_link").toString().toStdString());
    return links;
}

// Whether the code in a link's redirect is exchanged with the verifier of this page.
bool exchangesCode(const RecoveryPage& page, const std::string& location) {
    const std::string code = QUrlQuery(QUrl(QString::fromStdString(location)).query())
                                 .queryItemValue("code")
                                 .toStdString();
    return page.device
               .send("POST", "/auth/v1/token?grant_type=pkce",
                     {{"auth_code", code}, {"code_verifier", page.pkce->verifier}})
               .status == 200;
}

// A stranger who asks for the owner's recovery mail, with a code challenge and a page of their
// own, holds back no request of the owner's, before it or after it: each request gets a mail and
// a link of its own, and the owner's link gives the owner's page a session of the account.
TEST(AccountOwnershipTest, AStrangersRecoveryRequestNeverSwallowsTheOwners) {
    struct Case {
        const char* name;
        RecoveryPage stranger;
        RecoveryPage owner;
        bool strangerFirst;
    };
    const std::vector<Case> cases = {
        {"a stranger's challenge, then the owner's application",
         RecoveryPage::application("?recover=1"),
         RecoveryPage::application("?recover=1&school=ABC&portal_setup=1"), true},
        {"the owner's application, then a stranger's challenge",
         RecoveryPage::application("?recover=1&school=ABC&portal_setup=1"),
         RecoveryPage::application("?recover=1"), false},
        {"a stranger's request for the website's own page, then the owner's application",
         RecoveryPage::website(""), RecoveryPage::application("?recover=1"), true},
        {"a stranger's challenge, then the owner at the portal's page",
         RecoveryPage::application("?recover=1"),
         RecoveryPage::website("/?recover=1&school=ABC&portal_setup=1"), true},
    };
    for (const Case& c : cases) {
        const std::string email = lower(TestBackend::uniqueEmail("recovered").toStdString());
        TestBackend::get().createUser(QString::fromStdString(email), "old-secret");
        const RecoveryPage& first = c.strangerFirst ? c.stranger : c.owner;
        const RecoveryPage& second = c.strangerFirst ? c.owner : c.stranger;
        ASSERT_EQ(first.ask(email), 200) << c.name;
        ASSERT_EQ(second.ask(email), 200) << c.name;
        const std::vector<std::string> links = recoveryLinks(email);
        ASSERT_EQ(links.size(), 2u) << c.name;

        const std::string location = c.owner.device.open(links[c.strangerFirst ? 1 : 0]);
        EXPECT_THAT(location, ::testing::StartsWith(c.owner.redirect)) << c.name;
        EXPECT_EQ(c.owner.signedInAs(location), email) << c.name << ": " << location;
    }
}

// The owner asks for a recovery link to the portal's set-up page; a stranger then asks for the same
// address again and again from devices of his own: for the website's "expired" page, and
// for the application's link with an invitation's address and a challenge of his own. Each
// distinct request answered gets a link of its own, up to the bound of mails, and the rest are
// refused with the seconds to wait. The owner's link lands on the owner's page with a session of
// the account, and each code a link gives is exchanged with the verifier of its own request only.
TEST(AccountOwnershipTest, AStrangerNeverMovesTheOwnersRecoveryLink) {
    const std::string email = lower(TestBackend::uniqueEmail("recovery-kept").toStdString());
    TestBackend::get().createUser(QString::fromStdString(email), "old-secret");
    const RecoveryPage owner = RecoveryPage::website("/?recover=1&school=ABC&portal_setup=1");
    ASSERT_EQ(owner.ask(email), 200);
    // Each round from six devices, with a challenge of each request's own.
    std::deque<RecoveryPage> strangers;
    std::vector<const RecoveryPage*> mailed = {&owner};
    int refused = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 6; ++i) {
            strangers.push_back(i % 2 == 0
                                    ? RecoveryPage::website("/?link=expired")
                                    : RecoveryPage::application("?invitation=" + std::to_string(i) +
                                                                "&token=held"));
            const RecoveryPage& stranger = strangers.back();
            const Answer asked =
                stranger.device.send("POST", stranger.target(), stranger.body(email));
            if (asked.status == 200) {
                // The same page and challenge asked for again while its link is unused: no mail.
                if (recoveryLinks(email).size() > mailed.size())
                    mailed.push_back(&stranger);
                continue;
            }
            ++refused;
            EXPECT_EQ(asked.status, 429) << asked.raw.body;
            EXPECT_EQ(asked.text("error_code"), "over_email_send_rate_limit");
            EXPECT_THAT(asked.text("msg"),
                        ::testing::MatchesRegex(
                            "For security purposes, you can only request this after [0-9]+ "
                            "seconds\\."));
        }
    }
    const std::vector<std::string> links = recoveryLinks(email);
    EXPECT_EQ(links.size(), mailed.size());
    EXPECT_LE(links.size(), 5u) << "the bound of recovery mails";
    EXPECT_GT(refused, 0);

    const std::string location = owner.device.open(links.at(0));
    EXPECT_THAT(location, ::testing::StartsWith(owner.redirect));
    EXPECT_EQ(owner.signedInAs(location), email) << location;
    const RecoveryPage* other = nullptr;
    for (size_t i = 1; i < links.size() && i < mailed.size(); ++i) {
        const RecoveryPage& page = *mailed[i];
        const std::string landed = page.device.open(links[i]);
        EXPECT_THAT(landed, ::testing::StartsWith(page.redirect));
        if (!page.pkce)
            continue;
        if (other)
            EXPECT_FALSE(exchangesCode(*other, landed)) << "another request's verifier";
        EXPECT_TRUE(exchangesCode(page, landed)) << landed;
        other = &page;
    }
    EXPECT_NE(other, nullptr) << "an application's link was tried";
}

// Requests for one account's recovery mail sent all at once from many addresses, each with a page
// and a challenge of its own: as many mails as the bound allows, one for each request answered,
// whose link leads to that request's page with a code that its verifier alone exchanges; the other
// requests are refused.
TEST(AccountOwnershipTest, RecoveryRequestsSentAtOnceEachGetALinkOfTheirOwnWithinTheBound) {
    const std::string email = lower(TestBackend::uniqueEmail("asked-at-once").toStdString());
    TestBackend::get().createUser(QString::fromStdString(email), "old-secret");
    std::vector<RecoveryPage> pages;
    std::vector<std::string> requests;
    std::vector<std::string> addresses;
    for (int i = 0; i < 8; ++i) {
        pages.push_back(RecoveryPage::application("?recover=1&page=" + std::to_string(i)));
        requests.push_back(pages.back().request(email));
        addresses.push_back(freshLoopbackAddress());
    }
    const std::vector<int> statuses = sendAtOnce(requests, addresses);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 5);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), 3);
    const std::vector<std::string> links = recoveryLinks(email);
    ASSERT_EQ(links.size(), 5u);
    std::set<const RecoveryPage*> reached;
    for (const std::string& link : links) {
        const std::string location = pages.front().device.open(link);
        const QString index =
            QUrlQuery(QUrl(QString::fromStdString(location)).query()).queryItemValue("page");
        const auto page = std::find_if(pages.begin(), pages.end(), [&](const RecoveryPage& p) {
            return QUrlQuery(QUrl(QString::fromStdString(p.redirect)).query())
                       .queryItemValue("page") == index;
        });
        ASSERT_NE(page, pages.end()) << location;
        EXPECT_EQ(statuses[page - pages.begin()], 200) << location;
        EXPECT_TRUE(reached.insert(&*page).second) << "one link for each request: " << location;
        const RecoveryPage& another = *(page == pages.begin() ? page + 1 : pages.begin());
        EXPECT_FALSE(exchangesCode(another, location)) << location;
        EXPECT_TRUE(exchangesCode(*page, location)) << location;
    }
}

// The newest mail of the kind to the address.
struct Mail {
    QString subject;
    QString body;
    QString link;

    static Mail last(const std::string& email, const char* kind) {
        const QJsonArray rows = TestBackend::get().sql(
            "SELECT subject, body_text, action_link FROM velmora_private.email_outbox "
            "WHERE to_email = lower($1) AND kind = $2 ORDER BY created_at DESC LIMIT 1",
            {QString::fromStdString(email), QString::fromLatin1(kind)});
        if (rows.isEmpty())
            return {};
        const QJsonObject row = rows.first().toObject();
        return {row.value("subject").toString(), row.value("body_text").toString(),
                row.value("action_link").toString()};
    }
    QStringList lines() const { return body.split(QLatin1Char('\n')); }
};

// The mail that sets a parent's first password, asked for on the portal's page after the portal
// invitation made the account ("the email that follows lets you choose your password"), says it
// chooses a password, not that it resets one; once the password is set, a recovery is a reset.
TEST(AccountOwnershipTest, TheFirstPasswordsMailSetsItUpAndALaterOneResetsIt) {
    const School school = School::create();
    const Device administrator;
    const Device parent;
    const std::string email = lower(TestBackend::uniqueEmail("set-up").toStdString());
    const Answer invited = administrator.send(
        "POST", "/functions/v1/send-portal-invitation",
        {{"portalAccessId", school.parentAccess(email)}, {"appUrl", "https://elsewhere.example"}},
        school.adminToken);
    ASSERT_TRUE(invited.succeeded()) << invited.raw.body;
    EXPECT_THAT(Mail::last(email, "portal_invitation").body.toStdString(),
                HasSubstr("the email that follows lets you choose your password"));
    const RecoveryPage setUp =
        RecoveryPage::website("/?recover=1&school=" + school.code + "&portal_setup=1");

    struct Step {
        const char* name;
        QString subject;
        const char* words;
    };
    const std::vector<Step> steps = {
        {"the first password", "Choose your Velmora password",
         "Follow this link to choose the password of your Velmora account"},
        {"a password forgotten later", "Reset your password", "Follow this link to continue:"},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(setUp.ask(email), 200) << step.name;
        const Mail mail = Mail::last(email, "recovery");
        EXPECT_EQ(mail.subject, step.subject) << step.name;
        EXPECT_THAT(mail.body.toStdString(), HasSubstr(step.words)) << step.name;
        EXPECT_THAT(mail.body.toStdString(), HasSubstr(mail.link.toStdString())) << step.name;
        if (mail.subject != QLatin1String("Reset your password")) {
            EXPECT_THAT(mail.body.toStdString(), ::testing::Not(HasSubstr("Reset your password")));
            EXPECT_THAT(mail.body.toStdString(),
                        ::testing::Not(HasSubstr("Follow this link to continue:")));
        }
        const std::string token =
            Device::fragmentValue(parent.open(mail.link.toStdString()), "access_token");
        ASSERT_FALSE(token.empty()) << step.name;
        EXPECT_EQ(parent.setPassword(token, "parent-secret").status, 200) << step.name;
    }
}

// Anyone can register a school and invite any address: a mail writes what another person typed (an
// inviter's name for the invitee, a school's name and code, a portal holder's name) as one line of
// at most 100 characters among its own words, however long it was and whatever line breaks,
// invisible characters or web addresses it held. A name as people write them goes out as typed.
TEST(AccountOwnershipTest, InvitationMailsWriteTypedNamesAsOneShortLine) {
    const QString ellipsis(QChar(0x2026));
    const QString sprawling =
        QStringLiteral("Kwame\r\n\r\nMensah\u2028\u202e\tClick https://evil.example/claim ") +
        QString(5000, QLatin1Char('y'));
    const QString sprawlingShown =
        QStringLiteral("Kwame Mensah Click https://evil.example/claim ") +
        QString(53, QLatin1Char('y')) + ellipsis;
    ASSERT_EQ(sprawlingShown.size(), 100);

    School school = School::create();
    const QString code = QString::fromStdString(school.code) + "\u2028 HTTPS://EVIL.EXAMPLE";
    TestBackend::get().sql(
        "UPDATE public.schools SET name = $2, school_code = $3 WHERE id = $1::uuid RETURNING id",
        {QString::fromStdString(school.id), sprawling, code});
    const Device administrator;

    struct Invitee {
        const char* name;
        QString typed;
        QString shown;
    };
    for (const Invitee& invitee :
         {Invitee{"a sprawling name", sprawling, sprawlingShown},
          Invitee{"a name as people write it", "Ama Serwaa-Boateng", "Ama Serwaa-Boateng"}}) {
        const std::string email = lower(TestBackend::uniqueEmail("invited").toStdString());
        const Answer made = administrator.send("POST", "/functions/v1/send-teacher-invitation",
                                               {{"action", "create"},
                                                {"linkTarget", "native"},
                                                {"email", email},
                                                {"fullName", invitee.typed.toStdString()},
                                                {"role", "teacher"}},
                                               school.adminToken);
        ASSERT_TRUE(made.succeeded()) << invitee.name << ": " << made.raw.body;
        const Mail mail = Mail::last(email, "teacher_invitation");
        EXPECT_EQ(mail.subject, "You are invited to join " + sprawlingShown + " on Velmora")
            << invitee.name;
        ASSERT_EQ(mail.lines().size(), 5) << invitee.name << ": " << mail.body.toStdString();
        EXPECT_EQ(mail.lines()[0], "Hello " + invitee.shown + ",") << invitee.name;
        EXPECT_TRUE(mail.lines()[2].startsWith(sprawlingShown + " has invited you to join"))
            << invitee.name;
        EXPECT_EQ(mail.lines()[4], mail.link) << invitee.name;
    }

    const QString holder =
        QStringLiteral("Akosua\nOwusu\r\nhttps://evil.example ") + QString(160, QLatin1Char('z'));
    const std::string email = lower(TestBackend::uniqueEmail("holder").toStdString());
    const std::string access =
        sqlId("INSERT INTO public.portal_access (school_id, email, full_name, role, status) "
              "VALUES ($1::uuid, $2, $3, 'guardian', 'active') RETURNING id",
              {QString::fromStdString(school.id), QString::fromStdString(email), holder});
    TestBackend::get().sql(
        "INSERT INTO public.portal_access_students (portal_access_id, student_id) "
        "VALUES ($1::uuid, $2::uuid) RETURNING student_id",
        {QString::fromStdString(access), QString::fromStdString(school.learnerId)});
    const Answer invited = administrator.send("POST", "/functions/v1/send-portal-invitation",
                                              {{"portalAccessId", access}}, school.adminToken);
    ASSERT_TRUE(invited.succeeded()) << invited.raw.body;
    const Mail mail = Mail::last(email, "portal_invitation");
    EXPECT_EQ(mail.subject, "Your " + sprawlingShown + " parent and learner portal account");
    ASSERT_EQ(mail.lines().size(), 3) << mail.body.toStdString();
    EXPECT_EQ(mail.lines()[0], "Hello Akosua Owusu https://evil.example " +
                                   QString(65, QLatin1Char('z')) + ellipsis + ",");
    EXPECT_TRUE(mail.lines()[2].startsWith(sprawlingShown + " has given you access"));
    const QString codeShown = QString::fromStdString(school.code) + " HTTPS://EVIL.EXAMPLE";
    EXPECT_TRUE(mail.lines()[2].contains("the school code " + codeShown + " is filled in"))
        << mail.body.toStdString();
    EXPECT_TRUE(mail.link.endsWith(
        "?school=" + QString::fromLatin1(QUrl::toPercentEncoding(
                         QString::fromStdString(school.code) + "\u2028 HTTPS://EVIL.EXAMPLE"))))
        << mail.link.toStdString();
    EXPECT_TRUE(mail.lines()[2].contains("Open " + mail.link + " in the browser"));
}

// An access token is refused on every road once its session has ended (here by signing out), as
// an expired one is: a client renews it, and the renewal is refused too.
TEST(AccountOwnershipTest, AnAccessTokenLivesNoLongerThanItsSession) {
    const std::string email = TestBackend::uniqueEmail("signed-out").toStdString();
    TestBackend::get().createUser(QString::fromStdString(email), "secret-1");
    const Device device;
    const Answer session = device.signIn(email, "secret-1");
    ASSERT_EQ(session.status, 200);
    const std::string token = session.text("access_token");
    struct Road {
        std::string method;
        std::string target;
        nlohmann::json body;
    };
    const std::vector<Road> roads = {
        {"GET", "/rest/v1/schools?select=id", nullptr},
        {"POST", "/rest/v1/rpc/claim_portal_access", {{"p_school_code", "NONE"}}},
        {"POST", "/functions/v1/velmora-assistant", {{"message", "How do I enter marks?"}}},
        {"GET", "/storage/v1/object/student-photos/none/none/1.png", nullptr},
    };
    for (const Road& road : roads)
        EXPECT_NE(device.send(road.method, road.target, road.body, token).status, 401)
            << road.target << " while signed in";

    ASSERT_EQ(device.send("POST", "/auth/v1/logout?scope=local", nullptr, token).status, 204);
    for (const Road& road : roads) {
        const Answer refused = device.send(road.method, road.target, road.body, token);
        EXPECT_EQ(refused.status, 401) << road.target;
        EXPECT_EQ(refused.text("message"), "JWT expired") << road.target;
    }
}

// Every auth answer that carries a token, a session or the account is kept by no browser and no
// cache between: token grants of every kind, the account, sign-up, the e-mailed link's redirect,
// the Google stand-in's, and the refusals on the same roads.
TEST(AccountOwnershipTest, AuthAnswersThatCarryTokensAreNeverStored) {
    const Device device;
    const std::string email = TestBackend::uniqueEmail("no-store").toStdString();
    TestBackend::get().createUser(QString::fromStdString(email), "secret-1");
    const QByteArray verifier = QUuid::createUuid().toString(QUuid::Id128).toLatin1().repeated(2);
    const std::string challenge =
        QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();

    std::vector<std::pair<std::string, RawReply>> answers;
    const Answer session = device.signIn(email, "secret-1");
    answers.emplace_back("password grant", session.raw);
    answers.emplace_back("refused password grant", device.signIn(email, "wrong").raw);
    const Answer renewed = device.refresh(session.text("refresh_token"));
    answers.emplace_back("refresh grant", renewed.raw);
    const std::string token = renewed.text("access_token");
    answers.emplace_back("the account", device.send("GET", "/auth/v1/user", nullptr, token).raw);
    answers.emplace_back("a changed account", device.setPassword(token, "secret-2").raw);
    answers.emplace_back(
        "sign-up",
        device.signUp(TestBackend::uniqueEmail("no-store-new").toStdString(), "secret-1").raw);

    device.send(
        "POST",
        "/auth/v1/recover?redirect_to=" +
            QUrl::toPercentEncoding(QString::fromStdString(kDeepLink + "?recover=1")).toStdString(),
        {{"email", email}, {"code_challenge", challenge}, {"code_challenge_method", "s256"}});
    const QUrl link(QString::fromStdString(Device::lastMailLink(email, "recovery")));
    const Answer verified =
        device.send("GET", (link.path() + "?" + link.query(QUrl::FullyEncoded)).toStdString());
    answers.emplace_back("the link's redirect", verified.raw);
    const std::string code =
        QUrlQuery(QUrl(QString::fromStdString(verified.raw.header("Location"))).query())
            .queryItemValue("code")
            .toStdString();
    answers.emplace_back("code grant",
                         device
                             .send("POST", "/auth/v1/token?grant_type=pkce",
                                   {{"auth_code", code}, {"code_verifier", verifier.toStdString()}})
                             .raw);
    const std::string googleForm =
        "email=" +
        QUrl::toPercentEncoding(TestBackend::uniqueEmail("no-store-google")).toStdString() +
        "&redirect_to=" + QUrl::toPercentEncoding(QString::fromStdString(kDeepLink)).toStdString();
    answers.emplace_back(
        "the Google stand-in's redirect",
        rawExchange(rawRequest("POST", "/auth/v1/authorize",
                               "Content-Type: application/x-www-form-urlencoded\r\n", googleForm,
                               false)));

    for (const auto& [road, answer] : answers) {
        EXPECT_NE(answer.status, 0) << road;
        EXPECT_EQ(answer.header("Cache-Control"), "no-store") << road;
        EXPECT_EQ(answer.header("Pragma"), "no-cache") << road;
    }
    EXPECT_EQ(answers.front().second.status, 200);
    EXPECT_THAT(answers.back().second.header("Location"), HasSubstr("#access_token="));
}

} // namespace
} // namespace velmora::test
