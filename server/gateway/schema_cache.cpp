/*
 * Reads the public schema out of the PostgreSQL catalogue and shares it as a read-only snapshot.
 * Each query returns one JSON document in a single cell, which queryJson parses. load runs them in
 * turn, columns first, because keys, grants and foreign keys attach to tables that step created.
 * current and refreshed hand out the same shared pointer under one mutex, so a request keeps its
 * snapshot alive while a later reload replaces the cached one.
 */
#include "schema_cache.h"

#include "db.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace velmora::gateway {

namespace {

// System columns have attnum below 1, and dropped ones stay in pg_attribute, so both are filtered
// out. json_agg gives null over no rows; the coalesce turns that into an empty list that can be
// parsed.
const char* kColumnsSql = R"SQL(
select coalesce(json_agg(json_build_object(
  'table', c.relname, 'column', a.attname, 'type', format_type(a.atttypid, a.atttypmod),
  'json', t.typname in ('json', 'jsonb'), 'array', t.typcategory = 'A')
  order by c.relname, a.attnum), '[]')
from pg_class c
join pg_namespace n on n.oid = c.relnamespace
join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
join pg_type t on t.oid = a.atttypid
where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'p', 'f'))SQL";

// Partial and expression indexes are left out, since neither makes plain columns unique across the
// whole table. The ordinality keeps the columns in index order.
const char* kKeysSql = R"SQL(
select coalesce(json_agg(json_build_object(
  'table', c.relname, 'primary', i.indisprimary,
  'columns', (select json_agg(a.attname order by k.i) from unnest(i.indkey) with ordinality k(n, i)
              join pg_attribute a on a.attrelid = c.oid and a.attnum = k.n))), '[]')
from pg_index i
join pg_class c on c.oid = i.indrelid
join pg_namespace n on n.oid = c.relnamespace
where n.nspname = 'public' and i.indisunique and i.indpred is null and i.indexprs is null)SQL";

// The request roles' grants on each table, as bits of Privilege.
const char* kPrivilegesSql = R"SQL(
select coalesce(json_agg(json_build_object('table', c.relname, 'role', r.rolname, 'bits',
  has_any_column_privilege(r.oid, c.oid, 'SELECT')::int
  + 2 * has_any_column_privilege(r.oid, c.oid, 'INSERT')::int
  + 4 * has_any_column_privilege(r.oid, c.oid, 'UPDATE')::int
  + 8 * has_table_privilege(r.oid, c.oid, 'DELETE')::int)), '[]')
from pg_class c
join pg_namespace n on n.oid = c.relnamespace
cross join pg_roles r
where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'p', 'f')
  and r.rolname in ('anon', 'authenticated', 'service_role'))SQL";

// Both column lists are ordered by their position in the constraint, so fromColumns[n] refers to
// toColumns[n]. Keys that leave or enter the public schema are skipped.
const char* kForeignKeysSql = R"SQL(
select coalesce(json_agg(json_build_object(
  'name', con.conname, 'from', cl.relname, 'to', fcl.relname,
  'fromColumns', (select json_agg(a.attname order by k.i) from unnest(con.conkey) with ordinality k(n, i)
                  join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.n),
  'toColumns', (select json_agg(a.attname order by k.i) from unnest(con.confkey) with ordinality k(n, i)
                join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.n))), '[]')
from pg_constraint con
join pg_class cl on cl.oid = con.conrelid
join pg_namespace n on n.oid = cl.relnamespace
join pg_class fcl on fcl.oid = con.confrelid
join pg_namespace fn on fn.oid = fcl.relnamespace
where con.contype = 'f' and n.nspname = 'public' and fn.nspname = 'public')SQL";

// PostgreSQL leaves proallargtypes and proargmodes null when a function has only input arguments,
// hence the fallbacks to proargtypes and 'i'. proargtypes counts from 0 while the others count
// from 1, which is why it is read at i - 1.
const char* kFunctionsSql = R"SQL(
select coalesce(json_agg(json_build_object(
  'name', p.proname, 'set', p.proretset, 'void', p.prorettype = 'void'::regtype,
  'defaults', p.pronargdefaults,
  'args', (select coalesce(json_agg(json_build_object(
             'name', coalesce(p.proargnames[i], ''),
             'type', format_type(coalesce(p.proallargtypes[i], p.proargtypes[i - 1]), null),
             'json', t.typname in ('json', 'jsonb'), 'array', t.typcategory = 'A',
             'mode', coalesce(p.proargmodes[i], 'i')) order by i), '[]')
           from generate_series(1, coalesce(array_length(p.proallargtypes, 1), p.pronargs)) i
           join pg_type t on t.oid = coalesce(p.proallargtypes[i], p.proargtypes[i - 1])))), '[]')
from pg_proc p
join pg_namespace n on n.oid = p.pronamespace
where n.nspname = 'public' and p.prokind = 'f')SQL";

const char* kEdgeSql = R"SQL(
select coalesce(json_agg(p.proname), '[]')
from pg_proc p join pg_namespace n on n.oid = p.pronamespace
where n.nspname = 'edge' and p.pronargs = 2)SQL";

nlohmann::json queryJson(Database& db, const char* sql) {
    return nlohmann::json::parse(db.exec(sql).value(0, 0));
}

} // namespace

// The pointer leads into this table's own vector, so it is good only while the snapshot holding
// the table is kept. An unknown name gives null.
const Column* Table::column(const std::string& columnName) const {
    for (const auto& entry : columns) {
        if (entry.name == columnName)
            return &entry;
    }
    return nullptr;
}

