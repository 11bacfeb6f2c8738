/*
 * Answers table and function requests over HTTP by turning each into a single SQL statement run
 * under the caller's role and claims. A request is routed by path and method, its table or
 * function is looked up in a schema snapshot, and names are checked against that snapshot before
 * they are quoted into SQL, while values travel as bind parameters. PostgreSQL builds the JSON
 * itself, so most answers come back as a row count and a finished body. The snapshot pointer may
 * be swapped for a newer one during lookup, and tables, columns and functions found in it live
 * only as long as it is held.
 */
#include "rest_handler.h"

#include "api_error.h"
#include "gateway_context.h"
#include "http_message.h"
#include "json_body.h"
#include "read_builder.h"
#include "schema_cache.h"
#include "value_binding.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace velmora::gateway {

namespace {

// The caller's `schema` is replaced when the name is unknown, so a table created since the last
// reading is found on the second try. The returned reference points into the snapshot `schema`
// then holds: the caller must keep that pointer, and must drop references taken from the earlier
// snapshot.
const Table& findTable(GatewayContext& context, std::shared_ptr<const SchemaSnapshot>& schema,
                       const std::string& name) {
    auto found = schema->tables.find(name);
    if (found == schema->tables.end()) {
        schema = context.schema.refreshed();
        found = schema->tables.find(name);
    }
    if (found == schema->tables.end())
        throw restError(404, "PGRST205",
                        "Could not find the table 'public." + name + "' in the schema cache");
    return found->second;
}

// The first table of the request that the role may not use as asked: the table itself for
// `privilege`, every embedded table for reading. Embeds naming no table are left to the builder.
const std::string* refusedTable(const SchemaSnapshot& schema, const Table& table,
                                Privilege privilege, const std::vector<SelectItem>& select,
                                const std::string& role) {
    // Only the outermost table is tested for `privilege`; the recursion below asks for Select at
    // each deeper level. The pointer returned is to a name inside the snapshot, so it is good only
    // while that snapshot is held.
    if (!table.allows(role, privilege))
        return &table.name;
    for (const auto& item : select) {
        if (item.kind != SelectItem::Kind::Embed)
            continue;
        const auto embedded = schema.tables.find(item.name);
        if (embedded == schema.tables.end())
            continue;
        // Goes depth first in select order. For orders with embedded items that embed products,
        // the names tested are orders, items, products, and the first one refused ends the walk.
        if (const auto* refused =
                refusedTable(schema, embedded->second, Privilege::Select, item.children, role))
            return refused;
    }
    return nullptr;
}

// The table of the request, when the caller's role holds the grants the request needs. Refused
// as the database would refuse it, but before any SQL is built: a role without a grant costs the
// database nothing, however wide its select. A refusal looks at the catalogue once more first
// (a grant made since it was last read).
const Table& requireTable(GatewayContext& context, std::shared_ptr<const SchemaSnapshot>& schema,
                          const std::string& name, const Caller& caller, Privilege privilege,
                          const ParsedQuery& query) {
    const Table* table = &findTable(context, schema, name);
    if (!refusedTable(*schema, *table, privilege, query.select, caller.role))
        return *table;
    // This swap may free the snapshot that `table` points into, so the table is looked up again
    // before it is used. The second lookup can also end in 404, when the table has gone meanwhile.
    schema = context.schema.refreshed();
    table = &findTable(context, schema, name);
    // An anonymous caller gets 401, since signing in may help, and a known one gets 403. The
    // message names the table that was refused, which may be an embedded one and not the one in
    // the path.
    if (const auto* refused = refusedTable(*schema, *table, privilege, query.select, caller.role))
        throw restError(caller.anonymous() ? 401 : 403, "42501",
                        "permission denied for table " + *refused);
    return *table;
}

// GET and HEAD never write: their statements run in read-only transactions.
bool isReadMethod(const HttpRequest& request) {
    return request.method == "GET" || request.method == "HEAD";
}

// Gives the parsed value or throws, so callers never see a fault. An empty body is an error here;
// rpc, where a call without arguments is valid, tests for that before calling.
nlohmann::json parseBody(const std::string& body) {
    if (body.empty())
        throw restError(400, "PGRST102", "Empty or invalid json");
    auto read = readJsonBody(body, BodyNumbers::AsSent);
    // Each fault but NotJson leaves the switch by return or throw; NotJson falls out to the
    // general error below.
    switch (read.fault) {
    case BodyFault::None:
        return std::move(read.value);
    case BodyFault::NulCharacter:
        throw restNulCharacterError();
    case BodyFault::NumberOutOfRange:
        throw restError(400, "22003", "value overflows numeric format");
    case BodyFault::NotJson:
        break;
    }
    throw restError(400, "PGRST102", "Empty or invalid json");
}

// The select list that sendRows reads by position: column 0 is the count, column 1 the body as
// text. The statement must give its FROM item the alias _r. json_agg over no rows is NULL, hence
// the coalesce to an empty array; the single form stays NULL then, but sendRows refuses a count of
// 0 before reading it. `single` must come from the same request that sendRows is given, or the
// check and the body's shape disagree.
std::string projection(bool single) {
    return single ? "SELECT count(*), (json_agg(_r) -> 0)::text"
                  : "SELECT count(*), coalesce(json_agg(_r), '[]')::text";
}

// Sends rows produced by "SELECT count, body[, total]"; enforces the single-object Accept.
void sendRows(const HttpRequest& request, HttpResponse& response, const PgResult& result,
              int status, long long offset, bool withTotal) {
    // count(*) is there even when no row matched, so row 0 can be read without a test.
    const long long count = std::stoll(result.value(0, 0));
    const bool single = wantsSingleObject(request);
    if (single && count != 1)
        throw restError(406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                        "The result contains " + std::to_string(count) + " rows");
    // Column 2 exists only when the statement was built with a total, so `withTotal` is tested
    // before the column is touched.
    const std::string total = withTotal && !result.isNull(0, 2) ? result.value(0, 2) : "*";
    response.setHeader("Content-Range", count > 0
                                            ? std::to_string(offset) + "-" +
                                                  std::to_string(offset + count - 1) + "/" + total
                                            : "*/" + total);
    response.json(status, result.isNull(0, 1) ? "null" : result.value(0, 1));
    if (single)
        response.setHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
}

// Runs a statement producing "count, body" and sends its rows. A single-object request is checked
// before the commit, so that a write answered with PGRST116 leaves nothing behind.
void runAndSendRows(GatewayContext& context, const HttpRequest& request, HttpResponse& response,
                    const Caller& caller, const std::string& sql, const Params& params,
                    int status) {
    const bool readOnly = isReadMethod(request);
    // Without the single-object check nothing can be refused after the statement has run, so one
    // execAs call is enough.
    if (!wantsSingleObject(request)) {
        sendRows(request, response,
                 context.db.execAs(caller.role, caller.claims, sql, params, readOnly), status, 0,
                 false);
        return;
    }
    Transaction transaction(context.db, caller.role, caller.claims, readOnly);
    // sendRows throws on a count other than 1, which skips the commit below. Moving the commit up
    // would keep the writes of a request answered with 406.
    sendRows(request, response, transaction.exec(sql, params), status, 0, false);
    transaction.commit();
}

// The bounds a Range header asks for; an unset member means the header sets no such bound.
struct RangeHeader {
    std::optional<long long> offset;
    std::optional<long long> limit;
};

// Reads "0-9", with or without "items=" before it, as offset 0 and limit 10. "5-" gives offset 5
// and no limit, and so does a last index below the first, as in "5-2". Text that does not fit is
// treated as no header at all and is no error.
RangeHeader parseRange(const std::string& text) {
    RangeHeader range;
    std::string value = text;
    if (value.rfind("items=", 0) == 0)
        value = value.substr(6);
    const size_t dash = value.find('-');
    // A dash in first place, as in "-5", names no start, so the header is ignored.
    if (value.empty() || dash == std::string::npos || dash == 0)
        return range;
    try {
        const long long first = std::stoll(value.substr(0, dash));
        range.offset = first;
        if (dash + 1 < value.size()) {
            const long long last = std::stoll(value.substr(dash + 1));
            if (last >= first)
                range.limit = last - first + 1;
        }
    } catch (const std::exception&) {
        // Returns a fresh value and not `range`, whose offset may be set already: "3-x" fails on
        // its second number and must not leave half a range behind.
        return {};
    }
    return range;
}

} // namespace

