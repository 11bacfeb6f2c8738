// Requests an attacker would send from outside, each as a probe of the running backend sent it:
// none may sign anyone in, crash the gateway, split a response, lock a user out or leave bytes.
#include "tests/server/gateway_client.h"
#include "tests/server/raw_http.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <gmock/gmock.h>

namespace velmora::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kDeepLink = "io.supabase.velmora://login-callback/";

// Builds a form body. Values go through encode but keys are written as they are, so keys must need
// no escaping. The "&" is left out while the body is empty: two pairs give a=1&b=2.
std::string form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [key, value] : fields)
        body += (body.empty() ? "" : "&") + key + "=" + GatewayClient::encode(value);
    return body;
}

// Drops scheme and host from a mailed link, so that a client can request it relative to its own
// base. A link without "/auth/v1/" makes substr throw std::out_of_range, which fails the test at
// that point.
std::string pathOf(const std::string& link) {
    return link.substr(link.find("/auth/v1/"));
}

// Gives each test a school of its own and a client carrying that school's token, so counts
// filtered by its ids do not depend on what other tests wrote.
class OutsideProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        school = SampleSchool::create();
        client.bearer(school.token);
    }

    // Uses a new client on purpose: the fixture's one already carries a bearer token.
    Reply signIn(const std::string& email, const std::string& password) {
        return GatewayClient().post(
            "/auth/v1/token?grant_type=password",
            nlohmann::json({{"email", email}, {"password", password}}).dump());
    }

    // The query must name its result n. QJsonValue::toInt() gives 0 for a missing value, so a
    // mistyped alias would let a check for zero pass unnoticed.
    int count(const QString& sql, const QStringList& params) {
        return TestBackend::get().sql(sql, params).first().toObject().value("n").toInt();
    }

    SampleSchool school;
    GatewayClient client;
};

// Posts just the e-mail address of an existing password account to the authorize form. Besides the
// status, the test looks for each trace a sign-in could leave: a redirect, a token in the body, a
// new session row and a linked google identity.
TEST_F(OutsideProbeTest, GoogleStandInNeverSignsInAPasswordAccount) {
    const QString userId = QString::fromStdString(school.userId);
    const auto sessions = [&] {
        return count("SELECT count(*)::int AS n FROM auth.sessions WHERE user_id = $1::uuid",
                     {userId});
    };
    // Compared with a count taken beforehand and not with zero, since the school's own user may
    // already have a session.
    const int before = sessions();
    // The closing false leaves out the apikey header, as a form posted by a browser would.
    const RawReply reply = rawExchange(rawRequest(
        "POST", "/auth/v1/authorize", "Content-Type: application/x-www-form-urlencoded\r\n",
        form({{"email", school.email}}), false));
    EXPECT_EQ(reply.status, 422) << reply.head << reply.body;
    EXPECT_EQ(reply.header("Location"), "");
    EXPECT_THAT(reply.body, Not(HasSubstr("access_token")));
    EXPECT_EQ(sessions(), before);
    EXPECT_EQ(count("SELECT count(*)::int AS n FROM auth.identities WHERE user_id = $1::uuid "
                    "AND provider = 'google'",
                    {userId}),
              0);
}

