// Requests that try to change the SQL get a clean 4xx and change nothing.
#include "tests/server/gateway_client.h"
#include "tests/server/raw_http.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <QJsonObject>
#include <QUuid>
#include <gmock/gmock.h>

namespace velmora::test {
namespace {

// Sends hostile requests to the running test backend and checks both the answer and what is left
// in the database. SetUp gives each test its own school with one class and puts the school's token
// on `client`. Most requests go through `client`; rawExchange is used where a test needs
// hand-written header bytes or a chosen loopback address. Replies are judged by status and by the
// exact text that `sentence` pulls out, while tableCount and classCount ask the database directly,
// so a gateway that answers well but still changed something is caught.
class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The school must exist first: addClass adds to it, and its token, id, e-mail and password
        // are what the tests sign in and filter with.
        school = SampleSchool::create();
        // This one class is the baseline. The tests expect classCount() to be 1 after refused
        // requests, and a filter that wrongly matched everything would return "Basic 1".
        school.addClass("Basic 1", 1);
        client.bearer(school.token);
    }

    // Goes through the backend's SQL access and not the gateway, so the count does not depend on
    // the code under test. It covers the whole public schema, so compare it with a count taken
    // earlier in the same test, not with a fixed number.
    int tableCount() {
        return TestBackend::get()
            .sql("SELECT count(*)::int AS n FROM pg_tables WHERE schemaname = 'public'")
            .first()
            .toObject()
            .value("n")
            .toInt();
    }

    // Counts only this test's school, so rows that belong to other schools do not disturb the
    // expected 1 or 2.
    int classCount() {
        return TestBackend::get()
            .sql("SELECT count(*)::int AS n FROM public.sample_classes WHERE school_id = $1::uuid",
                 {QString::fromStdString(school.id)})
            .first()
            .toObject()
            .value("n")
            .toInt();
    }

    // The text under `key` of a reply's JSON object; empty for any other reply.
    static std::string sentence(const std::string& body, const std::string& key) {
        // The third argument turns exceptions off: a body that is not JSON becomes a discarded
        // value, which is not an object, and the caller gets "" and a failed comparison, not a
        // thrown parse error.
        const auto answer = nlohmann::json::parse(body, nullptr, false);
        const auto found = answer.is_object() ? answer.find(key) : answer.end();
        // The end() check has to come first, as an end iterator must not be dereferenced. A value
        // that is not a string also gives "", where get<std::string>() would throw.
        return found != answer.end() && found->is_string() ? found->get<std::string>() : "";
    }

    SampleSchool school;
    GatewayClient client;
};