// Only a reference is kept, so the context must outlive the handler.
RestHandler::RestHandler(GatewayContext& context)
    : context_(context) {}

void RestHandler::handle(const HttpRequest& request, HttpResponse& response, const Caller& caller,
                         const std::string& subPath) {
    // Every answer here is one caller's rows under the row rules (a voter's ballot among them):
    // no browser or cache between keeps it.
    response.setHeader("Cache-Control", "no-store");
    try {
        // Function calls are taken out first because the next branch refuses any path with a slash
        // in it. A further slash after "rpc/" becomes part of the function name, which is then
        // looked up as it stands.
        if (subPath.rfind("rpc/", 0) == 0) {
            if (request.method != "POST" && request.method != "GET" && request.method != "HEAD")
                throw restError(405, "PGRST101", "Only GET and POST are allowed for functions");
            rpc(request, response, caller, subPath.substr(4));
        } else if (subPath.empty() || subPath.find('/') != std::string::npos) {
            throw restError(404, "PGRST125", "Invalid path specified in request URL");
        } else if (request.method == "GET" || request.method == "HEAD") {
            read(request, response, caller, subPath);
        } else if (request.method == "POST") {
            insert(request, response, caller, subPath);
        } else if (request.method == "PATCH") {
            updateOrDelete(request, response, caller, subPath, false);
        } else if (request.method == "DELETE") {
            updateOrDelete(request, response, caller, subPath, true);
        } else {
            throw restError(405, "PGRST117", "Unsupported HTTP method: " + request.method);
        }
    } catch (const PgError& error) {
        sendError(response, restErrorFrom(error, caller.anonymous()));
    } catch (const ApiError& error) {
        sendError(response, error);
    }
}