// Sends nesting far beyond the limits, first in query strings and then in JSON bodies. The queries
// must be refused with the exact message of the level limit, the bodies with a 400, and the
// gateway must still answer afterwards.
TEST_F(OutsideProbeTest, DeeplyNestedRequestsAreRefusedAtTheBoundAndTheGatewayStaysUp) {
    std::string select;
    for (int i = 0; i < 17000; ++i)
        select += "a(";
    // Closes all 17,000 embeds around one innermost column, so the text is well formed and depth
    // is what is wrong with it.
    select += "a" + std::string(17000, ')');
    std::string logic = "(";
    for (int i = 0; i < 20000; ++i)
        logic += "or(";
    // One more ")" than there are "or(", for the parenthesis that opens the whole expression.
    logic += "name.eq.1" + std::string(20001, ')');
    // Valid JSON of 180,000 bytes and 90,000 levels: enough to exhaust the stack of a parser that
    // recurses without a limit.
    const std::string deep = std::string(90000, '[') + std::string(90000, ']');

    // Refused at the level that crosses the bound, before the rest is read: a reader that went
    // through all of it first, or on into SQL, would answer otherwise, or crash, for the rest of
    // the last two, which does not parse.
    auto opens = [](const std::string& open, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += open;
        return text;
    };
    struct Refusal {
        std::string query;
        std::string details;
    };
    const std::string tooDeepEmbeds = "embeds nest deeper than 16 levels";
    const std::string tooDeepGroups = "and/or groups nest deeper than 16 levels";
    // The last two cross the limit by exactly one. Seventeen "a(" reach level 17 of 16; for the
    // groups the outer "(" counts as the first level, so sixteen "or(" after it make 17 as well.
    // The ")(" and the quote that follow are the part that does not parse.
    const std::vector<Refusal> nested = {
        {"select=" + select, tooDeepEmbeds},
        {"or=" + logic, tooDeepGroups},
        {"select=" + GatewayClient::encode(opens("a(", 17) + ")(\""), tooDeepEmbeds},
        {"or=" + GatewayClient::encode("(" + opens("or(", 16) + ")(\""), tooDeepGroups},
    };
    for (const auto& c : nested) {
        const Reply reply = client.get("/rest/v1/sample_classes?" + c.query);
        EXPECT_EQ(reply.status, 400) << c.query.substr(0, 60);
        EXPECT_EQ(reply.json().value("code", ""), "PGRST100") << c.query.substr(0, 60);
        EXPECT_EQ(reply.json().value("details", ""), c.details) << c.query.substr(0, 60);
    }

    struct Case {
        std::string path;
        std::string body;
    };
    // One entry for each kind of endpoint that takes JSON here. The deep value is the whole body
    // in some and a single field in others, so that it also arrives inside an otherwise ordinary
    // object.
    const std::vector<Case> bodies = {
        {"/functions/v1/sample_echo", R"({"deep":)" + deep + "}"},
        {"/auth/v1/signup",
         R"({"email":"deep@example.com","password":"secret-1","data":)" + deep + "}"},
        {"/rest/v1/sample_classes", deep},
        {"/rest/v1/rpc/sample_echo_json", deep},
        {"/storage/v1/object/sign/sample-files", R"({"expiresIn":60,"paths":)" + deep + "}"},
    };
    for (const auto& c : bodies) {
        const Reply reply = client.post(c.path, c.body);
        EXPECT_EQ(reply.status, 400) << c.path << ": " << reply.body.substr(0, 200);
    }
    // A plain call that must still return its usual result, which shows the gateway went on
    // serving after the deep requests.
    EXPECT_EQ(GatewayClient().get("/rest/v1/rpc/sample_add?p_a=1").body, "11");
}

TEST_F(OutsideProbeTest, RedirectsAndHeadersNeverCarryControlCharacters) {
    // Encoded, so that the line break travels as part of the value and becomes CR LF only when the
    // server decodes it. Sent raw, it would end the request line itself and test something else.
    const std::string injected =
        GatewayClient::encode(kDeepLink + "\r\nSet-Cookie: velmora=stolen");
    // The same target through three entrances: the query of verify, the query of authorize, and
    // the form body of authorize. The time in the e-mail address makes it a new one on each run,
    // so no existing account decides the answer.
    const std::vector<std::string> requests = {
        rawRequest("GET", "/auth/v1/verify?token=abc&type=signup&redirect_to=" + injected, "", "",
                   false),
        rawRequest("GET", "/auth/v1/authorize?provider=google&redirect_to=" + injected, "", "",
                   false),
        rawRequest("POST", "/auth/v1/authorize",
                   "Content-Type: application/x-www-form-urlencoded\r\n",
                   "email=new-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) +
                       "%40example.com&redirect_to=" + injected,
                   false),
    };
    for (const auto& request : requests) {
        // Read over a raw socket, so the check sees the head as it was sent and not as an HTTP
        // library took it apart.
        const RawReply reply = rawExchange(request);
        EXPECT_EQ(reply.status, 400) << request << "\n" << reply.head;
        EXPECT_THAT(reply.head, Not(HasSubstr("Set-Cookie"))) << request;
    }

    // A value that reached the database some other way is still never written as a header.
    const std::string key = school.id + "/cached.png";
    // Asserted, because the update below needs the object's row to exist.
    ASSERT_EQ(
        client.post("/storage/v1/object/sample-files/" + key, "\x89PNG", {}, "image/png").status,
        200);
    // C++ leaves \r\n as text in the statement, and the E'' literal makes PostgreSQL store a real
    // CR and LF. Written out as it stands, the value would end the Cache-Control line and start an
    // X-Injected header.
    TestBackend::get().sql(
        "UPDATE storage.objects SET cache_control = E'max-age=1\\r\\nX-Injected: "
        "yes' WHERE name = $1 RETURNING id",
        {QString::fromStdString(key)});
    const RawReply download =
        rawExchange(rawRequest("GET", "/storage/v1/object/sample-files/" + key,
                               "Authorization: Bearer " + school.token + "\r\n"));
    EXPECT_THAT(download.head, Not(HasSubstr("X-Injected")));
    // The whole download fails; the bad value is not quietly dropped from an otherwise normal
    // reply.
    EXPECT_EQ(download.status, 500);
}

