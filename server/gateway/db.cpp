#include "db.h"

#include <cctype>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <unordered_map>

namespace velmora::gateway {

PgError::PgError(std::string state, std::string message, std::string detailText,
                 std::string hintText)
    : std::runtime_error(std::move(message))
    , sqlstate(std::move(state))
    , detail(std::move(detailText))
    , hint(std::move(hintText)) {}

SessionEnded::SessionEnded()
    : std::runtime_error("the session of the access token has ended") {}

bool PgError::connectionLost() const {
    return sqlstate.rfind("08", 0) == 0 || sqlstate == "57P01" || sqlstate == "57P02" ||
           sqlstate == "57P03";
}

PgResult::PgResult(pg_result* result)
    : result_(result, PQclear) {}

int PgResult::rows() const {
    return PQntuples(result_.get());
}

bool PgResult::isNull(int row, int column) const {
    return PQgetisnull(result_.get(), row, column) != 0;
}

std::string PgResult::value(int row, int column) const {
    return std::string(PQgetvalue(result_.get(), row, column),
                       static_cast<size_t>(PQgetlength(result_.get(), row, column)));
}

std::optional<std::string> PgResult::optional(int row, int column) const {
    if (isNull(row, column))
        return std::nullopt;
    return value(row, column);
}

long PgResult::affected() const {
    const char* text = PQcmdTuples(result_.get());
    return text && *text ? std::stol(text) : 0;
}

Database::Database(std::string conninfo)
    : conninfo_(std::move(conninfo)) {}

namespace {

// A worker's connection and the request statements prepared on it, by their SQL text. A request
// of a shape seen before is only bound and run: the database parses and analyses it once. A
// prepared statement holds about 160 bytes of the database's memory per byte of SQL, so only
// small statements are prepared, up to a budget per connection (some 10 MB); others run unnamed.
struct ThreadConnection {
    static constexpr size_t kMaxPreparedSqlBytes = 2048;
    static constexpr size_t kPreparedBudgetBytes = 64 * 1024;

    pg_conn* conn = nullptr;
    std::unordered_map<std::string, std::string> prepared;
    size_t preparedBytes = 0;