// A role without an entry may do nothing. With bits 5 (1 + 4), Select and Update pass, while
// Insert fails because 5 & 2 is 0. The numbers must stay equal to the weights in kPrivilegesSql.
bool Table::allows(const std::string& role, Privilege privilege) const {
    const auto found = privileges.find(role);
    return found != privileges.end() && (found->second & static_cast<unsigned>(privilege)) != 0;
}

SchemaCache::SchemaCache(Database& db)
    : db_(db) {}

// The first load runs under the lock, so callers arriving meanwhile wait for it instead of
// querying too. If it throws, snapshot_ stays empty and the next call tries again.
std::shared_ptr<const SchemaSnapshot> SchemaCache::current() {
    std::lock_guard lock(mutex_);
    if (!snapshot_) {
        snapshot_ = load();
        loadedAt_ = std::chrono::steady_clock::now();
    }
    return snapshot_;
}

std::shared_ptr<const SchemaSnapshot> SchemaCache::refreshed() {
    std::lock_guard lock(mutex_);
    // Read after taking the lock, so a thread that waited behind another's reload compares with
    // the time that reload set and can reuse its result.
    const auto now = std::chrono::steady_clock::now();
    // A snapshot 0.4 seconds old is returned as it is; one 1.2 seconds old is replaced. If load
    // throws, the old snapshot and its time are kept.
    if (!snapshot_ || now - loadedAt_ > std::chrono::seconds(1)) {
        snapshot_ = load();
        loadedAt_ = now;
    }
    return snapshot_;
}

// Takes no lock itself: both callers already hold mutex_, which is not recursive.
std::shared_ptr<const SchemaSnapshot> SchemaCache::load() {
    auto snapshot = std::make_shared<SchemaSnapshot>();
    for (const auto& row : queryJson(db_, kColumnsSql)) {
        // The first column of a table creates its entry and later ones append to it, in attnum
        // order, so columns keep their declared order.
        auto& table = snapshot->tables[row["table"].get<std::string>()];
        table.name = row["table"].get<std::string>();
        table.columns.push_back({row["column"].get<std::string>(), row["type"].get<std::string>(),
                                 row["json"].get<bool>(), row["array"].get<bool>()});
    }
    for (const auto& row : queryJson(db_, kKeysSql)) {
        // Looked up with find, not operator[], so that a key row cannot create a table without
        // columns.
        const auto found = snapshot->tables.find(row["table"].get<std::string>());
        if (found == snapshot->tables.end() || !row["columns"].is_array())
            continue;
        const auto columns = row["columns"].get<std::vector<std::string>>();
        if (row["primary"].get<bool>())
            found->second.primaryKey = columns;
        found->second.uniqueKeys.push_back(columns);
    }
    for (const auto& row : queryJson(db_, kPrivilegesSql)) {
        const auto found = snapshot->tables.find(row["table"].get<std::string>());
        if (found != snapshot->tables.end())
            found->second.privileges[row["role"].get<std::string>()] = row["bits"].get<unsigned>();
    }
    for (const auto& row : queryJson(db_, kForeignKeysSql)) {
        ForeignKey key{row["name"].get<std::string>(),
                       row["from"].get<std::string>(),
                       row["fromColumns"].get<std::vector<std::string>>(),
                       row["to"].get<std::string>(),
                       row["toColumns"].get<std::vector<std::string>>(),
                       false};
        const auto from = snapshot->tables.find(key.fromTable);
        if (from != snapshot->tables.end()) {
            // Sorted copies are compared, so column order does not matter: a foreign key on (b, a)
            // matches a unique key on (a, b). key.fromColumns itself must stay unsorted to keep
            // its pairing with toColumns. This relies on uniqueKeys having been filled above.
            auto sorted = key.fromColumns;
            std::sort(sorted.begin(), sorted.end());
            for (auto unique : from->second.uniqueKeys) {
                std::sort(unique.begin(), unique.end());
                key.fromUnique = key.fromUnique || unique == sorted;
            }
        }
        snapshot->foreignKeys.push_back(std::move(key));
    }
    for (const auto& row : queryJson(db_, kFunctionsSql)) {
        Function function;
        function.name = row["name"].get<std::string>();
        function.returnsSet = row["set"].get<bool>();
        function.returnsVoid = row["void"].get<bool>();
        for (const auto& arg : row["args"]) {
            const std::string mode = arg["mode"].get<std::string>();
            // Input, in-out and variadic arguments are kept; output and table-result arguments are
            // not something a caller passes.
            if (mode == "i" || mode == "b" || mode == "v")
                function.args.push_back({arg["name"].get<std::string>(),
                                         arg["type"].get<std::string>(), arg["json"].get<bool>(),
                                         arg["array"].get<bool>(), false});
        }
        // PostgreSQL allows defaults only on the trailing inputs, so they are marked from the end.
        // With 3 arguments and 2 defaults, indexes 2 and 1 are marked and 0 stays required. The
        // size check keeps the unsigned index from wrapping.
        const int defaults = row["defaults"].get<int>();
        for (int i = 0; i < defaults && i < static_cast<int>(function.args.size()); ++i)
            function.args[function.args.size() - 1 - static_cast<size_t>(i)].hasDefault = true;
        // Overloads share a name, so each name maps to a list.
        snapshot->functions[function.name].push_back(std::move(function));
    }
    for (const auto& name : queryJson(db_, kEdgeSql))
        snapshot->edgeFunctions.insert(name.get<std::string>());
    return snapshot;
}

} // namespace velmora::gateway