// Failed sign-ins are held against the pair of address and account. Many failures from one address
// on other accounts, and a hold on this account from another address, must both leave the owner
// able to sign in.
TEST_F(OutsideProbeTest, FailedSignInsCannotLockOthersOut) {
    const QString victim = TestBackend::uniqueEmail("victim");
    TestBackend::get().createUser(victim, "secret-1");
    // A new e-mail address on each round, so no single account collects more than one failure
    // while the client's own address collects 31.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(signIn(TestBackend::uniqueEmail("guess").toStdString(), "wrong").status, 400);
    EXPECT_EQ(signIn(victim.toStdString(), "secret-1").status, 200)
        << "failures on other accounts from the same address";

    // An address of its own starts without the 31 failures above, which came from the ordinary
    // client's address.
    const std::string attacker = freshLoopbackAddress();
    const std::string guess = rawRequest(
        "POST", "/auth/v1/token?grant_type=password", "Content-Type: application/json\r\n",
        nlohmann::json({{"email", victim.toStdString()}, {"password", "wrong"}}).dump());
    // Five wrong passwords are answered as such; the sixth request, with the same bytes, is the
    // one held back.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rawExchange(guess, attacker).status, 400);
    const RawReply held = rawExchange(guess, attacker);
    EXPECT_EQ(held.status, 429);
    // atoi gives 0 for an empty string, so a missing header fails here as well as a zero.
    EXPECT_GT(std::atoi(held.header("Retry-After").c_str()), 0);
    EXPECT_EQ(signIn(victim.toStdString(), "secret-1").status, 200)
        << "failures from another address on the account";
}

// Looks at the files on disk and not just at the replies: a refused upload must leave none, and
// replacing an object must remove the file of its former content.
TEST_F(OutsideProbeTest, RefusedUploadsLeaveNoBytesAndReplacedBytesGo) {
    const QString storage = TestBackend::get().dataDir + "/storage/";
    // Files are named by the SHA-256 of their content, in a folder of its first two hex digits: a
    // hash starting ab12 lies at storage/ab/ab12... The test can therefore look for bytes without
    // knowing any object's name.
    auto stored = [&](const std::string& bytes) {
        const QString hash =
            QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
                .toHex();
        return QFile::exists(storage + hash.left(2) + "/" + hash);
    };
    // Content has to be unlike any other test's, since equal bytes share one file and another
    // object could keep it in place. The prefix takes at most 37 characters (4, then 13 digits of
    // time and up to 20 of random number), so a size of 64 keeps all of it; a size below that
    // would cut into the unique part.
    auto unique = [](size_t size) {
        std::string bytes = "\x89PNG" + std::to_string(QDateTime::currentMSecsSinceEpoch()) +
                            std::to_string(QRandomGenerator::global()->generate64());
        bytes.resize(size, 'x');
        return bytes;
    };

    // The anonymous key anywhere, and a member in another school's folder.
    GatewayClient anonymous;
    const SampleSchool other = SampleSchool::create();
    const std::string refused = unique(1024 * 1024);
    // Pointers, because both clients live outside the loop. The first pair tries the anonymous
    // client on the fixture's school, the second the signed-in member on the other school.
    for (auto [caller, folder] : {std::pair{&anonymous, school.id}, std::pair{&client, other.id}}) {
        EXPECT_EQ(caller
                      ->post("/storage/v1/object/sample-files/" + folder + "/a.png", refused, {},
                             "image/png")
                      .status,
                  403);
        // Checked after each attempt, since both send the same bytes and the file would not show
        // which one left it.
        EXPECT_FALSE(stored(refused));
    }

    const std::string key = "/storage/v1/object/sample-files/" + school.id + "/c.png";
    const std::string first = unique(64);
    const std::string second = unique(64);
    ASSERT_EQ(client.post(key, first, {}, "image/png").status, 200);
    EXPECT_TRUE(stored(first));
    // x-upsert asks to replace the object under the same key, after which nothing refers to the
    // first content.
    ASSERT_EQ(client.post(key, second, {{"x-upsert", "true"}}, "image/png").status, 200);
    EXPECT_TRUE(stored(second));
    EXPECT_FALSE(stored(first)) << "the replaced bytes belong to no object";
}