    bool canPrepare(const std::string& sql) const {
        return sql.size() <= kMaxPreparedSqlBytes &&
               preparedBytes + sql.size() <= kPreparedBudgetBytes;
    }
    void close() {
        if (conn)
            PQfinish(conn);
        conn = nullptr;
        prepared.clear();
        preparedBytes = 0;
    }
    ~ThreadConnection() { close(); }
};

// The statements that set a request's caller, prepared once per connection: parsed and planned
// once, they cost the database next to nothing per request.
const char* kSetCallerName = "velmora_set_caller";
const char* kSetReadOnlyCallerName = "velmora_set_read_only_caller";

thread_local ThreadConnection threadConnection;

// What the claims say of the caller besides themselves: the user id, also set on its own so that
// auth.uid() need not parse the claims for every row a policy looks at, and the session, which
// must still exist for the request to run. A worker mostly serves the same caller again: the last
// answer is kept.
struct CallerKeys {
    std::string subject;
    std::optional<std::string> session; // none for keys without a session (anon, service)
};

bool isUuidText(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

const CallerKeys& callerKeysOf(const std::string& claims) {
    thread_local std::string lastClaims;
    thread_local CallerKeys lastKeys;
    if (claims == lastClaims)
        return lastKeys;
    const auto parsed = nlohmann::json::parse(claims, nullptr, false);
    lastClaims = claims;
    lastKeys = {};
    if (!parsed.is_object())
        return lastKeys;
    if (parsed.contains("sub") && parsed["sub"].is_string())
        lastKeys.subject = parsed["sub"].get<std::string>();
    const auto session = parsed.find("session_id");
    if (session != parsed.end() && !session->is_null()) {
        // A session id that is no uuid is no session's: refused as one that has ended.
        lastKeys.session = session->is_string() && isUuidText(session->get<std::string>())
                               ? session->get<std::string>()
                               : "00000000-0000-0000-0000-000000000000";
    }
    return lastKeys;
}

// Sets the caller's role, claims and user id, and checks that the caller's session still exists
// (auth.require_live_session refuses with 28000 when it does not).
const std::string kSetCaller =
    "SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
    "set_config('request.jwt.claim.sub', $3, true), "
    "CASE WHEN $4::uuid IS NOT NULL THEN auth.require_live_session($4::uuid) END";
const std::string kSetReadOnlyCaller =
    kSetCaller + ", set_config('transaction_read_only', 'on', true)";
constexpr int kSetCallerParams = 4;
const char* kSessionEndedState = "28000";

std::string field(const pg_result* result, int code) {
    const char* text = PQresultErrorField(result, code);
    return text ? text : "";
}

// An idle connection has nothing to read: data waiting means the server sent its farewell (a
// shutdown or termination) or closed the socket.
bool stillUsable(pg_conn* conn) {
    if (PQstatus(conn) != CONNECTION_OK)
        return false;
    pollfd waiting{PQsocket(conn), POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0)
        return true;
    return PQconsumeInput(conn) == 1 && PQstatus(conn) == CONNECTION_OK && !PQisBusy(conn) &&
           ::poll(&waiting, 1, 0) <= 0;
}

} // namespace

void Database::reset() {
    threadConnection.close();
}

pg_conn* Database::connection() {
    auto& holder = threadConnection;
    if (holder.conn && stillUsable(holder.conn))
        return holder.conn;
    holder.close();
    holder.conn = PQconnectdb(conninfo_.c_str());
    bool ready = PQstatus(holder.conn) == CONNECTION_OK;
    for (const auto& [name, sql] : {std::pair{kSetCallerName, kSetCaller},
                                    std::pair{kSetReadOnlyCallerName, kSetReadOnlyCaller}}) {
        if (ready) {
            pg_result* prepared =
                PQprepare(holder.conn, name, sql.c_str(), kSetCallerParams, nullptr);
            ready = PQresultStatus(prepared) == PGRES_COMMAND_OK;
            PQclear(prepared);
        }
    }
    if (!ready) {
        const std::string message = PQerrorMessage(holder.conn);
        PQfinish(holder.conn);
        holder.conn = nullptr;
        throw PgError("08006", message, "", "");
    }
    return holder.conn;
}

PgResult Database::exec(const std::string& sql, const Params& params) {
    pg_conn* conn = connection();
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& param : params)
        values.push_back(param ? param->c_str() : nullptr);
    pg_result* raw = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                  values.data(), nullptr, nullptr, 0);
    PgResult result(raw);
    const auto status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        if (!raw || PQstatus(conn) != CONNECTION_OK)
            throw PgError("08006", PQerrorMessage(conn), "", "");
        throw PgError(field(raw, PG_DIAG_SQLSTATE), field(raw, PG_DIAG_MESSAGE_PRIMARY),
                      field(raw, PG_DIAG_MESSAGE_DETAIL), field(raw, PG_DIAG_MESSAGE_HINT));
    }
    return result;
}

PgResult Database::execAs(const std::string& role, const std::string& claims,
                          const std::string& sql, const Params& params, bool readOnly) {
    bool statementMayHaveRun = false;
    try {
        return execAsOnce(role, claims, sql, params, readOnly, statementMayHaveRun);
    } catch (const PgError& error) {
        // Lost or without its prepared statements (26000), the connection is replaced.
        const bool replaced = error.connectionLost() || error.sqlstate == "26000";
        if (!replaced || statementMayHaveRun)
            throw;
    }
    reset();
    return execAsOnce(role, claims, sql, params, readOnly, statementMayHaveRun);
}

