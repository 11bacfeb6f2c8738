// /auth/v1: sign-up, password and refresh grants, recovery and Google stand-in with PKCE.
#include "tests/server/gateway_client.h"
#include "tests/server/raw_http.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>

namespace velmora::test {
namespace {

using ::testing::HasSubstr;

// Links back to the app are compared with this prefix, so it also fixes what the gateway must
// accept as a redirect target.
const std::string kDeepLink = "io.supabase.velmora://login-callback/";

// The verifier stays with the test until the code is exchanged, while only the challenge travels
// with the first request. The challenge is the unpadded base64url text of the SHA-256 of the
// verifier.
struct Pkce {
    std::string verifier;
    std::string challenge;

    static Pkce make() {
        // Two UUIDs in Id128 form give 32 hex digits each, so the verifier has 64 characters,
        // inside the 43 to 128 that PKCE allows.
        const QByteArray verifier = (QUuid::createUuid().toString(QUuid::Id128) +
                                     QUuid::createUuid().toString(QUuid::Id128))
                                        .toLatin1();
        const QByteArray digest = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256);
        return {verifier.toStdString(),
                digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                    .toStdString()};
    }
};

// Drops the scheme, host and fragment of a mailed link so that the client can request it from the
// gateway under test. The query stays fully encoded, because decoding it here would change a
// nested redirect address. A link without a query still gets a trailing "?".
std::string pathOf(const std::string& link) {
    const QUrl url(QString::fromStdString(link));
    return (url.path() + "?" + url.query(QUrl::FullyEncoded)).toStdString();
}

// A key that the link does not carry gives an empty string rather than a failure, so callers find
// out through the next request or comparison.
std::string queryValue(const std::string& link, const char* key) {
    return QUrlQuery(QUrl(QString::fromStdString(link)).query()).queryItemValue(key).toStdString();
}

// A session handed over by redirect sits after the "#", written like a query: for
// "#access_token=abc&type=signup" the key "type" gives "signup". Parsing the fragment as a query
// is what makes that lookup work.
std::string fragmentValue(const std::string& link, const char* key) {
    return QUrlQuery(QUrl(QString::fromStdString(link)).fragment())
        .queryItemValue(key)
        .toStdString();
}

// The shared client carries no session. Tests that act as a signed-in user build a GatewayClient
// of their own and set its bearer, so that sign-ins and token grants through the shared one stay
// anonymous.
class AuthTest : public ::testing::Test {
protected:
    // Returns the reply unchecked, because many callers expect a refusal. A caller that reads a
    // token from it relies on the password being right.
    Reply signIn(const std::string& email, const std::string& password) {
        return client.post("/auth/v1/token?grant_type=password",
                           nlohmann::json({{"email", email}, {"password", password}}).dump());
    }

    // An account made this way can sign in at once, unlike one made through the sign-up route,
    // which first has to be confirmed. The address is unique to the call, so failed sign-ins
    // counted against it do not spill into other tests.
    std::string createUser(const std::string& password) {
        const QString email = TestBackend::uniqueEmail("auth");
        TestBackend::get().createUser(email, QString::fromStdString(password));
        return email.toStdString();
    }