void RestHandler::read(const HttpRequest& request, HttpResponse& response, const Caller& caller,
                       const std::string& tableName) {
    // Held until the end of the method: `table` and the builder refer into this snapshot.
    // requireTable may replace it, so the builder is made only afterwards.
    auto schema = context_.schema.current();
    const ParsedQuery query = parseQuery(request.query);
    const Table& table =
        requireTable(context_, schema, tableName, caller, Privilege::Select, query);
    const RangeHeader range = parseRange(request.header("Range"));
    const bool withTotal = prefers(request, "count=exact");

    SqlParams params;
    ReadBuilder builder(*schema, query, params);
    const std::string source = "public." + quoteIdent(table.name);
    // The total has to be added straight after the projection to land in column 2, where sendRows
    // looks for it. Being part of the same statement, it counts the same state of the table that
    // the rows come from, and its filters bind into the same `params`.
    std::string sql = projection(wantsSingleObject(request));
    if (withTotal)
        sql += ", (" + builder.count(table, source) + ")";
    sql += " FROM (" + builder.rows(table, source, true, true, range.offset, range.limit) + ") _r";
    // Comes after the SQL is built, because levels are marked as used while building, and before
    // the run, so that a refused query never reaches the database.
    builder.checkAllLevelsUsed();

    const PgResult result =
        context_.db.execAs(caller.role, caller.claims, sql, params.values, true);
    // The empty path is the key of the root level. This value only labels Content-Range: the Range
    // header's start if there is one, else the offset in the query, else 0.
    const auto rootOptions = query.levels.find({});
    long long offset = range.offset.value_or(0);
    if (!range.offset && rootOptions != query.levels.end() && rootOptions->second.offset)
        offset = *rootOptions->second.offset;
    sendRows(request, response, result, 200, offset, withTotal);
}