// Splits the attempts by where the text lands. In a place for names or grammar (select, order, a
// table, function or key name) it must be refused with a 4xx; in a place for values it must be
// treated as plain data and match nothing.
TEST_F(HostileInputTest, InjectionAttemptsAreRefusedOrInert) {
    const int tablesBefore = tableCount();
    const std::string drop = GatewayClient::encode("; drop table sample_classes; --");
    struct Case {
        std::string method;
        std::string path;
        std::string body;
    };
    // Already holds one query parameter, so every case built on it appends with "&".
    const std::string classes = "/rest/v1/sample_classes?school_id=eq." + school.id;
    // Not every entry carries SQL: pg_catalog.pg_authid is a well-formed name that lies outside
    // the public schema, and the last two are cut-off JSON bodies. They must end in the same kind
    // of refusal.
    const std::vector<Case> refused = {
        {"GET", classes + "&select=name" + drop, ""},
        {"GET", classes + "&select=name,sample_schools(name)" + drop, ""},
        {"GET", classes + "&select=" + GatewayClient::encode("name::text;drop table x"), ""},
        {"GET", classes + "&select=" + GatewayClient::encode("\"name\"\";drop table x;--\""), ""},
        {"GET", classes + "&order=name" + drop, ""},
        {"GET", classes + "&order=" + GatewayClient::encode("name.desc, (select 1)"), ""},
        {"GET", classes + "&" + GatewayClient::encode("name;drop table x") + "=eq.1", ""},
        {"GET", classes + "&or=(name.eq.1)" + drop, ""},
        {"GET", "/rest/v1/" + GatewayClient::encode("sample_classes; drop table sample_classes"),
         ""},
        {"GET", "/rest/v1/" + GatewayClient::encode("pg_catalog.pg_authid"), ""},
        {"POST", "/rest/v1/rpc/sample_add", R"({"p_a\" := 1); drop table sample_classes; --":1})"},
        {"POST",
         "/rest/v1/rpc/" + GatewayClient::encode("sample_add\"(1); drop table sample_classes; --"),
         "{}"},
        {"POST", "/rest/v1/sample_classes",
         R"({"school_id\"; drop table sample_classes; --":"x"})"},
        {"POST",
         "/rest/v1/sample_classes?on_conflict=" +
             GatewayClient::encode("id) do nothing; drop table x; --"),
         R"({"name":"x"})"},
        {"POST",
         "/rest/v1/sample_classes?columns=" + GatewayClient::encode("name\"; drop table x; --"),
         R"({"name":"x"})"},
        {"PATCH", classes + "&name=eq.x", R"({"level":1, "name\" = 'x'; --":2})"},
        {"POST", "/rest/v1/sample_classes", "{\"name\": "},
        {"POST", "/rest/v1/rpc/sample_add", "[1,"},
    };
    for (const auto& c : refused) {
        const Reply reply = client.send(c.method, c.path, c.body, {});
        EXPECT_GE(reply.status, 400) << c.path << " " << c.body << ": " << reply.body;
        // The upper bound matters as much as the lower one: a 5xx would mean the text got past the
        // checks and failed somewhere further in.
        EXPECT_LT(reply.status, 500) << c.path << " " << c.body << ": " << reply.body;
        EXPECT_TRUE(reply.json().is_object()) << c.path;
    }

    // Each value would change the result if its quotes took effect. With like.%' or '1'='1 a
    // spliced literal would end after the % and the rest would be a true condition; as a bound
    // pattern it matches only names that end in that very text.
    const std::vector<std::string> inert = {
        classes + "&name=eq." + GatewayClient::encode("x'; drop table sample_classes; --"),
        classes + "&name=in.(" + GatewayClient::encode("\"a\\\"); drop table x; --\"") + ")",
        classes + "&name=like." + GatewayClient::encode("%' or '1'='1"),
        classes + "&or=(name.eq." + GatewayClient::encode("\"x') or true --\"") + ")",
    };
    for (const auto& path : inert) {
        const Reply reply = client.get(path);
        EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
        // The status alone would not show an injected "or true", which also answers 200. The empty
        // list does, because the school's "Basic 1" would otherwise be in it.
        EXPECT_EQ(reply.body, "[]") << path;
    }
    EXPECT_EQ(tableCount(), tablesBefore);
    EXPECT_EQ(classCount(), 1);
}

