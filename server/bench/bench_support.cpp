/*
 * Gives benchmarks their database sessions, test accounts, sign-in and timing. The settings supply
 * the socket, port, URL and key; connect opens a session, and actAs or actAsService switches it to
 * another role for later statements. Both exec and column go through run, which turns a failed
 * statement into an exception. Calls timed by measureInTurn come back as a median and a 99th
 * percentile each.
 */
#include "bench_support.h"

#include <algorithm>
#include <fstream>
#include <httplib.h>
#include <stdexcept>

namespace velmora::bench {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Result run(PGconn* connection, const std::string& sql, const std::vector<std::string>& params) {
    // The pointers borrow from params, which outlives the call. No parameter types are passed, so
    // the server infers them from the SQL and its casts, such as $1::uuid.
    std::vector<const char*> values;
    for (const auto& param : params)
        values.push_back(param.c_str());
    Result result(PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0),
                  PQclear);
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(PQerrorMessage(connection));
    return result;
}

// Sorts the caller's samples in place and needs at least one. With 1000 samples it picks indexes
// 500 and 990; with three, indexes 1 and 2.
Latency summarize(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return Latency{samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

double millisecondsOf(const std::function<void()>& call) {
    const auto started = Clock::now();
    call();
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

} // namespace

Settings readSettings(const std::string& path) {
    Settings values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first equals sign splits, so A=b=c gives key A and value b=c. Lines without one
        // are skipped, a repeated key keeps its last value, and a file that cannot be opened gives
        // no settings.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

Connection connect(const Settings& settings, const std::string& user) {
    const std::string conninfo = "host='" + settings.at("VELMORA_PG_SOCKET_DIR") +
                                 "' port=" + settings.at("VELMORA_PG_PORT") +
                                 " dbname=postgres user=" + user;
    // A failed attempt still yields a connection object that holds the error text and must be
    // finished; the owner does that after the exception has copied the text.
    Connection connection(PQconnectdb(conninfo.c_str()), PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(connection.get()));
    return connection;
}

std::string exec(PGconn* connection, const std::string& sql,
                 const std::vector<std::string>& params) {
    const Result result = run(connection, sql, params);
    // Gives the first column of the first row as text. No rows and an SQL NULL both come back as
    // empty text.
    return PQntuples(result.get()) > 0 ? PQgetvalue(result.get(), 0, 0) : "";
}

std::vector<std::string> column(PGconn* connection, const std::string& sql,
                                const std::vector<std::string>& params) {
    const Result result = run(connection, sql, params);
    std::vector<std::string> values;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        values.emplace_back(PQgetvalue(result.get(), row, 0));
    return values;
}

void actAs(PGconn* connection, const std::string& userId) {
    // The false arguments make the settings last for the session rather than the transaction. A
    // benchmark can thus switch once and then time its statement alone.
    exec(connection,
         "SELECT set_config('role', 'authenticated', false), "
         "set_config('request.jwt.claims', json_build_object('sub', $1::text, 'role', "
         "'authenticated')::text, false), set_config('request.jwt.claim.sub', $1, false)",
         {userId});
}

void actAsService(PGconn* connection) {
    exec(connection, "SELECT set_config('role', 'service_role', false), "
                     "set_config('request.jwt.claims', '{\"role\":\"service_role\"}', false)");
}

std::pair<std::string, std::string> createAccount(PGconn* admin, const std::string& password) {
    const std::string id =
        exec(admin,
             "INSERT INTO auth.users (email, encrypted_password, email_confirmed_at) "
             "VALUES ('bench-' || gen_random_uuid() || '@example.com', "
             "extensions.crypt($1, extensions.gen_salt('bf', 4)), now()) RETURNING id",
             {password});
    return {id, exec(admin, "SELECT email FROM auth.users WHERE id = $1::uuid", {id})};
}

std::string signIn(const Settings& settings, const std::string& email,
                   const std::string& password) {
    httplib::Client client(settings.at("VELMORA_BACKEND_URL"));
    const auto session = client.Post(
        "/auth/v1/token?grant_type=password", {{"apikey", settings.at("VELMORA_PUBLISHABLE_KEY")}},
        "{\"email\":\"" + email + "\",\"password\":\"" + password + "\"}", "application/json");
    if (!session || session->status != 200)
        throw std::runtime_error("sign-in failed");
    // The marker is 16 characters long, so tokenStart falls on the token's first character, and
    // the next quote ends it.
    const size_t tokenStart = session->body.find("\"access_token\":\"") + 16;
    return session->body.substr(tokenStart, session->body.find('"', tokenStart) - tokenStart);
}

// Runs the calls in rotation, so a slow spell of the machine touches all of them instead of one.
// Warm-up rounds are neither recorded nor charged to the budget.
std::vector<Latency> measureInTurn(const std::vector<std::function<void()>>& calls,
                                   int warmUpRounds, int maxRounds, double budgetSeconds) {
    for (int round = 0; round < warmUpRounds; ++round) {
        for (const auto& call : calls)
            call();
    }
    std::vector<std::vector<double>> samples(calls.size());
    double spent = 0;
    // Three rounds run regardless of the limits, so summarize has samples. The budget covers all
    // calls together and is checked between rounds: with 2 seconds and rounds of 600 ms, the total
    // is 1800 after three, a fourth brings 2400, and the loop stops.
    for (int round = 0; round < 3 || (round < maxRounds && spent < budgetSeconds * 1000); ++round) {
        for (size_t i = 0; i < calls.size(); ++i) {
            samples[i].push_back(millisecondsOf(calls[i]));
            spent += samples[i].back();
        }
    }
    std::vector<Latency> latencies;
    for (auto& callSamples : samples)
        latencies.push_back(summarize(callSamples));
    return latencies;
}

} // namespace velmora::bench