void RestHandler::insert(const HttpRequest& request, HttpResponse& response, const Caller& caller,
                         const std::string& tableName) {
    auto schema = context_.schema.current();
    const ParsedQuery query = parseQuery(request.query);
    const Table& table =
        requireTable(context_, schema, tableName, caller, Privilege::Insert, query);
    // Parsed after the table and grants are checked, so a caller without the grant gets that
    // refusal whatever the body holds.
    const nlohmann::json body = parseBody(request.body);

    // A lone object is handled as an array of one, so the SQL below has a single form.
    std::vector<nlohmann::json> rows;
    if (body.is_object()) {
        rows.push_back(body);
    } else if (body.is_array()) {
        for (const auto& row : body) {
            if (!row.is_object())
                throw restError(400, "PGRST102", "All object keys must match");
            rows.push_back(row);
        }
    } else {
        throw restError(400, "PGRST102", "Empty or invalid json");
    }

    // An explicit column list wins, and body keys outside it are ignored. Without one the columns
    // are the union of the keys of all rows, `seen` keeping each once, since a name may stand only
    // once in the INSERT list.
    std::vector<std::string> columns = query.columns;
    if (!query.hasColumns) {
        std::set<std::string> seen;
        for (const auto& row : rows) {
            for (const auto& item : row.items()) {
                if (seen.insert(item.key()).second)
                    columns.push_back(item.key());
            }
        }
    }
    // Must run before the SQL is built: the loop over rows dereferences table.column(...) without
    // a test.
    for (const auto& name : columns) {
        if (!table.column(name))
            throw restError(400, "PGRST204",
                            "Could not find the '" + name + "' column of '" + table.name +
                                "' in the schema cache");
    }

    const bool representation = prefers(request, "return=representation");
    const bool merge = prefers(request, "resolution=merge-duplicates");
    const bool ignore = prefers(request, "resolution=ignore-duplicates");
    SqlParams params;
    std::string sql = "INSERT INTO public." + quoteIdent(table.name) + " AS _i ";
    // Reached for a body such as {} that names no column. DEFAULT VALUES writes exactly one row,
    // so several such rows cannot be put in one statement and are refused.
    if (columns.empty()) {
        if (rows.size() > 1)
            throw restError(400, "PGRST102", "All object keys must match");
        sql += "DEFAULT VALUES";
    } else {
        sql += "(";
        for (size_t i = 0; i < columns.size(); ++i)
            sql += (i ? ", " : "") + quoteIdent(columns[i]);
        sql += ") VALUES ";
        for (size_t r = 0; r < rows.size(); ++r) {
            sql += r ? ", (" : "(";
            for (size_t i = 0; i < columns.size(); ++i) {
                const Column& column = *table.column(columns[i]);
                const auto found = rows[r].find(columns[i]);
                sql += i ? ", " : "";
                // Rows may have different keys: {"a":1} and {"b":2} give (a, b) VALUES (p1,
                // DEFAULT), (DEFAULT, p2), with p1 and p2 for the placeholders. A key sent with
                // null is present, so it is bound and does not take the column's default.
                sql += found == rows[r].end()
                           ? "DEFAULT"
                           : bindValue(params, column.type, column.isJson, column.isArray, *found);
            }
            sql += ")";
        }
    }
    if (merge || ignore) {
        // The conflict target is the on_conflict list, or the primary key when none is given.
        // Names from the request are checked here because they come from outside the snapshot.
        std::vector<std::string> target =
            query.onConflict.empty() ? table.primaryKey : query.onConflict;
        if (target.empty())
            throw restError(400, "PGRST102", "Upsert needs on_conflict or a primary key");
        sql += " ON CONFLICT (";
        for (size_t i = 0; i < target.size(); ++i) {
            if (!table.column(target[i]))
                throw restError(400, "42703", columnNotFound(table, target[i]));
            sql += (i ? ", " : "") + quoteIdent(target[i]);
        }
        sql += ")";
        // Ignoring wins when both preferences are sent. DO NOTHING also serves an insert without
        // columns, as DO UPDATE SET needs at least one assignment.
        if (ignore || columns.empty()) {
            sql += " DO NOTHING";
        } else {
            sql += " DO UPDATE SET ";
            for (size_t i = 0; i < columns.size(); ++i)
                sql += (i ? ", " : "") + quoteIdent(columns[i]) + " = EXCLUDED." +
                       quoteIdent(columns[i]);
        }
    }

    // An empty array writes nothing. The SQL built so far has no row in it and must not be run,
    // but the checks on columns and conflict target have already been made.
    if (rows.empty()) {
        if (representation)
            response.json(201, "[]");
        else
            response.status = 201;
        return;
    }
    if (!representation) {
        context_.db.execAs(caller.role, caller.claims, sql, params.values);
        response.status = 201;
        return;
    }
    // The written rows are read from _w and not from the table, because the parts of one statement
    // share a snapshot and the outer SELECT would not see them there. RETURNING gives no row for a
    // duplicate skipped by DO NOTHING, so a single-object request that meets one counts 0 and gets
    // 406.
    ReadBuilder builder(*schema, query, params);
    const std::string statement = "WITH _w AS (" + sql + " RETURNING _i.*) " +
                                  projection(wantsSingleObject(request)) + " FROM (" +
                                  builder.rows(table, "_w", false, false) + ") _r";
    builder.checkAllLevelsUsed();
    runAndSendRows(context_, request, response, caller, statement, params.values, 201);
}