// JSON may carry "\u0000"; the database's text and jsonb cannot. Every interface refuses such a
// body in its own words, wherever the NUL stands, and goes on answering.
TEST_F(HostileInputTest, BodiesWithANulCharacterAreRefusedOnEveryPath) {
    // A signed-in session, which the account's own settings need besides a valid token.
    const Reply signedIn = client.post(
        "/auth/v1/token?grant_type=password",
        nlohmann::json({{"email", school.email}, {"password", school.password}}).dump());
    // Fatal on purpose: the access token read from this reply is needed by every request below.
    ASSERT_EQ(signedIn.status, 200) << signedIn.body;
    client.bearer(signedIn.json()["access_token"]);
    // One endpoint with the wording it must refuse in. A non-empty `fields` ends with a comma, so
    // that a member can follow it directly: "level":2, plus "phone":"x" gives
    // {"level":2,"phone":"x"}.
    struct Path {
        std::string method;
        std::string path;
        std::string fields; // what the body needs besides the NUL, as JSON members
        std::string sentenceKey;
        std::string sentence;
    };
    // PostgreSQL's own wording, expected from the REST paths, while the function, auth and storage
    // paths answer with the sentence below. Clients see it under a different key too: message,
    // error or msg.
    const std::string restSentence = "unsupported Unicode escape sequence";
    const std::string ownSentence = "Text fields must not contain NUL characters";
    const std::vector<Path> paths = {
        {"POST", "/rest/v1/sample_students",
         R"("school_id":")" + school.id + R"(","full_name":"Ama",)", "message", restSentence},
        {"PATCH", "/rest/v1/sample_classes?school_id=eq." + school.id, R"("level":2,)", "message",
         restSentence},
        {"POST", "/rest/v1/rpc/sample_echo_json", "", "message", restSentence},
        {"POST", "/rest/v1/rpc/sample_touch", R"("p_ids":[],)", "message", restSentence},
        {"POST", "/functions/v1/sample-echo", R"("action":"correct",)", "error", ownSentence},
        {"PUT", "/auth/v1/user", "", "msg", ownSentence},
        {"POST", "/storage/v1/object/sign/sample-files",
         R"("expiresIn":60,"paths":[")" + school.id + R"(/a.png"],)", "message", ownSentence},
        {"DELETE", "/storage/v1/object/sample-files",
         R"("prefixes":[")" + school.id + R"(/a.png"],)", "message", ownSentence},
    };
    struct Place {
        std::string name;
        std::string member;
    };
    const std::vector<Place> places = {
        {"top-level text", R"("phone":"+233\u000020 111 2222")"},
        {"nested value", R"("data":{"guardians":[{"phone":"\u0000"}]})"},
        {"object key", R"("ph\u0000one":"+233 20 111 2222")"},
    };
    // Runs every endpoint with every place, 8 x 3 = 24 requests, so a check that looks only at
    // top-level values or skips keys fails for the endpoint concerned.
    for (const auto& path : paths) {
        for (const auto& place : places) {
            const std::string body = "{" + path.fields + place.member + "}";
            const Reply reply = client.send(path.method, path.path, body, {});
            const std::string label = path.method + " " + path.path + ", " + place.name;
            EXPECT_GE(reply.status, 400) << label << ": " << reply.body;
            EXPECT_LT(reply.status, 500) << label << ": " << reply.body;
            // The exact sentence ties the refusal to the NUL. A 4xx alone could also come from a
            // missing field or a permission.
            EXPECT_EQ(sentence(reply.body, path.sentenceKey), path.sentence)
                << label << ": " << reply.body;
        }
    }

    // An object's metadata comes in headers: the request parser lets no NUL through.
    const std::string nul(1, '\0');
    // `nul` is a std::string of length one because a C string literal would end at the NUL and
    // drop the "x" after it. The two cases put it in different headers.
    for (const std::string& header :
         {"Content-Type: image/png" + nul + "x\r\n",
          "Content-Type: image/png\r\nCache-Control: max-age=60" + nul + "x\r\n"}) {
        const RawReply reply = rawExchange(
            rawRequest("POST", "/storage/v1/object/sample-files/" + school.id + "/nul.png",
                       "Authorization: Bearer " +
                           signedIn.json()["access_token"].get<std::string>() + "\r\n" + header,
                       "\x89PNG"));
        EXPECT_EQ(reply.status, 400) << header << reply.body;
        // Not ownSentence: this refusal comes from reading the request itself, before the storage
        // endpoint has a body or metadata to judge.
        EXPECT_EQ(sentence(reply.body, "message"), "Malformed request") << reply.body;
    }

    // The Google stand-in's consent form reaches the database the same way, as text.
    const std::string email = TestBackend::uniqueEmail("consent").toStdString();
    // %00 is added after encode(), which would turn its percent sign into %25 and send the
    // harmless text "%00". A new client is used, so the session's token is not sent.
    const Reply consent = GatewayClient().post(
        "/auth/v1/authorize", "email=" + GatewayClient::encode(email) + "%00.evil.example", {},
        "application/x-www-form-urlencoded");
    EXPECT_EQ(consent.status, 400) << consent.body;
    EXPECT_EQ(sentence(consent.body, "msg"), ownSentence) << consent.body;

    // After all the refusals the REST interface still answers, and the school's only class still
    // has its name.
    EXPECT_EQ(client.get("/rest/v1/sample_classes?select=name&school_id=eq." + school.id).json(),
              nlohmann::json::parse(R"([{"name":"Basic 1"}])"));
    // The counterpart to the refusals: the same function takes an ordinary phone number and hands
    // it back unchanged, so it was the NUL that was refused and not the field.
    const Reply echoed =
        client.post("/functions/v1/sample-echo", R"({"phone":"+233 20 111 2222"})");
    EXPECT_EQ(echoed.status, 200) << echoed.body;
    EXPECT_EQ(echoed.json()["body"]["phone"], "+233 20 111 2222");
}