    // A JSON request from the given address (a test's own keeps it clear of the rate limits of
    // others), with the session of the token when one is given: its status and its JSON body.
    static std::pair<int, nlohmann::json>
    sendFrom(const std::string& address, const std::string& method, const std::string& target,
             const nlohmann::json& body, const std::string& token = "") {
        // A null body is sent as an empty one, which is how the GET calls pass {}, and an empty
        // token leaves the Authorization header out altogether.
        const RawReply reply = rawExchange(
            rawRequest(method, target,
                       "Content-Type: application/json\r\n" +
                           (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n"),
                       body.is_null() ? "" : body.dump()),
            address);
        // With exceptions turned off, a reply that is not JSON becomes a discarded value instead
        // of throwing, so the status can still be compared.
        return std::pair{reply.status, nlohmann::json::parse(reply.body, nullptr, false)};
    }

    GatewayClient client;
};

TEST_F(AuthTest, SignUpConfirmsThroughTheMailedLink) {
    // The capital in the prefix matters: the replies below must give the address in lower case,
    // which an address already in lower case could not show.
    const std::string email = TestBackend::uniqueEmail("Signup").toStdString();
    const Reply signup =
        client.post("/auth/v1/signup?redirect_to=" + GatewayClient::encode(kDeepLink),
                    nlohmann::json({{"email", email}, {"password", "secret-1"}}).dump());
    ASSERT_EQ(signup.status, 200) << signup.body;
    // No session is handed out until the address is confirmed, even though the sign-up itself
    // succeeded.
    EXPECT_FALSE(signup.json().contains("access_token"));
    EXPECT_EQ(signup.json()["email"], QString::fromStdString(email).toLower().toStdString());

    // The password is right, so the refusal comes from the missing confirmation alone, and its
    // message differs from that for wrong credentials.
    const Reply early = signIn(email, "secret-1");
    EXPECT_EQ(early.status, 400);
    EXPECT_EQ(early.json()["msg"], "Email not confirmed");

    const std::string link =
        TestBackend::get().lastEmailLink(QString::fromStdString(email)).toStdString();
    ASSERT_THAT(link, HasSubstr("/auth/v1/verify?token="));
    const Reply verified = client.get(pathOf(link));
    ASSERT_EQ(verified.status, 303);
    const std::string location = verified.header("Location");
    // This sign-up sent no code challenge, so the session comes back directly in the fragment.
    // With a challenge, as in the recovery test, the redirect carries a code to exchange instead.
    EXPECT_THAT(location, testing::StartsWith(kDeepLink + "#access_token="));
    EXPECT_EQ(fragmentValue(location, "type"), "signup");

    // The token taken from the redirect has to work as a session in its own right, and after
    // confirmation the earlier sign-in must succeed too.
    GatewayClient session;
    session.bearer(fragmentValue(location, "access_token"));
    EXPECT_EQ(session.get("/auth/v1/user").json()["email"],
              QString::fromStdString(email).toLower().toStdString());
    EXPECT_EQ(signIn(email, "secret-1").status, 200);

    // The link works once. A second visit still redirects, but with an error in the fragment in
    // place of tokens, so the app can tell the user.
    const Reply reused = client.get(pathOf(link));
    EXPECT_THAT(reused.header("Location"),
                HasSubstr("#error=access_denied&error_code=otp_expired"));
}

TEST_F(AuthTest, SignUpRefusals) {
    const std::string taken = createUser("secret-1");
    struct Case {
        std::string email;
        std::string password;
        int status;
        std::string message;
    };
    // Each case breaks one rule and keeps the other field valid, so the message names the rule
    // that refused it. "12345" has five characters, one short of the minimum, and the last case
    // reuses the account made above.
    const std::vector<Case> cases = {
        {"not-an-address", "secret-1", 400, "Invalid email address format"},
        {TestBackend::uniqueEmail().toStdString(), "12345", 422,
         "Password should be at least 6 characters."},
        {taken, "secret-1", 422, "User already registered"},
    };
    for (const auto& c : cases) {
        const Reply reply =
            client.post("/auth/v1/signup",
                        nlohmann::json({{"email", c.email}, {"password", c.password}}).dump());
        EXPECT_EQ(reply.status, c.status) << c.email;
        EXPECT_EQ(reply.json()["msg"], c.message);
        // The body repeats the HTTP status as a number in "code", which is checked along with the
        // message.
        EXPECT_EQ(reply.json()["code"], c.status);
    }
}

TEST_F(AuthTest, PasswordGrantIssuesASessionWithTheContractClaims) {
    const std::string email = createUser("secret-1");
    // Signing in with the address in capitals must find the same account, and the session must
    // report the address as it was created.
    const Reply reply = signIn(QString::fromStdString(email).toUpper().toStdString(), "secret-1");
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto session = reply.json();
    EXPECT_EQ(session["token_type"], "bearer");
    EXPECT_EQ(session["expires_in"], 3600);
    EXPECT_EQ(session["user"]["email"], email);
    const std::string token = session["access_token"];
    // The payload is the part between the two dots. In "aa.bbb.cc" the dots are at 2 and 6, so the
    // cut starts at 3 and takes 6 - 2 - 1 = 3 characters, "bbb". It is base64url, which the
    // default alphabet would misread.
    const auto payload =
        QByteArray::fromBase64(QByteArray::fromStdString(token.substr(
                                   token.find('.') + 1, token.rfind('.') - token.find('.') - 1)),
                               QByteArray::Base64UrlEncoding);
    const auto claims = nlohmann::json::parse(payload.toStdString());
    EXPECT_EQ(claims["sub"], session["user"]["id"]);
    EXPECT_EQ(claims["role"], "authenticated");
    EXPECT_EQ(claims["aud"], "authenticated");
    EXPECT_EQ(claims["email"], email);
    EXPECT_TRUE(claims.contains("session_id"));
    // The lifetime inside the token must agree with the expires_in of 3600 seconds told to the
    // caller; the difference is compared because the issue time itself is not known here.
    EXPECT_EQ(claims["exp"].get<long long>() - claims["iat"].get<long long>(), 3600);

    // A wrong password and an unknown address must get the same status and message, so the reply
    // does not tell whether an account exists.
    for (const auto& [who, password] : std::vector<std::pair<std::string, std::string>>{
             {email, "wrong-password"}, {TestBackend::uniqueEmail().toStdString(), "secret-1"}}) {
        const Reply refused = signIn(who, password);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.json()["msg"], "Invalid login credentials");
    }
}

TEST_F(AuthTest, RepeatedFailuresForOneAddressAreThrottled) {
    const std::string email = createUser("secret-1");
    // Five wrong passwords are each checked and refused. The sixth attempt carries the right
    // password and still gets 429, which shows that the limit applies before the password can
    // help.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(signIn(email, "wrong").status, 400);
    const Reply throttled = signIn(email, "secret-1");
    EXPECT_EQ(throttled.status, 429);
    EXPECT_EQ(throttled.json()["error_code"], "over_request_rate_limit");
}

TEST_F(AuthTest, RefreshTokensRotateAndReuseEndsTheSession) {
    const std::string email = createUser("secret-1");
    const auto first = signIn(email, "secret-1").json();
    // Sends no bearer: the refresh token alone has to identify the session.
    auto refresh = [&](const std::string& token) {
        return client.post("/auth/v1/token?grant_type=refresh_token",
                           nlohmann::json({{"refresh_token", token}}).dump());
    };
    // The first use of a refresh token replaces it with a new one and marks the old one as
    // revoked.
    const Reply second = refresh(first["refresh_token"]);
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_NE(second.json()["refresh_token"], first["refresh_token"]);
    // A client that lost the reply may send the old token again shortly afterwards, so a reuse
    // this soon is still answered with 200.
    EXPECT_EQ(refresh(first["refresh_token"]).status, 200)
        << "a retry right after rotation is allowed";

    // Moves the revocation a minute into the past instead of waiting for the retry window to
    // close. The condition names no account, so the revoked tokens of every session in the test
    // database are aged.
    TestBackend::get().sql(
        "UPDATE auth.refresh_tokens SET revoked_at = now() - interval '1 minute' "
        "WHERE revoked RETURNING token_hash");
    const Reply stolen = refresh(first["refresh_token"]);
    EXPECT_EQ(stolen.status, 400);
    EXPECT_EQ(stolen.json()["msg"], "Invalid Refresh Token: Session expired");
    // This token was itself never used before, so its refusal can only come from the session
    // having ended when the old token was reused late.
    EXPECT_EQ(refresh(second.json()["refresh_token"]).status, 400)
        << "the whole session is revoked";
    EXPECT_EQ(refresh("made-up").status, 400);
}

TEST_F(AuthTest, LogoutRevokesTheSession) {
    const std::string email = createUser("secret-1");
    const auto session = signIn(email, "secret-1").json();
    // Logging out needs the session's bearer, whereas the refresh attempt below goes through the
    // client without one, so it tests the refresh token by itself.
    GatewayClient user;
    user.bearer(session["access_token"]);
    EXPECT_EQ(user.post("/auth/v1/logout?scope=local", "").status, 204);
    EXPECT_EQ(client
                  .post("/auth/v1/token?grant_type=refresh_token",
                        nlohmann::json({{"refresh_token", session["refresh_token"]}}).dump())
                  .status,
              400);
    // The access token has not reached its expiry, yet it is refused: the user route must look at
    // the state of the session and not just at the signature and lifetime.
    EXPECT_EQ(user.get("/auth/v1/user").status, 403);
}

TEST_F(AuthTest, UserUpdatesPasswordAndMetadata) {
    const std::string email = createUser("secret-1");
    GatewayClient user;
    user.bearer(signIn(email, "secret-1").json()["access_token"]);
    // "short" has five characters, so a change of password is held to the same minimum of six as a
    // sign-up.
    const Reply weak = user.send("PUT", "/auth/v1/user", R"({"password":"short"})", {});
    EXPECT_EQ(weak.status, 422);
    EXPECT_EQ(weak.json()["msg"], "Password should be at least 6 characters.");
    // Password and metadata travel in one request, and both must take effect: the metadata is read
    // from the reply, the password through a new sign-in.
    const Reply updated = user.send("PUT", "/auth/v1/user",
                                    R"({"password":"better-secret","data":{"theme":"dark"}})", {});
    ASSERT_EQ(updated.status, 200) << updated.body;
    EXPECT_EQ(updated.json()["user_metadata"]["theme"], "dark");
    EXPECT_EQ(signIn(email, "better-secret").status, 200);

    // Sending no session gives 401 with its own message, while a session that was logged out gives
    // 403 in the test above.
    GatewayClient anonymous;
    const Reply missing = anonymous.get("/auth/v1/user");
    EXPECT_EQ(missing.status, 401);
    EXPECT_EQ(missing.json()["msg"], "Auth session missing!");
}

// An account keeps the address it was made with: a change that names another one is refused in
// a sentence before anything of it is carried out (a password sent with it is not set), and no
// mail goes anywhere. The account's own address sent again, or none, changes nothing.
TEST_F(AuthTest, AChangeOfOnesAddressIsRefusedBeforeAnythingChanges) {
    const std::string email = createUser("secret-1");
    const std::string elsewhere = TestBackend::uniqueEmail("elsewhere").toStdString();
    GatewayClient user;
    user.bearer(signIn(email, "secret-1").json()["access_token"]);
    // The address is held as JSON, not as a string, so that a case can send a number or null.
    struct Case {
        const char* name;
        nlohmann::json email;
        int status;
        std::string msg;
    };
    // The refusals cover another address, the same one in capitals and a number. The account's own
    // address is sent with leading spaces and in capitals, so it counts as unchanged only if both
    // are ignored.
    const std::vector<Case> cases = {
        {"another address", elsewhere, 422, "The email address of an account cannot be changed."},
        {"another address in capitals", QString::fromStdString(elsewhere).toUpper().toStdString(),
         422, "The email address of an account cannot be changed."},
        {"an address that is not text", 5, 422, "Email should be a string."},
        {"the account's own address", "  " + QString::fromStdString(email).toUpper().toStdString(),
         200, ""},
        {"no address", nullptr, 200, ""},
    };
    // Holds the number of the password in force. Each case tries to set the next one: the three
    // refusals all try "secret-2" and leave 1, the fourth case moves to 2 and the fifth to 3.
    int password = 1;
    for (const Case& c : cases) {
        const std::string next = "secret-" + std::to_string(password + 1);
        const Reply reply =
            user.send("PUT", "/auth/v1/user",
                      nlohmann::json({{"email", c.email}, {"password", next}}).dump(), {});
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        // An accepted request must have set the new password as well, so the counter moves on and
        // the sign-in below uses the new one.
        if (c.status == 200) {
            EXPECT_EQ(reply.json()["email"], QString::fromStdString(email).toLower().toStdString())
                << c.name;
            ++password;
        } else {
            EXPECT_EQ(reply.json()["error_code"], "validation_failed") << c.name;
            EXPECT_EQ(reply.json()["msg"], c.msg) << c.name;
        }
        // Run after refusals too, where it proves that the password sent along with the refused
        // address was not stored.
        EXPECT_EQ(signIn(email, "secret-" + std::to_string(password)).status, 200) << c.name;
    }
    // Exactly two of the five cases were accepted, 1 + 2 = 3.
    EXPECT_EQ(password, 3);
    EXPECT_EQ(user.get("/auth/v1/user").json()["email"],
              QString::fromStdString(email).toLower().toStdString());
    EXPECT_TRUE(TestBackend::get().lastEmailLink(QString::fromStdString(elsewhere)).isEmpty());
    // Looks at the outbox rows directly, so a queued mail would be found whether or not it held a
    // link.
    EXPECT_TRUE(TestBackend::get()
                    .sql("SELECT id FROM velmora_private.email_outbox WHERE to_email = lower($1)",
                         {QString::fromStdString(elsewhere)})
                    .isEmpty());
}

// The metadata an account keeps travels in each of its access tokens: past a bound it is refused
// in a sentence, at sign-up and on a change of one's own account (which adds to what is kept), so
// that every token fits a request. An account that kept larger metadata from before the bound
// still signs in, is answered, changes its password, and can bring the metadata within the bound.
TEST_F(AuthTest, UserMetadataIsBoundedSoThatEveryTokenFitsARequest) {
    const std::string tooLarge = "User metadata should be at most 8192 bytes of JSON.";
    const std::string address = freshLoopbackAddress();
    // Metadata whose JSON text, as stored, takes the given number of bytes.
    auto note = [](const char* key, size_t bytes) {
        // Counts the braces, quotes, colon and the space after it, which the stored jsonb text has
        // but dump() leaves out. For the key "note" that is 8 + 4 = 12, so 8192 bytes need 8180
        // letters. The size asked for must not be below this overhead, as the subtraction is
        // unsigned.
        const size_t around = std::string(R"({"": ""})").size() + std::strlen(key);
        return nlohmann::json({{key, std::string(bytes - around, 'n')}});
    };
    // A refused sign-in gives an empty token, and the request made with it then goes out without a
    // session. The password must therefore stay "secret-1" for every account in this test.
    auto sessionOf = [&](const std::string& email) {
        return sendFrom(address, "POST", "/auth/v1/token?grant_type=password",
                        {{"email", email}, {"password", "secret-1"}})
            .second.value("access_token", "");
    };
    // The metadata the account's own session reads, or the status of a refusal.
    auto readBack = [&](const std::string& email) {
        // Signs in afresh each time, so the token used here was issued after the change and
        // carries the metadata as now kept. An oversized token would show up as a refusal.
        const auto [status, user] = sendFrom(address, "GET", "/auth/v1/user", {}, sessionOf(email));
        return status == 200 ? user["user_metadata"] : nlohmann::json(status);
    };
    auto signUp = [&](const nlohmann::json& data) {
        const std::string email = TestBackend::uniqueEmail("metadata").toStdString();
        const auto answer = sendFrom(address, "POST", "/auth/v1/signup",
                                     {{"email", email}, {"password", "secret-1"}, {"data", data}});
        // Confirms the account directly, so that it can sign in without its mailed link. After a
        // refused sign-up there is no row to match and nothing changes.
        TestBackend::get().sql("UPDATE auth.users SET email_confirmed_at = now() WHERE email = "
                               "lower($1) RETURNING id",
                               {QString::fromStdString(email)});
        return std::pair{email, answer};
    };
    auto change = [&](const std::string& email, const nlohmann::json& data) {
        return sendFrom(address, "PUT", "/auth/v1/user", {{"data", data}}, sessionOf(email));
    };

    // Sign-up: up to the bound and no further.
    for (const size_t bytes : {size_t(8192), size_t(8193)}) {
        SCOPED_TRACE("sign-up, " + std::to_string(bytes) + " bytes");
        const nlohmann::json data = note("note", bytes);
        const auto [email, answer] = signUp(data);
        if (bytes <= 8192) {
            EXPECT_EQ(answer.first, 200) << answer.second;
            EXPECT_EQ(readBack(email), data);
        } else {
            EXPECT_EQ(answer.first, 422);
            EXPECT_EQ(answer.second.value("msg", ""), tooLarge);
            // The confirmation was already attempted for this address, so a 400 here cannot be put
            // down to an unconfirmed account.
            EXPECT_EQ(signIn(email, "secret-1").status, 400) << "no account was made";
        }
    }

    // A change adds to what is kept: the whole is bounded.
    const std::string own = createUser("secret-1");
    // Both parts fit by themselves. Merged, they share one pair of braces and gain a comma and a
    // space, so the whole is 8000 + 300 - 2 + 2 = 8300 bytes, over 8192.
    const nlohmann::json kept = note("note", 8000);
    EXPECT_EQ(change(own, kept).first, 200);
    const auto [status, body] = change(own, note("more", 300));
    EXPECT_EQ(status, 422);
    EXPECT_EQ(body.value("msg", ""), tooLarge);
    // The refused addition must leave the earlier metadata whole, with no part of "more" merged
    // in.
    EXPECT_EQ(readBack(own), kept);

    // Kept from before the bound, 40,000 bytes: the account is answered, changes its password,
    // and brings its metadata within the bound.
    const std::string before = createUser("secret-1");
    // Writes to the table itself, because the gateway would refuse metadata of this size.
    TestBackend::get().sql(
        "UPDATE auth.users SET raw_user_meta_data = $2::jsonb WHERE email = "
        "lower($1) RETURNING id",
        {QString::fromStdString(before), QString::fromStdString(note("note", 40000).dump())});
    EXPECT_EQ(readBack(before), note("note", 40000));
    // The key is the same, so this would replace the old note with one a byte longer. Having been
    // over the bound before gives no right to store more.
    EXPECT_EQ(change(before, note("note", 40001)).first, 422);
    // Sets the password it already has, so that sessionOf keeps working for the steps that follow.
    EXPECT_EQ(
        sendFrom(address, "PUT", "/auth/v1/user", {{"password", "secret-1"}}, sessionOf(before))
            .first,
        200)
        << "a change of password alone leaves the metadata as it is";
    // The bound applies to the result of the merge: the null takes the place of the 40,000-byte
    // note, so the change is accepted. The key itself stays, with null as its value.
    EXPECT_EQ(change(before, {{"note", nullptr}}).first, 200);
    EXPECT_EQ(readBack(before), nlohmann::json({{"note", nullptr}}));
}

// bcrypt reads no further than 72 bytes: a longer password would be stored as its first 72, and
// any tail would then sign in. Every road that sets one refuses it, counting bytes in UTF-8.
TEST_F(AuthTest, PasswordsBeyondSeventyTwoBytesAreRefusedWhereverOneIsSet) {
    const std::string tooLong =
        "Password should be at most 72 bytes (accented letters count as two or more).";
    auto repeated = [](const std::string& text, int times) {
        std::string whole;
        for (int i = 0; i < times; ++i)
            whole += text;
        return whole;
    };
    const std::string openE = "\xC9\x9B"; // ɛ, two bytes in UTF-8
    struct Password {
        std::string label;
        std::string text;
        bool fits;
    };
    // The pairs sit on both sides of the limit. 36 open e make 72 bytes and fit, while 40 make 80
    // bytes and must be refused, although a count of characters would let them through.
    const std::vector<Password> passwords = {
        {"72 plain letters", std::string(72, 'p'), true},
        {"73 plain letters", std::string(73, 'p'), false},
        {"100 plain letters", std::string(100, 'p'), false},
        {"36 open e, 72 bytes", repeated(openE, 36), true},
        {"40 open e, 80 bytes", repeated(openE, 40), false},
    };
    // Each road sets a password for an account of its own, from an address of the test's own.
    const std::string address = freshLoopbackAddress();
    auto send = [&](const std::string& method, const std::string& target,
                    const nlohmann::json& body, const std::string& token = "") {
        return sendFrom(address, method, target, body, token);
    };
    auto signInStatus = [&](const std::string& email, const std::string& password) {
        return send("POST", "/auth/v1/token?grant_type=password",
                    {{"email", email}, {"password", password}})
            .first;
    };
    // Reads the token strictly: if the sign-in fails there is no string to convert, and the test
    // stops with an exception instead of carrying on without a session.
    auto sessionOf = [&](const std::string& email) {
        return send("POST", "/auth/v1/token?grant_type=password",
                    {{"email", email}, {"password", "secret-1"}})
            .second["access_token"]
            .get<std::string>();
    };
    // Takes the token out of the mailed link and posts it to the verify route, which answers with
    // the session as JSON. That avoids the redirect which following the link would give.
    auto recoverySessionOf = [&](const std::string& email) {
        send("POST", "/auth/v1/recover", {{"email", email}});
        const std::string link =
            TestBackend::get().lastEmailLink(QString::fromStdString(email)).toStdString();
        return send("POST", "/auth/v1/verify",
                    {{"type", "recovery"}, {"token_hash", queryValue(link, "token")}})
            .second["access_token"]
            .get<std::string>();
    };
    struct Road {
        std::string label;
        // Sets the password; answers the account it was set for and the reply's status and body.
        std::function<std::tuple<std::string, int, nlohmann::json>(const std::string&)> set;
    };
    // Every call uses a new account, so the failed sign-ins at the end never add up against one
    // address and cannot turn an expected 400 into a 429.
    const std::vector<Road> roads = {
        {"sign-up",
         [&](const std::string& password) {
             const std::string email = TestBackend::uniqueEmail("signup").toStdString();
             const auto [status, body] =
                 send("POST", "/auth/v1/signup", {{"email", email}, {"password", password}});
             // Confirmed as its mailed link would, so that a sign-in says whether it matches.
             TestBackend::get().sql(
                 "UPDATE auth.users SET email_confirmed_at = now() WHERE email = lower($1) "
                 "RETURNING id",
                 {QString::fromStdString(email)});
             return std::tuple{email, status, body};
         }},
        {"own account",
         [&](const std::string& password) {
             // The account starts with "secret-1", which stays in force if the new password is
             // refused. The sign-in with the cut password must then fail.
             const std::string email = createUser("secret-1");
             const auto [status, body] =
                 send("PUT", "/auth/v1/user", {{"password", password}}, sessionOf(email));
             return std::tuple{email, status, body};
         }},
        {"reset after a recovery link",
         [&](const std::string& password) {
             const std::string email = createUser("secret-1");
             const auto [status, body] =
                 send("PUT", "/auth/v1/user", {{"password", password}}, recoverySessionOf(email));
             return std::tuple{email, status, body};
         }},
    };
    for (const Road& road : roads) {
        for (const Password& password : passwords) {
            const std::string label = road.label + ", " + password.label;
            const auto [email, status, body] = road.set(password.text);
            // If a long password were stored by its first 72 bytes, this text would sign in. The
            // cut falls between letters for the open e too, since 72 is a multiple of 2, which
            // keeps the text valid UTF-8 for the JSON request.
            const std::string firstBytesAndATail = password.text.substr(0, 72) + "-tail";
            if (password.fits) {
                EXPECT_EQ(status, 200) << label;
                EXPECT_EQ(signInStatus(email, password.text), 200) << label;
            } else {
                EXPECT_EQ(status, 422) << label;
                EXPECT_EQ(body.value("msg", ""), tooLong) << label;
                EXPECT_EQ(signInStatus(email, firstBytesAndATail), 400) << label;
            }
        }
    }
}

TEST_F(AuthTest, RecoveryWithPkceLeadsToANewPassword) {
    const std::string email = createUser("secret-1");
    const Pkce pkce = Pkce::make();
    // The redirect already has a query, so the code has to be added with "&". An address joined
    // with a second "?" would fail the prefix check below.
    const std::string redirect = kDeepLink + "?recover=1";
    const Reply recover =
        client.post("/auth/v1/recover?redirect_to=" + GatewayClient::encode(redirect),
                    nlohmann::json({{"email", email},
                                    {"code_challenge", pkce.challenge},
                                    {"code_challenge_method", "s256"}})
                        .dump());
    ASSERT_EQ(recover.status, 200) << recover.body;
    EXPECT_EQ(recover.body, "{}");
    // An address without an account gets the same empty object, so the reply does not tell who is
    // registered.
    EXPECT_EQ(
        client.post("/auth/v1/recover", nlohmann::json({{"email", "nobody@example.com"}}).dump())
            .body,
        "{}");

    const std::string link =
        TestBackend::get().lastEmailLink(QString::fromStdString(email)).toStdString();
    EXPECT_THAT(link, HasSubstr("type=recovery"));
    // Following the link does not open a session by itself: because a challenge was sent, it
    // yields a code that is useless without the verifier.
    const Reply verified = client.get(pathOf(link));
    ASSERT_EQ(verified.status, 303);
    const std::string location = verified.header("Location");
    EXPECT_THAT(location, testing::StartsWith(redirect + "&code="));
    EXPECT_EQ(queryValue(location, "type"), "recovery");
    const std::string code = queryValue(location, "code");

    auto exchange = [&](const std::string& verifier) {
        return client.post(
            "/auth/v1/token?grant_type=pkce",
            nlohmann::json({{"auth_code", code}, {"code_verifier", verifier}}).dump());
    };
    // The order matters: a wrong verifier is refused but must not use up the code, since the right
    // verifier has to succeed with the same code next.
    const Reply wrong = exchange(Pkce::make().verifier);
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.json()["msg"],
              "Invalid PKCE flow state: code verifier does not match or session expired");
    const Reply session = exchange(pkce.verifier);
    ASSERT_EQ(session.status, 200) << session.body;
    // The same code and verifier that just worked are refused, so the exchange itself consumed the
    // code.
    EXPECT_EQ(exchange(pkce.verifier).status, 400) << "codes are single-use";