// Signs up without naming a redirect target, then follows the mailed link as a browser would:
// first use, second use, and a visit to the bare page.
TEST_F(OutsideProbeTest, ConfirmationWithoutAnAppAddressEndsOnTheBackendsOwnPage) {
    const std::string email = TestBackend::uniqueEmail("site").toStdString();
    ASSERT_EQ(GatewayClient()
                  .post("/auth/v1/signup",
                        nlohmann::json({{"email", email}, {"password", "secret-1"}}).dump())
                  .status,
              200);
    const std::string link =
        TestBackend::get().lastEmailLink(QString::fromStdString(email)).toStdString();
    const std::string site = TestBackend::get().url.toStdString() + "/";

    // Someone opening a link from a mail sends no API key, so the client's own is blanked.
    GatewayClient browser;
    browser.apiKey("");
    const Reply confirmed = browser.get(pathOf(link));
    // The redirect is seen as a 303 here, so the client does not follow it and the page is
    // requested separately below.
    ASSERT_EQ(confirmed.status, 303);
    EXPECT_EQ(confirmed.header("Location"), site + "?link=confirmed");
    const Reply page = browser.get("/?link=confirmed");
    EXPECT_EQ(page.status, 200);
    EXPECT_THAT(page.header("Content-Type"), HasSubstr("text/html"));
    EXPECT_THAT(page.body, HasSubstr("Your e-mail address is confirmed"));
    EXPECT_THAT(page.body, HasSubstr("return to Velmora"));

    // The link works once. A second visit gets the same redirect with another outcome in the
    // query, and the page's wording depends on that query.
    const Reply reused = browser.get(pathOf(link));
    EXPECT_EQ(reused.header("Location"), site + "?link=expired");
    EXPECT_THAT(browser.get("/?link=expired").body, HasSubstr("invalid or has expired"));

    // Any other visitor, such as a parent following an invitation's portal sign-in address (its
    // "#/portal-login" never reaches the server), is told nothing that did not happen.
    const std::string visitor = browser.get("/").body;
    EXPECT_THAT(visitor, Not(HasSubstr("confirmed")));
    EXPECT_THAT(visitor, Not(HasSubstr("expired")));
    EXPECT_THAT(visitor, HasSubstr("There is nothing to do on this page."));
}

// Puts malformed UTF-8 in each place a name or value is read from: table path, query value, query
// key, header and function path. All must end as the caller's error and not as a failure inside
// the server.
TEST_F(OutsideProbeTest, InvalidUtf8InANameOrHeaderIsABadRequest) {
    const std::string bearer = "Authorization: Bearer " + school.token + "\r\n";
    // FF and FE occur nowhere in UTF-8. C3 opens a two-byte sequence, but 28, a "(", cannot
    // continue it. C0 AF is an overlong spelling of "/", which the standard forbids. The header
    // carries its bytes raw, as headers are not percent-decoded.
    const std::vector<std::string> requests = {
        rawRequest("GET", "/rest/v1/%FF%FE", bearer),
        rawRequest("GET", "/rest/v1/sample_classes?select=%C3%28", bearer),
        rawRequest("GET", "/rest/v1/sample_classes?%FF=eq.1", bearer),
        rawRequest("GET", "/rest/v1/sample_classes", bearer + "Prefer: count=\xff\xfe\r\n"),
        rawRequest("POST", "/rest/v1/rpc/%C0%AF", bearer + "Content-Type: application/json\r\n",
                   "{}"),
    };
    for (const auto& request : requests) {
        const RawReply reply = rawExchange(request);
        EXPECT_EQ(reply.status, 400) << request.substr(0, 60) << "\n" << reply.head << reply.body;
    }
}

// A function that writes must not be reachable by GET or HEAD, methods that caches and link
// previews use freely. The row count proves that the refused calls changed nothing, and the POST
// that the same call does write when allowed.
TEST_F(OutsideProbeTest, ReadsOfProceduresRunReadOnly) {
    const std::string call = "/rest/v1/rpc/sample_add_note?p_school_id=" + school.id + "&p_body=x";
    const auto notes = [&] {
        return count(
            "SELECT count(*)::int AS n FROM public.sample_notes WHERE school_id = $1::uuid",
            {QString::fromStdString(school.id)});
    };
    EXPECT_EQ(client.get(call).status, 405);
    EXPECT_EQ(client.head(call).status, 405);
    // The school is new, so zero means that neither call above left a note.
    EXPECT_EQ(notes(), 0);
    const Reply written =
        client.post("/rest/v1/rpc/sample_add_note",
                    nlohmann::json({{"p_school_id", school.id}, {"p_body", "x"}}).dump());
    EXPECT_EQ(written.status, 200) << written.body;
    EXPECT_EQ(notes(), 1);
}

