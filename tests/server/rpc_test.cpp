// Remote procedures through /rest/v1/rpc.
#include "tests/server/gateway_client.h"
#include "tests/server/raw_http.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <gmock/gmock.h>

namespace velmora::test {
namespace {

class RpcTest : public ::testing::Test {
protected:
    void SetUp() override {
        school = SampleSchool::create();
        // Added in reverse, so that a reply listing Basic 1 first shows the procedure's own order
        // and not the order of insertion.
        school.addClass("Basic 2", 2);
        school.addClass("Basic 1", 1);
        client.bearer(school.token);
    }

    SampleSchool school;
    GatewayClient client;
};

TEST_F(RpcTest, RepliesMatchTheReturnType) {
    // The expected text is parsed before it is compared, so spacing and key order in the reply do
    // not matter.
    struct Case {
        std::string function;
        std::string body;
        std::string expected;
    };
    const std::string schoolArg = R"({"p_school_id":")" + school.id + "\"}";
    // Leaving out p_b makes it 10: "2" is read as a number and gives 2 + 10 = 12. An empty body
    // counts as no arguments, like {}. The touch cases tell a null day from a real one and an
    // empty list from a filled one.
    const std::vector<Case> cases = {
        {"sample_add", R"({"p_a":2,"p_b":3})", "5"},
        {"sample_add", R"({"p_a":"2"})", "12"},
        {"sample_whoami", "{}", R"({"uid":")" + school.userId + R"(","role":"authenticated"})"},
        {"sample_whoami", "", R"({"uid":")" + school.userId + R"(","role":"authenticated"})"},
        {"sample_class_names", schoolArg, R"(["Basic 1","Basic 2"])"},
        {"sample_touch", R"({"p_ids":["a","b"],"p_day":null})", R"({"count":2,"day":null})"},
        {"sample_touch", R"({"p_ids":[],"p_day":"2026-03-10"})",
         R"({"count":0,"day":"2026-03-10"})"},
        {"sample_echo_json", R"({"any":["shape",1]})", R"({"any":["shape",1]})"},
    };
    for (const auto& c : cases) {
        const Reply reply = client.post("/rest/v1/rpc/" + c.function, c.body);
        // A failed status ends the test here, before a body that may not be JSON is parsed.
        ASSERT_EQ(reply.status, 200) << c.function << " " << c.body << ": " << reply.body;
        EXPECT_EQ(reply.json(), nlohmann::json::parse(c.expected)) << c.function << " " << c.body;
    }

    const Reply rows = client.post("/rest/v1/rpc/sample_classes_of", schoolArg);
    // The size has to hold before the rows are indexed below.
    ASSERT_EQ(rows.json().size(), 2u);
    EXPECT_EQ(rows.json()[0]["name"], "Basic 1");
    EXPECT_EQ(rows.json()[0]["school_id"], school.id);

    // This Accept type asks for a single object. The function returns two rows for this school, so
    // the request cannot be met and the reply is 406.
    const Reply single = client.post("/rest/v1/rpc/sample_classes_of", schoolArg,
                                     {{"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(single.status, 406);

    // With GET the arguments come from the query string, as text, and still add up to 2.
    const Reply get = client.get("/rest/v1/rpc/sample_add?p_a=1&p_b=1");
    EXPECT_EQ(get.body, "2");
}

TEST_F(RpcTest, VoidRepliesHaveNoContentAndRaisedMessagesPassVerbatim) {
    const Reply refused =
        client.post("/rest/v1/rpc/sample_refuse",
                    R"({"p_message":"Mock: The sitting is published. Reopen it first."})");
    EXPECT_EQ(refused.status, 400);
    // The whole error object is compared, so details and hint must be present as null and the
    // raised text must arrive without a prefix or a change.
    EXPECT_EQ(
        refused.json(),
        nlohmann::json::parse(
            R"({"code":"P0001","details":null,"hint":null,"message":"Mock: The sitting is published. Reopen it first."})"));
}

TEST_F(RpcTest, UnknownFunctionsOrArgumentSetsAreNotFound) {
    // A function is found by its name together with its argument names: p_c is unknown to
    // sample_add, and p_a may not be left out, although p_b may.
    for (const auto& [function, body] :
         std::vector<std::pair<std::string, std::string>>{{"sample_nothing", "{}"},
                                                          {"sample_add", R"({"p_a":1,"p_c":2})"},
                                                          {"sample_add", "{}"}}) {
        const Reply reply = client.post("/rest/v1/rpc/" + function, body);
        EXPECT_EQ(reply.status, 404) << function << body;
        EXPECT_EQ(reply.json()["code"], "PGRST202");
        EXPECT_THAT(reply.json()["message"].get<std::string>(),
                    testing::StartsWith("Could not find the function public." + function + "("));
    }
}

TEST_F(RpcTest, ExecuteGrantsDecideWhoMayCall) {
    GatewayClient anonymous;
    // Without a bearer token this function still runs: 1 plus the default 10 is 11. The next one
    // is refused for lack of a grant.
    EXPECT_EQ(anonymous.post("/rest/v1/rpc/sample_add", R"({"p_a":1})").body, "11");
    const Reply refused = anonymous.post("/rest/v1/rpc/sample_class_names",
                                         R"({"p_school_id":")" + school.id + "\"}");
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.json()["code"], "42501");
}

TEST_F(RpcTest, AProcedureThatDropsPreparedStatementsLeavesTheGatewayWorking) {
    // The gateway prepares its statements on each connection; a function may drop them all.
    const TestBackend& backend = TestBackend::get();
    // `or replace` lets the setup succeed when the function already exists. The grant to anon is
    // needed because the raw requests below carry no user's token.
    backend.execute("create or replace function public.sample_forget_statements() returns void "
                    "language plpgsql as $$ begin execute 'deallocate all'; end $$; "
                    "grant execute on function public.sample_forget_statements() to anon");
    // One connection, requests back to back: the same worker serves them.
    RawConnection connection;
    const std::string add = rawRequest("GET", "/rest/v1/rpc/sample_add?p_a=1");
    // Calling sample_add before the drop gives the gateway a statement to lose, and shows that 11
    // is the normal answer.
    ASSERT_TRUE(connection.send(add));
    ASSERT_EQ(connection.read().body, "11");
    GatewayClient().postOnceKnown("/rest/v1/rpc/sample_forget_statements", "{}");
    // Sent on the connection that has just run sample_add, so the drop reaches the statements used
    // for it. A void function replies 204.
    ASSERT_TRUE(connection.send(rawRequest("POST", "/rest/v1/rpc/sample_forget_statements",
                                           "Content-Type: application/json\r\n", "{}")));
    EXPECT_EQ(connection.read().status, 204);
    // The first round is the one that may meet a dropped statement; the further ones show that the
    // connection stays usable.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(connection.send(add));
        EXPECT_EQ(connection.read().body, "11") << i;
    }
    backend.execute("drop function public.sample_forget_statements()");
}

} // namespace
} // namespace velmora::test