void RestHandler::updateOrDelete(const HttpRequest& request, HttpResponse& response,
                                 const Caller& caller, const std::string& tableName,
                                 bool isDelete) {
    auto schema = context_.schema.current();
    const ParsedQuery query = parseQuery(request.query);
    const Table& table = requireTable(context_, schema, tableName, caller,
                                      isDelete ? Privilege::Delete : Privilege::Update, query);
    const bool representation = prefers(request, "return=representation");

    SqlParams params;
    // Shares `params` with the assignments and with the second builder below, so that all
    // placeholders belong to the one list sent with the statement.
    ReadBuilder filters(*schema, query, params);
    // Keeps a request that names no filter from changing or deleting the whole table. It stands
    // before the body is read and before any SQL is run.
    if (!filters.hasRootFilters())
        throw restError(400, "21000",
                        std::string(isDelete ? "DELETE" : "UPDATE") + " requires a WHERE clause");
    std::string sql;
    if (isDelete) {
        // The alias given to rootFilters has to match the AS _u of the statement, as it does in
        // the UPDATE below.
        sql = "DELETE FROM public." + quoteIdent(table.name) + " AS _u WHERE " +
              filters.rootFilters(table, "_u");
    } else {
        const nlohmann::json body = parseBody(request.body);
        if (!body.is_object())
            throw restError(400, "PGRST102", "Empty or invalid json");
        std::vector<std::string> columns = query.columns;
        if (!query.hasColumns) {
            for (const auto& item : body.items())
                columns.push_back(item.key());
        }
        std::string assignments;
        for (const auto& name : columns) {
            const Column* column = table.column(name);
            if (!column)
                throw restError(400, "PGRST204",
                                "Could not find the '" + name + "' column of '" + table.name +
                                    "' in the schema cache");
            // A listed column that the body lacks keeps its value, unlike in insert, where it
            // takes the default. The name has been checked by then, so an unknown column is an
            // error even when it is absent from the body.
            const auto found = body.find(name);
            if (found == body.end())
                continue;
            assignments += (assignments.empty() ? "" : ", ") + quoteIdent(name) + " = " +
                           bindValue(params, column->type, column->isJson, column->isArray, *found);
        }
        // An UPDATE with an empty SET is not valid SQL, so a body without usable keys is answered
        // here as a change of no rows, and nothing is run.
        if (assignments.empty()) {
            response.json(representation ? 200 : 204, representation ? "[]" : "");
            return;
        }
        sql = "UPDATE public." + quoteIdent(table.name) + " AS _u SET " + assignments + " WHERE " +
              filters.rootFilters(table, "_u");
    }

    if (!representation) {
        filters.checkAllLevelsUsed();
        context_.db.execAs(caller.role, caller.claims, sql, params.values);
        response.status = 204;
        return;
    }
    // Filters are off for the returned rows because _w holds just those the statement touched.
    // Applying them again would lose rows: a PATCH that filters on status open and sets it to
    // closed would give back nothing.
    ReadBuilder builder(*schema, query, params);
    const std::string statement = "WITH _w AS (" + sql + " RETURNING _u.*) " +
                                  projection(wantsSingleObject(request)) + " FROM (" +
                                  builder.rows(table, "_w", false, false) + ") _r";
    builder.checkAllLevelsUsed();
    runAndSendRows(context_, request, response, caller, statement, params.values, 200);
}

