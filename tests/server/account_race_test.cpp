// Two schools' invitation links to one address that has no account, accepted at the same instant
// from two devices: one acceptance makes the account, and the other is told in a sentence that an
// account exists for the address, never answered with a server error. Tried through the functions
// of the test backend, several times over, since the two meet only now and then.
#include "tests/server/account_roads.h"
#include "tests/server/link_holder.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <latch>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

namespace velmora::test {
namespace {

// Sends the requests all at once, each on a connection of its own from an address of its own:
// the replies, in the order of the requests.
std::vector<RawReply> exchangeAtOnce(const std::vector<std::string>& requests) {
    std::vector<RawReply> replies(requests.size());
    std::latch start(static_cast<std::ptrdiff_t>(requests.size()));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < requests.size(); ++i) {
        threads.emplace_back([&, i, address = freshLoopbackAddress()] {
            RawConnection connection(address);
            start.arrive_and_wait();
            connection.send(requests[i]);
            replies[i] = connection.read(std::chrono::seconds(60));
        });
    }
    for (auto& thread : threads)
        thread.join();
    return replies;
}

TEST(AccountRaceTest, TwoSchoolsLinksAcceptedAtOnceMakeOneAccountAndASentence) {
    const std::string exists =
        "An account already exists for this email. Sign in with your existing password instead.";
    for (int round = 0; round < 6; ++round) {
        const School first = School::create();
        const School second = School::create();
        const Device firstAdministrator;
        const Device secondAdministrator;
        const std::string email = freshAddress("raced");
        const std::vector<nlohmann::json> links = {
            first.inviteTeacher(firstAdministrator, email),
            second.inviteTeacher(secondAdministrator, email)};
        std::vector<std::string> requests;
        for (const nlohmann::json& link : links)
            requests.push_back(rawRequest("POST", "/functions/v1/send-teacher-invitation",
                                          "Content-Type: application/json\r\n",
                                          acceptance(link, "teacher-secret", false).dump()));

        int made = 0;
        for (const RawReply& reply : exchangeAtOnce(requests)) {
            EXPECT_EQ(reply.status, 200) << "round " << round << ": " << reply.body;
            const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
            if (body.is_object() && body.value("success", false))
                ++made;
            else
                EXPECT_EQ(body.is_object() ? body.value("error", "") : reply.body, exists)
                    << "round " << round;
        }
        EXPECT_EQ(made, 1) << "round " << round;
        EXPECT_EQ(
            TestBackend::get()
                .sql("SELECT id FROM auth.users WHERE email = $1", {QString::fromStdString(email)})
                .size(),
            1)
            << "round " << round;
    }
}

} // namespace
} // namespace velmora::test
