// What the benchmarks share: the backend's settings, libpq sessions, sign-in through the gateway
// and latency sampling.
#pragma once

#include <chrono>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora::bench {

using Clock = std::chrono::steady_clock;
using Settings = std::map<std::string, std::string>;
using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

Settings readSettings(const std::string& path);

Connection connect(const Settings& settings, const std::string& user);

// The first value of the first row ("" when there is none); throws on an SQL error.
std::string exec(PGconn* connection, const std::string& sql,
                 const std::vector<std::string>& params = {});

// Every row's first value.
std::vector<std::string> column(PGconn* connection, const std::string& sql,
                                const std::vector<std::string>& params = {});

// Makes the session act as a signed-in user (role authenticated and its claims), as the gateway
// does per request, or as the service role, which bypasses row rules.
void actAs(PGconn* connection, const std::string& userId);
void actAsService(PGconn* connection);

// A confirmed e-mail account with the given password; returns its id and address.
std::pair<std::string, std::string> createAccount(PGconn* admin, const std::string& password);

// An access token from the gateway's password sign-in.
std::string signIn(const Settings& settings, const std::string& email, const std::string& password);

struct Latency {
    double median;
    double p99;
};

// Latencies of calls measured in turn (each round calls each once), so that a busy machine slows
// them alike: warmUpRounds first, then rounds until maxRounds are taken or the time budget is
// spent, at least three.
std::vector<Latency> measureInTurn(const std::vector<std::function<void()>>& calls,
                                   int warmUpRounds, int maxRounds, double budgetSeconds);

} // namespace velmora::bench
