#include "db.h"

#include <libpq-fe.h>

namespace velmora::gateway {

PgError::PgError(std::string state, std::string message, std::string detailText,
                 std::string hintText)
    : std::runtime_error(std::move(message))
    , sqlstate(std::move(state))
    , detail(std::move(detailText))
    , hint(std::move(hintText)) {}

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

struct ThreadConnection {
    pg_conn* conn = nullptr;
    ~ThreadConnection() {
        if (conn)
            PQfinish(conn);
    }
};

thread_local ThreadConnection threadConnection;

std::string field(const pg_result* result, int code) {
    const char* text = PQresultErrorField(result, code);
    return text ? text : "";
}

} // namespace

pg_conn* Database::connection() {
    auto& holder = threadConnection;
    if (holder.conn && PQstatus(holder.conn) == CONNECTION_OK)
        return holder.conn;
    if (holder.conn)
        PQfinish(holder.conn);
    holder.conn = PQconnectdb(conninfo_.c_str());
    if (PQstatus(holder.conn) != CONNECTION_OK) {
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

void Database::execScript(const std::string& sql) {
    pg_conn* conn = connection();
    PgResult result(PQexec(conn, sql.c_str()));
    (void)result;
}

Transaction::Transaction(Database& db, const std::string& role, const std::string& claims)
    : db_(db) {
    db_.exec("BEGIN");
    open_ = true;
    db_.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true)",
             {role, claims});
}

Transaction::~Transaction() {
    if (open_) {
        try {
            db_.execScript("ROLLBACK");
        } catch (...) {
        }
    }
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