// Numbers are kept as sent; one the database's numeric (and so jsonb) cannot hold is refused
// before it reaches the database, in each interface's words.
TEST_F(HostileInputTest, NumbersTheDatabaseCannotHoldAreRefused) {
    struct Path {
        std::string path;
        std::string sentenceKey;
        std::string sentence;
    };
    const std::vector<Path> paths = {
        {"/rest/v1/rpc/sample_echo_json", "message", "value overflows numeric format"},
        {"/functions/v1/sample-echo", "error",
         "A number in the request is too large or has too many decimal places."},
    };
    for (const auto& path : paths) {
        // Each is just past a limit: -10e131071 is -10^131072, 0.5e-16383 needs 16384 decimal
        // places, and 0e-16384 is zero but is still written with too many places.
        for (const std::string number : {"1e131072", "-10e131071", "0.5e-16383", "0e-16384"}) {
            // The number is pasted in as text because a double ends near 1.8e308 and
            // nlohmann::json could not carry 1e131072. It sits one object down, so nested values
            // are covered as well.
            const Reply reply = client.post(path.path, R"({"fee":{"amount":)" + number + "}}");
            EXPECT_EQ(reply.status, 400) << path.path << " " << number << ": " << reply.body;
            EXPECT_EQ(sentence(reply.body, path.sentenceKey), path.sentence)
                << path.path << " " << number;
        }
        // The accepted side of both limits in one body: just under 10^131072, and exactly 16383
        // decimal places.
        const std::string largest = R"({"fee":{"amount":9.99e131071,"least":1e-16383}})";
        EXPECT_EQ(client.post(path.path, largest).status, 200) << path.path;
    }
}

// An address far too long to be one, of 2,800 characters that do not compress, so that an index
// entry cannot hold it (the sign-in attempts' index once failed on it).
std::string overLongEmail() {
    std::string local;
    // Id128 gives 32 hex digits per UUID, so the loop stops after 88 rounds at 2816 characters.
    // The digits are random, so each call yields a new address with no earlier sign-in attempts.
    while (local.size() < 2800)
        local += QUuid::createUuid().toString(QUuid::Id128).toStdString();
    return local + TestBackend::uniqueEmail("long").toStdString();
}