void RestHandler::rpc(const HttpRequest& request, HttpResponse& response, const Caller& caller,
                      const std::string& name) {
    // Starts as an empty object, so a POST without a body is a call without arguments. A POST body
    // may also be an array or a plain value, which only a function taking the whole body can
    // accept.
    nlohmann::json arguments = nlohmann::json::object();
    if (request.method == "POST") {
        if (!request.body.empty())
            arguments = parseBody(request.body);
    } else {
        static const std::set<std::string> kReserved = {"select", "order", "limit", "offset",
                                                        "apikey"};
        for (const auto& [key, value] : request.query) {
            // A key given twice keeps its last value.
            if (!kReserved.count(key))
                arguments[key] = value;
        }
    }

    auto schema = context_.schema.current();
    auto overloads = schema->functions.find(name);
    // Refreshes only when no function has this name. The lookup is repeated on the new snapshot,
    // since the old iterator belongs to the one just replaced.
    if (overloads == schema->functions.end()) {
        schema = context_.schema.refreshed();
        overloads = schema->functions.find(name);
    }
    const Function* chosen = nullptr;
    bool wholeBody = false;
    if (overloads != schema->functions.end()) {
        const bool singleObject = prefers(request, "params=single-object");
        // The first overload that fits is taken, so their order in the snapshot decides between
        // several. `chosen` points into the snapshot, which `schema` keeps alive to the end of the
        // call.
        for (const auto& candidate : overloads->second) {
            // A sole JSON argument takes the entire body when it has no name, or when the caller
            // prefers a single object. This is tested before matching by name and works for a body
            // of any JSON type.
            if (candidate.args.size() == 1 && candidate.args[0].isJson &&
                (candidate.args[0].name.empty() || singleObject)) {
                chosen = &candidate;
                wholeBody = true;
                break;
            }
            if (!arguments.is_object() || singleObject)
                continue;
            // Fits when each key sent is an argument and each argument without a default was sent.
            // For a function of a and b, where b has a default, {"a":1} fits, while {"b":2} lacks
            // a and {"a":1,"c":3} has a key too many.
            bool matches = true;
            for (const auto& item : arguments.items()) {
                matches = matches && std::any_of(candidate.args.begin(), candidate.args.end(),
                                                 [&](const FunctionArg& arg) {
                                                     return arg.name == item.key();
                                                 });
            }
            for (const auto& arg : candidate.args)
                matches = matches && (arg.hasDefault || arguments.contains(arg.name));
            if (matches) {
                chosen = &candidate;
                break;
            }
        }
    }
    if (!chosen) {
        std::string names;
        if (arguments.is_object()) {
            for (const auto& item : arguments.items())
                names += (names.empty() ? "" : ", ") + item.key();
        }
        throw restError(404, "PGRST202",
                        "Could not find the function public." + name + "(" + names +
                            ") in the schema cache",
                        "Searched for the function public." + name +
                            (names.empty() ? " without parameters" : " with parameters " + names) +
                            " or with a single unnamed json/jsonb parameter, but no matches were "
                            "found in the schema cache.");
    }

    SqlParams params;
    std::string call = "public." + quoteIdent(chosen->name) + "(";
    if (wholeBody) {
        // The argument is passed by position, as it may have no name to use.
        call += bindValue(params, chosen->args[0].type, true, false, arguments);
    } else {
        bool first = true;
        // `arguments` is an object here, since matching by name requires it. An argument not sent
        // has a default, and the := notation lets it be left out wherever it stands in the list.
        for (const auto& arg : chosen->args) {
            const auto found = arguments.find(arg.name);
            if (found == arguments.end())
                continue;
            call += (first ? "" : ", ") + quoteIdent(arg.name) +
                    " := " + bindValue(params, arg.type, arg.isJson, arg.isArray, *found);
            first = false;
        }
    }
    call += ")";

    // A function called by GET or HEAD runs in a read-only transaction, so one that writes to a
    // table fails there and has to be called by POST.
    const bool readOnly = isReadMethod(request);
    if (chosen->returnsVoid) {
        context_.db.execAs(caller.role, caller.claims, "SELECT " + call, params.values, readOnly);
        response.status = 204;
        return;
    }
    // The call stands in FROM under the alias _r that projection expects. For a function returning
    // rows _r is the whole row; for one returning plain values the column takes the alias, so the
    // array holds bare values.
    if (chosen->returnsSet) {
        runAndSendRows(context_, request, response, caller,
                       projection(wantsSingleObject(request)) + " FROM " + call + " _r",
                       params.values, 200);
        return;
    }
    // A single result is sent as it is, without a count, a Content-Range or the single-object
    // check. to_json of SQL NULL is NULL again, so the JSON null is written here.
    const PgResult result = context_.db.execAs(
        caller.role, caller.claims, "SELECT to_json(" + call + ")::text", params.values, readOnly);
    response.json(200, result.isNull(0, 0) ? "null" : result.value(0, 0));
}

} // namespace velmora::gateway