PgResult Database::execAsOnce(const std::string& role, const std::string& claims,
                              const std::string& sql, const Params& params, bool readOnly,
                              bool& statementMayHaveRun) {
    pg_conn* conn = connection();
    if (PQenterPipelineMode(conn) != 1)
        throw PgError("08006", PQerrorMessage(conn), "", "");
    const CallerKeys& keys = callerKeysOf(claims);
    const char* settingValues[] = {role.c_str(), claims.c_str(), keys.subject.c_str(),
                                   keys.session ? keys.session->c_str() : nullptr};
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& param : params)
        values.push_back(param ? param->c_str() : nullptr);
    auto& holder = threadConnection;
    std::string name;
    const auto known = holder.prepared.find(sql);
    const bool preparing = known == holder.prepared.end() && holder.canPrepare(sql);
    if (known != holder.prepared.end())
        name = known->second;
    else if (preparing)
        name = "velmora_" + std::to_string(holder.prepared.size() + 1);
    const int count = static_cast<int>(values.size());
    // Statements up to the sync run in one implicit transaction: local settings end with it.
    const bool sent =
        PQsendQueryPrepared(conn, readOnly ? kSetReadOnlyCallerName : kSetCallerName,
                            kSetCallerParams, settingValues, nullptr, nullptr, 0) == 1 &&
        (!preparing || PQsendPrepare(conn, name.c_str(), sql.c_str(), count, nullptr) == 1) &&
        (name.empty() ? PQsendQueryParams(conn, sql.c_str(), count, nullptr, values.data(), nullptr,
                                          nullptr, 0)
                      : PQsendQueryPrepared(conn, name.c_str(), count, values.data(), nullptr,
                                            nullptr, 0)) == 1 &&
        PQpipelineSync(conn) == 1;
    const int statementQuery = preparing ? 2 : 1;
    bool prepared = false;
    std::optional<PgResult> statement;
    std::optional<PgError> failure;
    bool sessionEnded = false;
    if (!sent)
        failure.emplace("08006", PQerrorMessage(conn), "", "");
    int query = 0;
    int idleReads = 0;
    while (sent && idleReads < 3) {
        pg_result* raw = PQgetResult(conn);
        if (!raw) {
            ++query;
            ++idleReads;
            if (PQstatus(conn) != CONNECTION_OK)
                break;
            continue;
        }
        idleReads = 0;
        PgResult result(raw);
        const auto status = PQresultStatus(raw);
        if (status == PGRES_PIPELINE_SYNC)
            break;
        // Once the caller is set the statement follows: only a refusal of that first query (or
        // no answer at all) proves the statement never ran.
        if (query == 0 && status == PGRES_TUPLES_OK)
            statementMayHaveRun = true;
        if (preparing && query == 1 && status == PGRES_COMMAND_OK)
            prepared = true;
        if (status == PGRES_FATAL_ERROR && !failure) {
            // libpq's own report of a broken connection carries no SQLSTATE.
            std::string state = field(raw, PG_DIAG_SQLSTATE);
            if (state.empty())
                state = PQstatus(conn) == CONNECTION_OK ? "XX000" : "08006";
            failure.emplace(state, field(raw, PG_DIAG_MESSAGE_PRIMARY),
                            field(raw, PG_DIAG_MESSAGE_DETAIL), field(raw, PG_DIAG_MESSAGE_HINT));
            sessionEnded = query == 0 && state == kSessionEndedState;
        } else if (query == statementQuery &&
                   (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK))
            statement.emplace(result);
    }
    // A statement prepared stays prepared whatever became of its run.
    if (prepared) {
        holder.prepared.emplace(sql, name);
        holder.preparedBytes += sql.size();
    }
    // Prepared statements gone (a DEALLOCATE run by some function): start afresh.
    if (PQexitPipelineMode(conn) != 1 || PQstatus(conn) != CONNECTION_OK ||
        (failure && failure->sqlstate == "26000")) {
        holder.close();
        if (!failure)
            failure.emplace("08006", "the database connection was lost", "", "");
    }
    if (sessionEnded)
        throw SessionEnded();
    if (failure)
        throw *failure;
    if (!statement)
        throw PgError("08006", "the statement returned no result", "", "");
    return *statement;
}

void Database::execScript(const std::string& sql) {
    pg_conn* conn = connection();
    PgResult result(PQexec(conn, sql.c_str()));
    (void)result;
}

Transaction::Transaction(Database& db, const std::string& role, const std::string& claims,
                         bool readOnly)
    : db_(db) {
    const char* begin = readOnly ? "BEGIN READ ONLY" : "BEGIN";
    try {
        db_.exec(begin);
    } catch (const PgError& error) {
        if (!error.connectionLost())
            throw;
        db_.reset(); // nothing ran yet: one more try on a fresh connection
        db_.exec(begin);
    }
    open_ = true;
    const CallerKeys& keys = callerKeysOf(claims);
    try {
        db_.exec(kSetCaller, {role, claims, keys.subject, keys.session});
    } catch (const PgError& error) {
        // A constructor that throws is never destroyed: the transaction ends here.
        rollbackQuietly();
        if (error.sqlstate == kSessionEndedState)
            throw SessionEnded();
        throw;
    }
}

void Transaction::rollbackQuietly() {
    open_ = false;
    try {
        db_.execScript("ROLLBACK");
    } catch (...) {
    }
}

Transaction::~Transaction() {
    if (open_)
        rollbackQuietly();
}

PgResult Transaction::exec(const std::string& sql, const Params& params) {
    return db_.exec(sql, params);
}

void Transaction::commit() {
    db_.exec("COMMIT");
    open_ = false;
}

std::string quoteIdent(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"')
            out += "\"\"";
        else
            out.push_back(c);
    }
    out += '"';
    return out;
}

} // namespace velmora::gateway
