#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace velmora::gateway {

using Params = std::vector<std::optional<std::string>>;

// A failed statement with PostgreSQL's error fields.
class PgError : public std::runtime_error {
public:
    PgError(std::string sqlstate, std::string message, std::string detail, std::string hint);
    std::string sqlstate;
    std::string detail;
    std::string hint;
    // The server went away or is shutting down (08xxx, 57P01-57P03): the connection is lost.
    bool connectionLost() const;
};

// The access token's session has ended (signed out, or its password changed on another device):
// found while the request's caller is set, before its statement runs.
class SessionEnded : public std::runtime_error {
public:
    SessionEnded();
};

class PgResult {
public:
    explicit PgResult(pg_result* result);
    int rows() const;
    bool isNull(int row, int column) const;
    std::string value(int row, int column) const;
    std::optional<std::string> optional(int row, int column) const;
    long affected() const;

private:
    std::shared_ptr<pg_result> result_;
};

// One libpq connection per worker thread, opened on first use and reopened when broken. A
// connection the server closed while it sat idle (a restart) is noticed before it is used.
class Database {
public:
    explicit Database(std::string conninfo);
    PgResult exec(const std::string& sql, const Params& params = {});
    void execScript(const std::string& sql); // several statements, no parameters
    // One statement in its own transaction as `role` with `claims` set, sent in a single round
    // trip (pipeline: the role and claims, the statement and the commit); statements are
    // prepared on the connection the first time they come (within a budget). A read-only
    // transaction refuses writes (25006). Sent once more on a fresh connection when the server
    // refused it before it ran; a lost connection after that throws. Claims that name a session
    // that has ended throw SessionEnded and run nothing.
    PgResult execAs(const std::string& role, const std::string& claims, const std::string& sql,
                    const Params& params, bool readOnly = false);
    // Drops this thread's connection; the next statement opens a new one.
    void reset();

private:
    pg_conn* connection();
    PgResult execAsOnce(const std::string& role, const std::string& claims, const std::string& sql,
                        const Params& params, bool readOnly, bool& statementMayHaveRun);
    std::string conninfo_;
};

// One request's transaction: the role and claims are set before the first statement (throwing
// SessionEnded as execAs does); rolled back unless committed.
class Transaction {
public:
    Transaction(Database& db, const std::string& role, const std::string& claims,
                bool readOnly = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    PgResult exec(const std::string& sql, const Params& params = {});
    void commit();

private:
    void rollbackQuietly();
    Database& db_;
    bool open_ = false;
};

std::string quoteIdent(const std::string& name);

} // namespace velmora::gateway
