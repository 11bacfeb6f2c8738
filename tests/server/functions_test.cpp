// /functions/v1: dispatch to SQL functions in schema edge.
#include "tests/server/gateway_client.h"
#include "tests/server/sample_school.h"

#include <gmock/gmock.h>
#include <set>

namespace velmora::test {
namespace {

TEST(FunctionsTest, RunsTheEdgeFunctionAsTheCaller) {
    const SampleSchool school = SampleSchool::create();
    GatewayClient client;
    client.bearer(school.token);
    const Reply reply = client.post("/functions/v1/sample-echo", R"({"action":"list"})");
    ASSERT_EQ(reply.status, 200) << reply.body;
    // Compared as parsed JSON, so key order and spacing do not count. The request body names
    // neither uid nor role: both have to come from the bearer token.
    EXPECT_EQ(reply.json(),
              nlohmann::json::parse(R"({"success":true,"body":{"action":"list"},"uid":")" +
                                    school.userId + R"(","role":"authenticated"})"));
}

TEST(FunctionsTest, TheFunctionDecidesStatusAndBody) {
    // Without a bearer token the client sends only its publishable key, and the function sees the
    // role anon.
    GatewayClient anonymous;
    const Reply refused = anonymous.post("/functions/v1/sample-echo", "{}");
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.json(),
              nlohmann::json::parse(R"({"success":false,"error":"Please sign in."})"));
    // Spelled with an underscore here and a hyphen above: both reach a function that answers.
    EXPECT_EQ(anonymous.post("/functions/v1/sample_echo", R"({"anonymous":true})").json()["role"],
              "anon");
}

TEST(FunctionsTest, UnknownFaultyOrMalformedCallsGetCleanErrors) {
    GatewayClient client;
    const Reply unknown = client.post("/functions/v1/no-such-function", "{}");
    EXPECT_EQ(unknown.status, 404);
    // A name with characters beyond a plain identifier ends as an unknown function does, with 404.
    EXPECT_EQ(client.post("/functions/v1/sample-echo;drop", "{}").status, 404);
    // The body makes the function fail; the caller gets one fixed sentence, with nothing of the
    // database's own error in it.
    const Reply fault = client.post("/functions/v1/sample-echo", R"({"fail":true})");
    EXPECT_EQ(fault.status, 500);
    EXPECT_EQ(fault.json(),
              nlohmann::json::parse(
                  R"({"success":false,"error":"The service could not complete the request."})"));
    EXPECT_EQ(client.post("/functions/v1/sample-echo", "{oops").status, 400);
}

// A function's answer may carry a token (an invitation's link) or a person's details (a guardian's
// contacts): no answer of any function, whatever its outcome, is kept by a browser or a cache
// between.
TEST(FunctionsTest, NoAnswerIsKeptByABrowserOrACache) {
    const SampleSchool school = SampleSchool::create();
    GatewayClient member;
    member.bearer(school.token);
    GatewayClient anonymous;
    // Six requests, each meant to end in a different way, from the function's own answers to those
    // the gateway gives without it.
    const std::vector<std::pair<std::string, Reply>> answers = {
        {"an answer", member.post("/functions/v1/sample-echo", R"({"token":"secret"})")},
        {"the function's refusal", anonymous.post("/functions/v1/sample-echo", "{}")},
        {"an unknown function", member.post("/functions/v1/no-such-function", "{}")},
        {"a read", member.get("/functions/v1/sample-echo")},
        {"a malformed body", member.post("/functions/v1/sample-echo", "{oops")},
        {"a failure", member.post("/functions/v1/sample-echo", R"({"fail":true})")},
    };
    // Collects the statuses to prove that the six outcomes really differed. If, say, the malformed
    // body were answered 404, the header checks would still pass, but 400 would be absent from the
    // set.
    std::set<int> statuses;
    for (const auto& [outcome, reply] : answers) {
        statuses.insert(reply.status);
        EXPECT_EQ(reply.header("Cache-Control"), "no-store") << outcome;
    }
    EXPECT_EQ(statuses, (std::set<int>{200, 400, 401, 404, 405, 500}));
}

} // namespace
} // namespace velmora::test