// Every auth road refuses over-long addresses and passwords, and passwords that are not text, in
// its own words; none answers with a server error.
TEST_F(HostileInputTest, AuthRoadsRefuseOverLongOrNonTextInputInTheirOwnWords) {
    // Sign-in attempts are stored with the caller's address. A fresh one keeps the failed sign-ins
    // below from adding to those of other tests, and theirs from throttling this one.
    const std::string address = freshLoopbackAddress();
    const RawReply signedIn = rawExchange(
        rawRequest("POST", "/auth/v1/token?grant_type=password",
                   "Content-Type: application/json\r\n",
                   nlohmann::json({{"email", school.email}, {"password", school.password}}).dump()),
        address);
    ASSERT_EQ(signedIn.status, 200) << signedIn.body;
    // Ends with its own line break, so it can be joined with `json` to form a block of two
    // headers.
    const std::string session =
        "Authorization: Bearer " +
        nlohmann::json::parse(signedIn.body)["access_token"].get<std::string>() + "\r\n";
    const std::string json = "Content-Type: application/json\r\n";
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const std::string email = overLongEmail();
    const std::string longText(3000, 'x');
    const std::string tooLong =
        "Password should be at most 72 bytes (accented letters count as two or more).";
    const std::string notText = "Password should be a string.";
    const std::string tooMuchMetadata = "User metadata should be at most 8192 bytes of JSON.";
    // One request and the exact answer expected. Since sentence() returns "" when there is no msg,
    // an empty `msg` also checks that a successful answer carries none.
    struct Road {
        std::string label;
        std::string method;
        std::string target;
        std::string headers;
        std::string body;
        int status;
        std::string msg; // the refusal's sentence; empty for an answer that is none
    };
    // The same over-long input gets different answers by road: a sign-in says only "Invalid login
    // credentials", a sign-up names the limit, and recovery answers 200. Roads run in this order,
    // and "own account, read" shows that the session outlives the refused password change before
    // it.
    std::vector<Road> roads = {
        {"password sign-in, long e-mail", "POST", "/auth/v1/token?grant_type=password", json,
         nlohmann::json({{"email", email}, {"password", "secret-1"}}).dump(), 400,
         "Invalid login credentials"},
        {"password sign-in, long password", "POST", "/auth/v1/token?grant_type=password", json,
         nlohmann::json(
             {{"email", TestBackend::uniqueEmail("far").toStdString()}, {"password", longText}})
             .dump(),
         400, "Invalid login credentials"},
        {"password sign-in, number password", "POST", "/auth/v1/token?grant_type=password", json,
         nlohmann::json({{"email", school.email}, {"password", 12345678}}).dump(), 400,
         "Invalid login credentials"},
        {"sign-up, long e-mail", "POST", "/auth/v1/signup", json,
         nlohmann::json({{"email", email}, {"password", "secret-1"}}).dump(), 400,
         "Invalid email address format"},
        {"sign-up, long password", "POST", "/auth/v1/signup", json,
         nlohmann::json(
             {{"email", TestBackend::uniqueEmail("new").toStdString()}, {"password", longText}})
             .dump(),
         422, tooLong},
        {"recovery, long e-mail", "POST", "/auth/v1/recover", json,
         nlohmann::json({{"email", email}}).dump(), 200, ""},
        {"refresh, long token", "POST", "/auth/v1/token?grant_type=refresh_token", json,
         nlohmann::json({{"refresh_token", longText}}).dump(), 400,
         "Invalid Refresh Token: Session expired"},
        {"code exchange, long code", "POST", "/auth/v1/token?grant_type=pkce", json,
         nlohmann::json({{"auth_code", longText}, {"code_verifier", longText}}).dump(), 400,
         "Invalid PKCE flow state: code verifier does not match or session expired"},
        {"link by form, long token", "POST", "/auth/v1/verify", json,
         nlohmann::json({{"type", "recovery"}, {"token_hash", longText}}).dump(), 403,
         "Email link is invalid or has expired"},
        {"link, long token", "GET",
         "/auth/v1/verify?type=recovery&token=" + longText + "&redirect_to=" + longText, "", "",
         303, ""},
        {"Google stand-in page, long redirect", "GET",
         "/auth/v1/authorize?provider=google&redirect_to=" + longText, "", "", 200, ""},
        {"Google stand-in form, long e-mail", "POST", "/auth/v1/authorize", form,
         "email=" + GatewayClient::encode(email), 400, "Invalid email address format"},
        {"own account, long password", "PUT", "/auth/v1/user", session + json,
         nlohmann::json({{"password", longText}}).dump(), 422, tooLong},
        {"own account, read", "GET", "/auth/v1/user", session, "", 200, ""},
        {"sign-up, long metadata", "POST", "/auth/v1/signup", json,
         nlohmann::json({{"email", TestBackend::uniqueEmail("new").toStdString()},
                         {"password", "secret-12"},
                         {"data", {{"note", std::string(30000, 'x')}}}})
             .dump(),
         422, tooMuchMetadata},
        {"own account, long metadata", "PUT", "/auth/v1/user", session + json,
         nlohmann::json({{"data", {{"note", std::string(30000, 'x')}}}}).dump(), 422,
         tooMuchMetadata},
    };
    // Adds two roads for each kind of JSON value that is not text. json::object and json::array
    // are spelled out so that the braces cannot be taken for another kind of value.
    for (const auto& [kind, value] : std::vector<std::pair<std::string, nlohmann::json>>{
             {"number", 12345678},
             {"object", nlohmann::json::object({{"text", "secret-12"}})},
             {"array", nlohmann::json::array({"secret-12"})},
             {"true", true}}) {
        // A new e-mail for each sign-up, so the password is the only thing left to refuse.
        roads.push_back({"sign-up, " + kind + " password", "POST", "/auth/v1/signup", json,
                         nlohmann::json({{"email", TestBackend::uniqueEmail("new").toStdString()},
                                         {"password", value}})
                             .dump(),
                         422, notText});
        roads.push_back({"own account, " + kind + " password", "PUT", "/auth/v1/user",
                         session + json, nlohmann::json({{"password", value}}).dump(), 422,
                         notText});
    }
    // Must stay last: it ends the session that the own-account roads before it use.
    roads.push_back({"sign-out", "POST", "/auth/v1/logout?scope=local", session, "", 204, ""});
    for (const Road& road : roads) {
        const RawReply reply =
            rawExchange(rawRequest(road.method, road.target, road.headers, road.body), address);
        EXPECT_EQ(reply.status, road.status) << road.label << ": " << reply.body;
        EXPECT_EQ(sentence(reply.body, "msg"), road.msg) << road.label;
    }

    // Signs in afresh with the original password, which would fail if one of the refused PUT
    // requests had been stored.
    const Reply unchanged = client.post(
        "/auth/v1/token?grant_type=password",
        nlohmann::json({{"email", school.email}, {"password", school.password}}).dump());
    EXPECT_EQ(unchanged.status, 200) << "the refused passwords left the account's own in place";
}

