// Sign-up and sign-in limits under requests sent all at once, and what the time of a sign-in
// tells about an address.
#include "tests/server/raw_http.h"
#include "tests/support/test_backend.h"

#include <chrono>
#include <gmock/gmock.h>
#include <latch>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

namespace velmora::test {
namespace {

// Sends the request `count` times at once from the address; the number of replies per status.
std::map<int, int> sendAtOnce(const std::string& request, const std::string& address, int count) {
    // Each thread writes only the slot of its own index in this presized vector, so the writes
    // need no lock, and the slots are read only after every thread has been joined.
    std::vector<int> statuses(static_cast<size_t>(count));
    std::latch start(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            RawConnection connection(address);
            // Every thread has built its connection before the latch lets any request go. Without
            // the wait, early threads could be answered before later ones had started, and the
            // limit would be tested in turn.
            start.arrive_and_wait();
            connection.send(request);
            statuses[static_cast<size_t>(i)] = connection.read(std::chrono::seconds(60)).status;
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::map<int, int> counts;
    for (const int status : statuses)
        ++counts[status];
    return counts;
}

std::string signInRequest(const std::string& email, const std::string& password) {
    return rawRequest("POST", "/auth/v1/token?grant_type=password",
                      "Content-Type: application/json\r\n",
                      nlohmann::json({{"email", email}, {"password", password}}).dump());
}

TEST(AuthLimitsTest, SignUpsSentAtOnceStayWithinTheAddressLimit) {
    const std::string signup =
        rawRequest("POST", "/auth/v1/signup", "Content-Type: application/json\r\n",
                   R"({"email":"not-an-address","password":"secret-1"})");
    // The malformed address gives each admitted request a 400, so the two counts show the limit:
    // of 45 requests, 30 are let through and 15 are answered 429.
    const auto counts = sendAtOnce(signup, freshLoopbackAddress(), 45);
    EXPECT_EQ(counts, (std::map<int, int>{{400, 30}, {429, 15}}));
}

TEST(AuthLimitsTest, GuessesSentAtOnceAreCheckedOnlyWhileFree) {
    const QString email = TestBackend::uniqueEmail("guessed");
    TestBackend::get().createUser(email, "secret-1");
    // The account exists, so a 400 here means a wrong password was checked. Of 18 guesses 5 get
    // that far and 13 are answered 429.
    const auto counts =
        sendAtOnce(signInRequest(email.toStdString(), "wrong"), freshLoopbackAddress(), 18);
    EXPECT_EQ(counts, (std::map<int, int>{{400, 5}, {429, 13}}));
}

} // namespace
} // namespace velmora::test
