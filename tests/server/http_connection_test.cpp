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
    // More kept-alive connections than the gateway has workers, each idle after its request.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<RawConnection>());
        ASSERT_TRUE(idle.back()->send(rawRequest("GET", "/rest/v1/rpc/sample_add?p_a=1")));
        ASSERT_EQ(idle.back()->read().body, "11") << i;
    }
    GatewayClient fresh;
    EXPECT_EQ(fresh.get("/rest/v1/rpc/sample_add?p_a=2").body, "12");
    // A gateway whose workers sat on idle connections answered the newcomer only once it had let
    // some of them go.
    EXPECT_EQ(heardFrom(idle), 0) << "idle connections were closed before the new one was served";
    for (auto& connection : idle) {
        ASSERT_TRUE(connection->send(rawRequest("GET", "/rest/v1/rpc/sample_add?p_a=3")));
        EXPECT_EQ(connection->read().body, "13") << "kept connections still serve";
    }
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