// A password sign-in with an address too long to store is a failed attempt like any other: it is
// counted, under a digest of the address, and repeated ones wait.
TEST_F(HostileInputTest, SignInsWithAnOverLongAddressAreCountedAndThrottled) {
    const std::string email = overLongEmail();
    // Built once and sent six times, so every attempt has the same e-mail and, through `address`,
    // the same origin.
    const std::string request = rawRequest(
        "POST", "/auth/v1/token?grant_type=password", "Content-Type: application/json\r\n",
        nlohmann::json({{"email", email}, {"password", "secret-1"}}).dump());
    const std::string address = freshLoopbackAddress();
    for (int attempt = 1; attempt <= 5; ++attempt)
        EXPECT_EQ(rawExchange(request, address).status, 400) << "attempt " << attempt;
    // The sixth attempt: five are answered as wrong credentials, and the next one is held back
    // with 429.
    const RawReply throttled = rawExchange(request, address);
    EXPECT_EQ(throttled.status, 429) << throttled.body;
    EXPECT_EQ(sentence(throttled.body, "error_code"), "over_request_rate_limit");
    // Counts two things for this caller: rows stored under the digest, which is "sha256:" and 64
    // hex digits, 71 characters in all, and rows whose e-mail is longer than 254, which would be
    // the address itself.
    const QJsonObject stored =
        TestBackend::get()
            .sql("SELECT count(*) FILTER (WHERE email = 'sha256:' || encode(extensions.digest($1, "
                 "'sha256'), 'hex'))::int AS digests, count(*) FILTER (WHERE length(email) > "
                 "254)::int AS addresses FROM auth.sign_in_attempts WHERE address = $2",
                 {QString::fromStdString(email), QString::fromStdString(address)})
            .first()
            .toObject();
    // Five and not six: the throttled request adds no row of its own.
    EXPECT_EQ(stored.value("digests").toInt(), 5);
    EXPECT_EQ(stored.value("addresses").toInt(), 0);
}

TEST_F(HostileInputTest, OversizedBodiesAreRefused) {
    // Well-formed JSON, an array with one string of 9 MiB (9,437,184 characters), so its size is
    // the reason for the refusal and not its syntax.
    const std::string huge = "[\"" + std::string(9 * 1024 * 1024, 'a') + "\"]";
    const Reply reply = client.post("/rest/v1/sample_classes", huge);
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(classCount(), 1);
}

// Stores a name full of SQL and expects it back unchanged by two routes: as a JSON value in the
// insert and as a filter value in the address.
TEST_F(HostileInputTest, ValuesAreNeverSplicedIntoStatements) {
    const std::string name = "Robert'); DROP TABLE sample_classes;--";
    // The Prefer header asks for the new row in the reply; without it there would be no
    // created.json()[0] to compare.
    const Reply created =
        client.post("/rest/v1/sample_classes?select=name",
                    nlohmann::json({{"school_id", school.id}, {"name", name}}).dump(),
                    {{"Prefer", "return=representation"}});
    ASSERT_EQ(created.status, 201) << created.body;
    EXPECT_EQ(created.json()[0]["name"], name);
    EXPECT_EQ(
        client.get("/rest/v1/sample_classes?select=name&name=eq." + GatewayClient::encode(name))
            .json()[0]["name"],
        name);
    // "Basic 1" and the new class: the insert added one row, and the table named in the value is
    // still there.
    EXPECT_EQ(classCount(), 2);
}

} // namespace
} // namespace velmora::test
