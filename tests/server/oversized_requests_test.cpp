// Requests beyond what the gateway takes, as a probe from outside sent them: each is refused with
// the status a client expects before any work is done for it, no request ends the gateway, and
// every database session has a time limit and a small work memory.
#include "tests/server/gateway_client.h"
#include "tests/server/raw_http.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <thread>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int gatewayPid() {
    QFile file(TestBackend::get().dataDir + QStringLiteral("/gateway.pid"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

bool gatewayAnswers() {
    return GatewayClient().get("/rest/v1/rpc/sample_add?p_a=1").body == "11";
}

TEST(OversizedRequestsTest, LongHeaderFieldsAreAnswered431AndEndNothing) {
    const int pid = gatewayPid();
    ASSERT_GT(pid, 0);
    auto head = [](const std::string& fields) {
        return "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
    };
    auto field = [](const std::string& name, size_t valueBytes) {
        return name + ": " + std::string(valueBytes, 'a') + "\r\n";
    };
    struct Case {
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        // The probe's request: one field of 64 KiB, any name, no key needed.
        {head(field("X-Padding", 65536)), 431},
        {head(field("Authorization", 65536)), 431},
        {head(field("Cookie", 100000)), 431},
        {head(field("X-" + std::string(65536, 'n'), 1)), 431},
        // One field beyond 32 KiB, and fields of 90 KiB together.
        {head(field("Cookie", 40000)), 431},
        {head(field("X-A", 30000) + field("X-B", 30000) + field("X-C", 30000)), 431},
        {head(field("Cookie", 30000)), 200},
    };
    for (const auto& c : cases) {
        const RawReply reply = rawExchange(c.request);
        EXPECT_EQ(reply.status, c.status) << c.request.substr(0, 40) << " " << c.request.size();
    }
    EXPECT_EQ(gatewayPid(), pid) << "the gateway was started again";
    EXPECT_TRUE(gatewayAnswers());
}

TEST(OversizedRequestsTest, WideSelectsAreRefusedBeforeTheDatabaseSeesThem) {
    // The probe's request: 1,600 sibling embeds (45 KB) with the publishable key alone, 32 at once,
    // while a member keeps reading.
    std::string wide = "id";
    for (int i = 0; i < 1600; ++i)
        wide += ",e" + std::to_string(i) + ":student_enrolments(id)";
    // The select is refused by its reader at the item beyond the width, before the grants are
    // looked at (on a refusal, in the catalogue) or any statement is built: what follows that item,
    // even text that does not parse, changes nothing. Counted after the whole list, or from the
    // statement, the refusal would differ: a syntax error, or the anonymous role's missing grant.
    const std::string upToTheBound = wide.substr(0, wide.find(",e64:"));
    const std::vector<std::string> selects = {wide, upToTheBound + ",e64:)(", upToTheBound + ",\""};
    const std::string refusal = "a list selects more than 64 columns and embeds";
    std::atomic<int> refused{0};
    std::atomic<int> readsDuringProbes{0};
    std::atomic<bool> probing{true};
    // The probes go on until the member, asking once they have begun, has been answered while they
    // were still being refused.
    const auto until = Clock::now() + 2min;
    std::vector<std::thread> probes;
    for (int i = 0; i < 32; ++i) {
        probes.emplace_back([&, i] {
            do {
                const std::string& select = selects[static_cast<size_t>(i) % selects.size()];
                const Reply reply = GatewayClient().get(
                    "/rest/v1/students?select=" + GatewayClient::encode(select) + "&limit=1");
                const bool refusedByWidth = reply.status == 400 &&
                                            reply.json().value("code", "") == "PGRST100" &&
                                            reply.json().value("details", "") == refusal;
                EXPECT_TRUE(refusedByWidth) << reply.status << " " << reply.body.substr(0, 200);
                refused += refusedByWidth ? 1 : 0;
            } while (readsDuringProbes == 0 && Clock::now() < until);
        });
    }
    std::thread reader([&] {
        while (probing) {
            EXPECT_TRUE(gatewayAnswers());
            readsDuringProbes += probing ? 1 : 0;
        }
    });
    for (auto& probe : probes)
        probe.join();
    probing = false;
    reader.join();
    EXPECT_GE(refused, 32);
    EXPECT_GT(readsDuringProbes, 0) << "the member was not answered while the probes were refused";

    // Within the width, a role without a grant on a table is refused like the database would
    // refuse it, embeds included.
    std::string embeds = "id";
    for (int i = 0; i < 63; ++i)
        embeds += ",e" + std::to_string(i) + ":student_enrolments(id)";
    const Reply anonymous = GatewayClient().get("/rest/v1/students?select=" + embeds);
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.json().value("code", ""), "42501");

    const SampleSchool school = SampleSchool::create();
    GatewayClient member;
    member.bearer(school.token);
    const Reply embedded = member.get("/rest/v1/sample_classes?select=id,audit_log(id)");
    EXPECT_EQ(embedded.status, 403) << embedded.body;
    EXPECT_EQ(embedded.json().value("message", ""), "permission denied for table audit_log");
    std::string columns = "id";
    for (int i = 1; i < 64; ++i)
        columns += ",c" + std::to_string(i) + ":name";
    EXPECT_EQ(member.get("/rest/v1/sample_classes?select=" + columns).status, 200);
    EXPECT_EQ(member.get("/rest/v1/sample_classes?select=" + columns + ",level").status, 400);
    EXPECT_TRUE(gatewayAnswers());
}

TEST(OversizedRequestsTest, EveryStatementHasATimeLimitAndASmallWorkMemory) {
    const TestBackend& backend = TestBackend::get();
    backend.execute(
        "create or replace function public.sample_session_limits() returns jsonb language sql "
        "stable as $$ select jsonb_build_object('statement_timeout', "
        "current_setting('statement_timeout'), 'work_mem', current_setting('work_mem')) $$");
    GatewayClient service;
    service.apiKey(backend.serviceKey.toStdString());
    const Reply limits = service.postOnceKnown("/rest/v1/rpc/sample_session_limits", "{}");
    backend.execute("drop function public.sample_session_limits()");
    EXPECT_EQ(limits.json(), nlohmann::json({{"statement_timeout", "15s"}, {"work_mem", "4MB"}}))
        << limits.body;
}

} // namespace
} // namespace velmora::test