    GatewayClient user;
    user.bearer(session.json()["access_token"]);
    // The session from the exchange is enough to set a new password; the old one is not asked for.
    EXPECT_EQ(user.send("PUT", "/auth/v1/user", R"({"password":"new-secret"})", {}).status, 200);
    EXPECT_EQ(signIn(email, "new-secret").status, 200);
}

TEST_F(AuthTest, PkceCodesExpireAndOnlyS256IsAccepted) {
    const std::string email = createUser("secret-1");
    // Under "plain" the challenge would be the verifier itself, so whoever saw the first request
    // could redeem the code. The request is refused at the start, before any link is used.
    const Reply plain =
        client.post("/auth/v1/recover", nlohmann::json({{"email", email},
                                                        {"code_challenge", "abc"},
                                                        {"code_challenge_method", "plain"}})
                                            .dump());
    EXPECT_EQ(plain.status, 400);

    const Pkce pkce = Pkce::make();
    client.post("/auth/v1/recover", nlohmann::json({{"email", email},
                                                    {"code_challenge", pkce.challenge},
                                                    {"code_challenge_method", "s256"}})
                                        .dump());
    // Follows the newest mailed link and takes the code from the redirect. Getting it also starts
    // its lifetime, which the statement below then ends.
    const std::string code = queryValue(
        client
            .get(pathOf(
                TestBackend::get().lastEmailLink(QString::fromStdString(email)).toStdString()))
            .header("Location"),
        "code");
    // The table keeps the hex SHA-256 of a code and not the code, so the row is found by hashing
    // it in the query. Moving its expiry a second into the past spares the test a wait.
    TestBackend::get().sql(
        "UPDATE auth.one_time_tokens SET expires_at = now() - interval '1 second' "
        "WHERE token_hash = encode(extensions.digest($1, 'sha256'), 'hex') RETURNING kind",
        {QString::fromStdString(code)});
    // The verifier is the right one and the code has not been used, which leaves the expiry as the
    // reason for the 400.
    EXPECT_EQ(
        client
            .post("/auth/v1/token?grant_type=pkce",
                  nlohmann::json({{"auth_code", code}, {"code_verifier", pkce.verifier}}).dump())
            .status,
        400);
}

