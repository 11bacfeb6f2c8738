// /functions/v1: dispatch to SQL functions in schema edge.
#include "tests/server/gateway_client.h"
#include "tests/server/sample_school.h"

#include <gmock/gmock.h>

namespace velmora::test {
namespace {

TEST(FunctionsTest, RunsTheEdgeFunctionAsTheCaller) {
    const SampleSchool school = SampleSchool::create();
    GatewayClient client;
    client.bearer(school.token);
    const Reply reply = client.post("/functions/v1/sample-echo", R"({"action":"list"})");
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json(),
              nlohmann::json::parse(R"({"success":true,"body":{"action":"list"},"uid":")" +
                                    school.userId + R"(","role":"authenticated"})"));
}

TEST(FunctionsTest, TheFunctionDecidesStatusAndBody) {
    GatewayClient anonymous;
    const Reply refused = anonymous.post("/functions/v1/sample-echo", "{}");
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.json(),
              nlohmann::json::parse(R"({"success":false,"error":"Please sign in."})"));
    EXPECT_EQ(anonymous.post("/functions/v1/sample_echo", R"({"anonymous":true})").json()["role"],
              "anon");
}

TEST(FunctionsTest, UnknownFaultyOrMalformedCallsGetCleanErrors) {
    GatewayClient client;
    const Reply unknown = client.post("/functions/v1/no-such-function", "{}");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(client.post("/functions/v1/sample-echo;drop", "{}").status, 404);
    const Reply fault = client.post("/functions/v1/sample-echo", R"({"fail":true})");
    EXPECT_EQ(fault.status, 500);
    EXPECT_EQ(fault.json(),
              nlohmann::json::parse(
                  R"({"success":false,"error":"The service could not complete the request."})"));
    EXPECT_EQ(client.post("/functions/v1/sample-echo", "{oops").status, 400);
}

} // namespace
} // namespace velmora::test
