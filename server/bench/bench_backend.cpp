// Measures the gateway against the same SQL over libpq: median and p99 latency of an embedded
// select and of a remote procedure, and requests per second with 8 concurrent clients.
// Usage: velmora-bench-backend DATA_DIR  (a running backend with the sample tables of the tests)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <httplib.h>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

std::map<std::string, std::string> readSettings(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

Connection connect(const std::map<std::string, std::string>& settings, const std::string& user) {
    const std::string conninfo = "host='" + settings.at("VELMORA_PG_SOCKET_DIR") +
                                 "' port=" + settings.at("VELMORA_PG_PORT") +
                                 " dbname=postgres user=" + user;
    Connection connection(PQconnectdb(conninfo.c_str()), PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(connection.get()));
    return connection;
}

std::string exec(PGconn* connection, const std::string& sql,
                 const std::vector<std::string>& params = {}) {
    std::vector<const char*> values;
    for (const auto& param : params)
        values.push_back(param.c_str());
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr,
                     values.data(), nullptr, nullptr, 0),
        PQclear);
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(PQerrorMessage(connection));
    return PQntuples(result.get()) > 0 ? PQgetvalue(result.get(), 0, 0) : "";
}

struct Latency {
    double median;
    double p99;
};

// Latencies of two calls measured in alternation, so that a busy machine slows both alike.
std::pair<Latency, Latency> measurePair(int count, const std::function<void()>& first,
                                        const std::function<void()>& second) {
    for (int i = 0; i < count / 10; ++i) {
        first();
        second();
    }
    std::vector<double> firstSamples;
    std::vector<double> secondSamples;
    auto sample = [](const std::function<void()>& call, std::vector<double>& samples) {
        const auto started = Clock::now();
        call();
        samples.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    };
    for (int i = 0; i < count; ++i) {
        sample(first, firstSamples);
        sample(second, secondSamples);
    }
    auto summarize = [](std::vector<double>& samples) {
        std::sort(samples.begin(), samples.end());
        return Latency{samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
    };
    return {summarize(firstSamples), summarize(secondSamples)};
}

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-bench-backend DATA_DIR\n");
        return 2;
    }
    const auto settings = readSettings(std::string(argv[1]) + "/settings");
    const std::string url = settings.at("VELMORA_BACKEND_URL");
    const std::string apiKey = settings.at("VELMORA_PUBLISHABLE_KEY");

    // A school with 8 classes and 400 learners, and a member who signs in.
    auto admin = connect(settings, "postgres");
    const std::string school =
        exec(admin.get(), "INSERT INTO public.sample_schools (name) VALUES ('Bench') RETURNING id");
    const std::string userId =
        exec(admin.get(),
             "INSERT INTO auth.users (email, encrypted_password, email_confirmed_at) "
             "VALUES ('bench-' || gen_random_uuid() || '@example.com', "
             "extensions.crypt('bench-secret', extensions.gen_salt('bf', 4)), now()) RETURNING id");
    const std::string email =
        exec(admin.get(), "SELECT email FROM auth.users WHERE id = $1::uuid", {userId});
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

    httplib::Client signIn(url);
    const auto session = signIn.Post("/auth/v1/token?grant_type=password", {{"apikey", apiKey}},
                                     "{\"email\":\"" + email + "\",\"password\":\"bench-secret\"}",
                                     "application/json");
    if (!session || session->status != 200) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    const size_t tokenStart = session->body.find("\"access_token\":\"") + 16;
    const std::string token =
        session->body.substr(tokenStart, session->body.find('"', tokenStart) - tokenStart);
    const std::string claims = "{\"sub\":\"" + userId + "\",\"role\":\"authenticated\"}";
    const httplib::Headers headers = {{"apikey", apiKey}, {"Authorization", "Bearer " + token}};

    const std::string selectPath =
        "/rest/v1/sample_students?select=id,full_name,fee,sample_classes(name,level)"
        "&school_id=eq." +
        school + "&active=is.true&order=full_name&limit=50";
    const std::string selectSql = "SELECT count(*), coalesce(json_agg(_r), '[]')::text FROM "
                                  "(SELECT t0.\"id\", t0.\"full_name\", t0.\"fee\", "
                                  "jt1.v AS \"sample_classes\" FROM public.\"sample_students\" t0 "
                                  "LEFT JOIN LATERAL (SELECT row_to_json(rt1) "
                                  "AS v FROM (SELECT t1.\"name\", t1.\"level\" FROM "
                                  "public.\"sample_classes\" t1 WHERE t1.\"id\" = "
                                  "t0.\"class_id\") rt1) jt1 ON true WHERE ((t0.\"school_id\" = "
                                  "$1::uuid AND t0.\"active\" IS TRUE)) "
                                  "ORDER BY t0.\"full_name\" ASC LIMIT 50) _r";
    const std::string rpcBody = "{\"p_school_id\":\"" + school + "\"}";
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
    // The statement alone on a session that already acts as the member (the gateway sets role and
    // claims per request, in the same round trip as the statement).
    auto actAsMember = [&claims](PGconn* connection) {
        exec(connection,
             "SELECT set_config('role', 'authenticated', false), "
             "set_config('request.jwt.claims', $1, false)",
             {claims});
    };
    auto direct = [&school](PGconn* connection, const std::string& sql) {
        return [connection, &sql, &school] { exec(connection, sql, {school}); };
    };

    httplib::Client client(url);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    auto connection = connect(settings, "authenticator");
    actAsMember(connection.get());
    const int count = 1000;
    const auto [gatewaySelect, directSelect] =
        measurePair(count, gatewayGet(client), direct(connection.get(), selectSql));
    const auto [gatewayRpcLatency, directRpc] =
        measurePair(count, gatewayRpc(client), direct(connection.get(), rpcSql));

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
        actAsMember(connections.back().get());
        return std::function<void()>(direct(connections.back().get(), selectSql));
    });

    std::printf("%-34s %10s %10s\n", "", "median ms", "p99 ms");
    std::printf("%-34s %10.3f %10.3f\n", "embedded select, gateway", gatewaySelect.median,
                gatewaySelect.p99);
    std::printf("%-34s %10.3f %10.3f\n", "embedded select, direct SQL", directSelect.median,
                directSelect.p99);
    std::printf("%-34s %10.3f %10.3f\n", "procedure, gateway", gatewayRpcLatency.median,
                gatewayRpcLatency.p99);
    std::printf("%-34s %10.3f %10.3f\n", "procedure, direct SQL", directRpc.median, directRpc.p99);
    std::printf("median ratio gateway/direct: select %.2f, procedure %.2f\n",
                gatewaySelect.median / directSelect.median,
                gatewayRpcLatency.median / directRpc.median);
    std::printf("requests per second, 8 clients: gateway %.0f, direct SQL %.0f\n", gatewayRps,
                directRps);
    return 0;
}