TEST_F(AuthTest, GoogleConsentPageCompletesTheCodeFlow) {
    const Pkce pkce = Pkce::make();
    // Contains "?" and "&", so it must be encoded when it is passed on. Otherwise
    // "google=complete" would be read as a parameter of the authorize request and be lost from the
    // redirect.
    const std::string redirect = kDeepLink + "?invitation=abc&google=complete";
    GatewayClient browser;
    // A browser opening the page sends no API key, so both the page and its form have to work
    // without one.
    browser.apiKey("");
    const Reply page = browser.get(
        "/auth/v1/authorize?provider=google&redirect_to=" + GatewayClient::encode(redirect) +
        "&code_challenge=" + pkce.challenge + "&code_challenge_method=s256&scopes=userinfo.email");
    ASSERT_EQ(page.status, 200);
    EXPECT_THAT(page.body, HasSubstr("<form method=\"post\" action=\"/auth/v1/authorize\">"));
    // The redirect is written into the page as HTML, where its "&" must appear as "&amp;".
    EXPECT_THAT(page.body, HasSubstr("?invitation=abc&amp;google=complete"));

    const std::string email = TestBackend::uniqueEmail("google").toStdString();
    // Sends what the form would: the chosen address, plus the redirect and challenge again, so
    // that the code issued here is tied to the verifier held by the test.
    const Reply submitted =
        browser.post("/auth/v1/authorize",
                     "email=" + GatewayClient::encode(email) +
                         "&redirect_to=" + GatewayClient::encode(redirect) +
                         "&code_challenge=" + pkce.challenge + "&code_challenge_method=s256",
                     {}, "application/x-www-form-urlencoded");
    ASSERT_EQ(submitted.status, 303) << submitted.body;
    const std::string location = submitted.header("Location");
    EXPECT_THAT(location, testing::StartsWith(redirect + "&code="));
    // Goes through the client with the API key, as the app would after being opened by the
    // redirect. The account did not exist before, so this flow creates it.
    const Reply session = client.post("/auth/v1/token?grant_type=pkce",
                                      nlohmann::json({{"auth_code", queryValue(location, "code")},
                                                      {"code_verifier", pkce.verifier}})
                                          .dump());
    ASSERT_EQ(session.status, 200) << session.body;
    EXPECT_EQ(session.json()["user"]["email"], email);
    EXPECT_EQ(session.json()["user"]["app_metadata"]["provider"], "google");

    EXPECT_EQ(browser.get("/auth/v1/authorize?provider=github").status, 400);
}

