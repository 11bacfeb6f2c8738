// Measures the gateway against the same SQL over libpq: median and p99 latency of an embedded
// select, a procedure returning rows, a one-row read and a one-row procedure (and, as the floor, a
// request answered without the database), and requests per second with 8 concurrent clients;
// then the cost of one page of learners in schools of 200, 2,000 and 20,000 learners.
// Usage: velmora-bench-backend DATA_DIR [--plans | --overhead]  (a running backend with the sample
// tables of the tests; --plans also prints the EXPLAIN ANALYZE output of the school pages,
// --overhead measures the gateway's own cost only)
#include "bench_support.h"
#include "school_pages.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <httplib.h>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace velmora::bench;

double throughput(int clients, double seconds,
                  const std::function<std::function<void()>()>& makeCaller) {
    std::atomic<long> done{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            auto call = makeCaller();
            while (!stop) {
                call();
                ++done;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& thread : threads)
        thread.join();
    return static_cast<double>(done) / seconds;
}

// The gateway's own cost: the sample tables' embedded select and a procedure, through the gateway
// and as the same SQL over libpq.
void benchGatewayOverhead(const Settings& settings) {
    const std::string url = settings.at("VELMORA_BACKEND_URL");
    const std::string apiKey = settings.at("VELMORA_PUBLISHABLE_KEY");

    // A school with 8 classes and 400 learners, and a member who signs in.
    auto admin = connect(settings, "postgres");
    const std::string school =
        exec(admin.get(), "INSERT INTO public.sample_schools (name) VALUES ('Bench') RETURNING id");
    const auto [userId, email] = createAccount(admin.get(), "bench-secret");
    exec(admin.get(),
         "INSERT INTO public.sample_members (user_id, school_id) VALUES ($1::uuid, $2::uuid)",
         {userId, school});
    exec(admin.get(),
         "INSERT INTO public.sample_classes (school_id, name, level) SELECT $1::uuid, 'Basic ' || "
         "g, g "
         "FROM generate_series(1, 8) g",
         {school});
    exec(admin.get(),
         "INSERT INTO public.sample_students (school_id, class_id, full_name, fee, active) "
         "SELECT $1::uuid, (SELECT id FROM public.sample_classes WHERE school_id = $1::uuid AND "
         "level = 1 + g % 8), "
         "'Learner ' || g, g * 1.5, g % 10 <> 0 FROM generate_series(1, 400) g",
         {school});

    const std::string token = signIn(settings, email, "bench-secret");
    const httplib::Headers headers = {{"apikey", apiKey}, {"Authorization", "Bearer " + token}};

    const std::string selectPath =
        "/rest/v1/sample_students?select=id,full_name,fee,sample_classes(name,level)"
        "&school_id=eq." +
        school + "&active=is.true&order=full_name&limit=50";
    // As the gateway builds it: the page is cut from the learners before their class is looked up.
    const std::string selectSql =
        "SELECT count(*), coalesce(json_agg(_r), '[]')::text FROM (SELECT t0.\"id\" AS \"id\", "
        "t0.\"full_name\" AS \"full_name\", t0.\"fee\" AS \"fee\", jt1.v AS \"sample_classes\" "
        "FROM (SELECT * FROM public.\"sample_students\" t0 WHERE (t0.\"school_id\" = $1::uuid AND "
        "t0.\"active\" IS TRUE) ORDER BY t0.\"full_name\" ASC LIMIT 50) t0 LEFT JOIN LATERAL "
        "(SELECT row_to_json(rt1) AS v FROM (SELECT t1.\"name\" AS \"name\", t1.\"level\" AS "
        "\"level\" FROM public.\"sample_classes\" t1 WHERE t1.\"id\" = t0.\"class_id\") rt1) jt1 "
        "ON true ORDER BY t0.\"full_name\" ASC) _r";
    const std::string rpcBody = "{\"p_school_id\":\"" + school + "\"}";
    // One row by key under the row rules, and a procedure with two arguments and one value.
    const std::string classId =
        exec(admin.get(), "SELECT id FROM public.sample_classes WHERE school_id = $1::uuid LIMIT 1",
             {school});
    const std::string rowPath = "/rest/v1/sample_classes?select=id,name,level&id=eq." + classId;
    const std::string rowSql = "SELECT count(*), coalesce(json_agg(_r), '[]')::text FROM "
                               "(SELECT t0.\"id\" AS \"id\", t0.\"name\" AS \"name\", "
                               "t0.\"level\" AS \"level\" FROM public.\"sample_classes\" t0 "
                               "WHERE (t0.\"id\" = $1::uuid)) _r";
    const std::string addBody = "{\"p_a\":1,\"p_b\":2}";
    const std::string addSql = "SELECT to_json(public.\"sample_add\"(\"p_a\" := $1::integer, "
                               "\"p_b\" := $2::integer))::text";
    const std::string rpcSql = "SELECT count(*), coalesce(json_agg(_r), '[]')::text FROM "
                               "public.\"sample_class_names\"(\"p_school_id\" := $1::uuid) _r";

    auto gatewayGet = [&](httplib::Client& client) {
        return [&client, &selectPath, &headers] {
            const auto reply = client.Get(selectPath.c_str(), headers);
            if (!reply || reply->status != 200)
                throw std::runtime_error("select failed");
        };
    };
    auto gatewayRpc = [&](httplib::Client& client) {
        return [&client, &rpcBody, &headers] {
            const auto reply = client.Post("/rest/v1/rpc/sample_class_names", headers, rpcBody,
                                           "application/json");
            if (!reply || reply->status != 200)
                throw std::runtime_error("rpc failed");
        };
    };
    auto gatewayCall = [&](httplib::Client& client, const std::string& path,
                           const std::string& body, int status = 200) {
        return [&client, &path, &body, &headers, status] {
            const auto reply = body.empty()
                                   ? client.Get(path.c_str(), headers)
                                   : client.Post(path.c_str(), headers, body, "application/json");
            if (!reply || reply->status != status)
                throw std::runtime_error("call failed: " + path);
        };
    };
    // The statement alone on a session that already acts as the member (the gateway sets role and
    // claims per request, in the same round trip as the statement).
    auto direct = [](PGconn* connection, const std::string& sql, std::vector<std::string> params) {
        return [connection, &sql, params] { exec(connection, sql, params); };
    };
    const std::string addPath = "/rest/v1/rpc/sample_add";
    // The floor: a request the gateway answers (404) without the database.
    const std::string nowherePath = "/rest/v1/";
    const std::string noBody;

    httplib::Client client(url);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    auto connection = connect(settings, "authenticator");
    actAs(connection.get(), userId);
    const int rounds = 1000;
    const double unlimited = 1e9;
    const auto latencies = measureInTurn(
        {gatewayGet(client), direct(connection.get(), selectSql, {school}), gatewayRpc(client),
         direct(connection.get(), rpcSql, {school}), gatewayCall(client, rowPath, ""),
         direct(connection.get(), rowSql, {classId}), gatewayCall(client, addPath, addBody),
         direct(connection.get(), addSql, {"1", "2"}),
         gatewayCall(client, nowherePath, noBody, 404)},
        rounds / 10, rounds, unlimited);
    const Latency& gatewaySelect = latencies[0];
    const Latency& directSelect = latencies[1];
    const Latency& gatewayRpcLatency = latencies[2];
    const Latency& directRpc = latencies[3];
    const Latency& gatewayRow = latencies[4];
    const Latency& directRow = latencies[5];
    const Latency& gatewayAdd = latencies[6];
    const Latency& directAdd = latencies[7];
    const Latency& gatewayAlone = latencies[8];

    std::vector<std::unique_ptr<httplib::Client>> clients;
    std::vector<Connection> connections;
    std::mutex mutex;
    const double gatewayRps = throughput(8, 3.0, [&] {
        std::lock_guard lock(mutex);
        clients.push_back(std::make_unique<httplib::Client>(url));
        clients.back()->set_keep_alive(true);
        clients.back()->set_tcp_nodelay(true);
        return std::function<void()>(gatewayGet(*clients.back()));
    });
    const double directRps = throughput(8, 3.0, [&] {
        std::lock_guard lock(mutex);
        connections.push_back(connect(settings, "authenticator"));
        actAs(connections.back().get(), userId);
        return std::function<void()>(direct(connections.back().get(), selectSql, {school}));
    });

    std::printf("%-34s %10s %10s\n", "", "median ms", "p99 ms");
    std::printf("%-34s %10.3f %10.3f\n", "embedded select, gateway", gatewaySelect.median,
                gatewaySelect.p99);
    std::printf("%-34s %10.3f %10.3f\n", "embedded select, direct SQL", directSelect.median,
                directSelect.p99);
    std::printf("%-34s %10.3f %10.3f\n", "procedure, gateway", gatewayRpcLatency.median,
                gatewayRpcLatency.p99);
    std::printf("%-34s %10.3f %10.3f\n", "procedure, direct SQL", directRpc.median, directRpc.p99);
    std::printf("%-34s %10.3f %10.3f\n", "one-row read, gateway", gatewayRow.median,
                gatewayRow.p99);
    std::printf("%-34s %10.3f %10.3f\n", "one-row read, direct SQL", directRow.median,
                directRow.p99);
    std::printf("%-34s %10.3f %10.3f\n", "one-row procedure, gateway", gatewayAdd.median,
                gatewayAdd.p99);
    std::printf("%-34s %10.3f %10.3f\n", "one-row procedure, direct SQL", directAdd.median,
                directAdd.p99);
    std::printf("%-34s %10.3f %10.3f\n", "no statement (404), gateway", gatewayAlone.median,
                gatewayAlone.p99);
    std::printf("median ratio gateway/direct: select %.2f, procedure %.2f, one-row read %.2f, "
                "one-row procedure %.2f\n",
                gatewaySelect.median / directSelect.median,
                gatewayRpcLatency.median / directRpc.median, gatewayRow.median / directRow.median,
                gatewayAdd.median / directAdd.median);
    std::printf("requests per second, 8 clients: gateway %.0f, direct SQL %.0f\n", gatewayRps,
                directRps);
}

} // namespace

int main(int argc, char** argv) {
    const bool showPlans = argc == 3 && std::strcmp(argv[2], "--plans") == 0;
    const bool overheadOnly = argc == 3 && std::strcmp(argv[2], "--overhead") == 0;
    if (argc != 2 && !showPlans && !overheadOnly) {
        std::fprintf(stderr, "usage: velmora-bench-backend DATA_DIR [--plans | --overhead]\n");
        return 2;
    }
    try {
        const Settings settings = readSettings(std::string(argv[1]) + "/settings");
        benchGatewayOverhead(settings);
        if (!overheadOnly)
            benchSchoolPages(settings, showPlans);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmora-bench-backend: %s\n", error.what());
        return 1;
    }
    return 0;
}
