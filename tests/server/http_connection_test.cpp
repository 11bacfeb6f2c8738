// The gateway's HTTP layer: idle keep-alive connections must not hold up other clients.
#include "tests/server/gateway_client.h"
#include "tests/server/raw_http.h"
#include "tests/support/test_backend.h"

#include <chrono>
#include <gmock/gmock.h>
#include <memory>

namespace velmora::test {
namespace {

TEST(HttpConnectionTest, IdleKeepAliveConnectionsDoNotBlockNewRequests) {
    const TestBackend& backend = TestBackend::get();
    const httplib::Headers headers = {{"apikey", backend.publishableKey.toStdString()}};
    std::vector<std::unique_ptr<httplib::Client>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<httplib::Client>(backend.url.toStdString()));
        idle.back()->set_keep_alive(true);
        const auto reply = idle.back()->Get("/rest/v1/rpc/sample_add?p_a=1", headers);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, "11");
    }
    const auto started = std::chrono::steady_clock::now();
    GatewayClient fresh;
    EXPECT_EQ(fresh.get("/rest/v1/rpc/sample_add?p_a=2").body, "12");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    for (auto& client : idle)
        EXPECT_EQ(client->Get("/rest/v1/rpc/sample_add?p_a=3", headers)->body, "13")
            << "kept connections still serve";
}

TEST(HttpConnectionTest, RequestsSentTogetherAreAnsweredInOrder) {
    RawConnection connection;
    ASSERT_TRUE(connection.send(rawRequest("GET", "/rest/v1/rpc/sample_add?p_a=1") +
                                rawRequest("GET", "/rest/v1/rpc/sample_add?p_a=2") +
                                rawRequest("GET", "/rest/v1/%FF", "Connection: close\r\n")));
    EXPECT_EQ(connection.read().body, "11");
    EXPECT_EQ(connection.read().body, "12");
    EXPECT_EQ(connection.read().status, 400);
    EXPECT_TRUE(connection.closedByServer(std::chrono::seconds(2)));
}

} // namespace
} // namespace velmora::test