TEST_F(AuthTest, ExpiredTamperedOrMissingCredentialsAreRefused) {
    const SampleSchool school = SampleSchool::create();
    const auto& backend = TestBackend::get();
    // The lifetime of -10 makes a token that is already past its expiry when issued. Its signature
    // is good, so it must be reported as expired and not as invalid.
    const std::string expired = backend
                                    .accessTokenFor(QString::fromStdString(school.userId),
                                                    QString::fromStdString(school.email), -10)
                                    .toStdString();
    std::string tampered = school.token;
    // Changes the fifth character after the first dot, inside the payload, so the signature no
    // longer matches. Choosing between "A" and "B" guarantees a real change whatever stood there.
    tampered[tampered.find('.') + 5] = tampered[tampered.find('.') + 5] == 'A' ? 'B' : 'A';
    struct Case {
        std::string apiKey;
        std::string bearer;
        int status;
        std::string field;
        std::string text;
    };
    const std::string key = backend.publishableKey.toStdString();
    // The first three cases pair a good key with a bad token, the last two a good token with a
    // missing or wrong key. A valid session therefore does not make up for the key.
    const std::vector<Case> cases = {
        {key, expired, 401, "message", "JWT expired"},
        {key, tampered, 401, "message", "JWT invalid"},
        {key, "not-a-token", 401, "message", "JWT invalid"},
        {"", school.token, 401, "message", "No API key found in request"},
        {"wrong-key", school.token, 401, "message", "Invalid API key"},
    };
    for (const auto& c : cases) {
        GatewayClient caller;
        caller.apiKey(c.apiKey).bearer(c.bearer);
        const Reply reply = caller.get("/rest/v1/sample_notes");
        EXPECT_EQ(reply.status, c.status) << c.text;
        EXPECT_EQ(reply.json()[c.field], c.text);
        // Searching backwards from position 0 tests for a prefix. Only the token refusals are held
        // to this code; for the key refusals just the status and message are checked.
        if (c.text.rfind("JWT", 0) == 0) {
            EXPECT_EQ(reply.json()["code"], "PGRST301");
        }
    }
    // The auth route reports the same expired token in "msg", while the data route above uses
    // "message", so clients have to read both forms.
    GatewayClient user;
    user.bearer(expired);
    EXPECT_THAT(user.get("/auth/v1/user").json()["msg"].get<std::string>(), HasSubstr("expired"));
}

TEST_F(AuthTest, SettingsDescribeTheProviders) {
    const Reply reply = client.get("/auth/v1/settings");
    EXPECT_EQ(reply.json()["external"]["google"], true);
    // Agrees with the sign-up test, where an account must be confirmed through its mailed link
    // before it can sign in.
    EXPECT_EQ(reply.json()["mailer_autoconfirm"], false);
}

} // namespace
} // namespace velmora::test