// Thirty requests from one address pass and the next is refused, for sign-up and recovery alike.
// Each part takes a fresh address, so it starts with its own count and leaves the ordinary
// client's alone.
TEST_F(OutsideProbeTest, SignUpAndRecoveryAreRateLimitedPerAddress) {
    const std::string crowd = freshLoopbackAddress();
    // The address is malformed on purpose: each attempt ends in a 400 without creating an account,
    // and the 31st shows that refused attempts count too.
    const std::string signup =
        rawRequest("POST", "/auth/v1/signup", "Content-Type: application/json\r\n",
                   R"({"email":"not-an-address","password":"secret-1"})");
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(rawExchange(signup, crowd).status, 400) << i;
    const RawReply limited = rawExchange(signup, crowd);
    EXPECT_EQ(limited.status, 429);
    EXPECT_THAT(limited.body, HasSubstr("over_request_rate_limit"));
    EXPECT_EQ(rawExchange(signup, freshLoopbackAddress()).status, 400) << "other callers go on";

    // An e-mail address without an account still gets 200, so the reply does not tell which
    // accounts exist.
    const std::string recover =
        rawRequest("POST", "/auth/v1/recover", "Content-Type: application/json\r\n",
                   R"({"email":"nobody@example.com"})");
    const std::string asker = freshLoopbackAddress();
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(rawExchange(recover, asker).status, 200) << i;
    EXPECT_EQ(rawExchange(recover, asker).status, 429);

    // One recovery mail per account and minute, whoever asks.
    const std::string body = nlohmann::json({{"email", school.email}}).dump();
    // Both calls report success; whether the second was held back shows only in the outbox, which
    // must contain a single recovery mail.
    EXPECT_EQ(GatewayClient().post("/auth/v1/recover", body).status, 200);
    EXPECT_EQ(GatewayClient().post("/auth/v1/recover", body).status, 200);
    EXPECT_EQ(count("SELECT count(*)::int AS n FROM velmora_private.email_outbox "
                    "WHERE to_email = $1 AND kind = 'recovery'",
                    {QString::fromStdString(school.email)}),
              1);
}

// Builds a token by hand that has a user, a role and an audience but no exp claim, and expects
// both the REST and the auth endpoints to turn it away.
TEST_F(OutsideProbeTest, SignedTokensWithoutExpiryAreRefused) {
    // JWT parts use the URL alphabet of base64 without the trailing "=".
    const auto encode = [](const QByteArray& bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QByteArray input =
        encode(R"({"alg":"HS256","typ":"JWT"})") + '.' +
        encode(QByteArray::fromStdString(nlohmann::json({{"sub", school.userId},
                                                         {"role", "authenticated"},
                                                         {"aud", "authenticated"},
                                                         {"session_id", school.userId}})
                                             .dump()));
    // The signature covers header and claims joined by the dot, and uses the backend's own secret,
    // so it verifies and cannot be the reason for the refusal.
    const QByteArray token =
        input + '.' +
        encode(QMessageAuthenticationCode::hash(input, TestBackend::get().jwtSecret.toUtf8(),
                                                QCryptographicHash::Sha256));
    GatewayClient unexpiring;
    unexpiring.bearer(token.toStdString());
    const Reply rest = unexpiring.get("/rest/v1/sample_classes");
    EXPECT_EQ(rest.status, 401);
    EXPECT_EQ(rest.json().value("message", ""), "JWT invalid");
    EXPECT_EQ(unexpiring.get("/auth/v1/user").status, 401);
}

// The second chunk announces fffffffffffffffe bytes, which is 2^64 - 2. Added to the 2 bytes
// already received from the first chunk, it wraps to 0 in 64 bits, so a size check made on the sum
// would let it through.
TEST_F(OutsideProbeTest, ChunkSizesThatOverflowAreRefused) {
    // Written out in full because rawRequest would add a Content-Length to a POST, and this body
    // must be framed by its chunks alone.
    const RawReply reply =
        rawExchange("POST /rest/v1/sample_classes HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " +
                    TestBackend::get().publishableKey.toStdString() +
                    "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "2\r\n[]\r\nfffffffffffffffe\r\nxx\r\n0\r\n\r\n");
    // Any 4xx will do: what matters is that the request is blamed and not the server.
    EXPECT_GE(reply.status, 400);
    EXPECT_LT(reply.status, 500);
    EXPECT_EQ(GatewayClient().get("/rest/v1/rpc/sample_add?p_a=1").body, "11");
}

} // namespace
} // namespace velmora::test
