/*
 * Builds the SELECT and count statements for a parsed REST query against a schema snapshot. rows
 * starts the recursive level, which writes one SELECT per table and joins every embed as a lateral
 * subquery yielding a JSON value named v. Filter values go into the shared SqlParams and appear in
 * the text as $n, while column names are looked up in the schema and quoted. Levels visited on the
 * way are recorded in usedLevels_, so checkAllLevelsUsed gives a meaningful answer only after rows
 * has run.
 */
#include "read_builder.h"

#include "api_error.h"
#include "schema_cache.h"

#include <functional>
#include <set>

namespace velmora::gateway {

namespace {

// Types a select item may be cast to; anything else is refused.
const std::set<std::string> kCasts = {"text",        "integer",   "int",     "int4", "int8",
                                      "bigint",      "smallint",  "numeric", "real", "float4",
                                      "float8",      "boolean",   "bool",    "date", "time",
                                      "timestamptz", "timestamp", "uuid",    "json", "jsonb"};

// One way to get from a table to the embedded one along a foreign key. key points into the schema
// snapshot.
struct Relationship {
    const ForeignKey* key;
    bool childHoldsKey; // one-to-many or one-to-one: the embedded table references the parent
    bool toMany;
};

std::string describe(const Relationship& relation) {
    return relation.childHoldsKey ? (relation.toMany ? "one-to-many" : "one-to-one")
                                  : "many-to-one";
}

} // namespace

// Placeholders count from 1, so the size after the push is the number of the new value. SQL text
// and values belong together: text built with one SqlParams must run with its values.
std::string SqlParams::add(std::optional<std::string> value) {
    values.push_back(std::move(value));
    return "$" + std::to_string(values.size());
}

std::string columnNotFound(const Table& table, const std::string& column) {
    return "column " + table.name + "." + column + " does not exist";
}

// Quoting every element makes commas, braces and the word NULL plain text. The items a"b and c
// give {"a\"b","c"}, and no items give {}.
std::string arrayLiteral(const std::vector<std::string>& items) {
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        out += '"';
        for (const char c : items[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

ReadBuilder::ReadBuilder(const SchemaSnapshot& schema, const ParsedQuery& query, SqlParams& params)
    : schema_(schema)
    , query_(query)
    , params_(params) {}

// A fresh number per call keeps nested subqueries from hiding an outer alias that they must refer
// to.
std::string ReadBuilder::nextAlias() {
    return "t" + std::to_string(aliasCounter_++);
}

// Column names from the request pass through here before they reach the SQL. 42703 is PostgreSQL's
// own code for an undefined column.
const Column& ReadBuilder::requireColumn(const Table& table, const std::string& name) const {
    const Column* column = table.column(name);
    if (!column)
        throw restError(400, "42703", columnNotFound(table, name));
    return *column;
}

bool ReadBuilder::hasRootFilters() const {
    const auto found = query_.levels.find({});
    return found != query_.levels.end() && !found->second.filters.items.empty();
}

// Returns "true" without filters, so the result can stand in a WHERE clause as it is.
std::string ReadBuilder::rootFilters(const Table& table, const std::string& alias) {
    usedLevels_.insert({});
    const auto found = query_.levels.find({});
    if (found == query_.levels.end() || found->second.filters.items.empty())
        return "true";
    return logicSql(table, alias, found->second.filters);
}

// Finds filters, order or paging given for an embed that the select does not contain, such as
// "orders.limit" without orders. Only level records embed paths; count records just the root when
// it takes its EXISTS route, so it cannot stand in for rows here.
void ReadBuilder::checkAllLevelsUsed() const {
    for (const auto& [path, options] : query_.levels) {
        if (!path.empty() && !usedLevels_.count(path)) {
            std::string name;
            for (const auto& part : path)
                name += (name.empty() ? "" : ".") + part;
            throw restError(
                400, "PGRST108", "'" + name + "' is not an embedded resource in this request",
                nullptr, "Verify that '" + name + "' is included in the 'select' query parameter.");
        }
    }
}

// source goes into the FROM clause as written and must offer the columns of table. The extra
// offset and limit take effect only with withPaging.
std::string ReadBuilder::rows(const Table& table, const std::string& source, bool withFilters,
                              bool withPaging, std::optional<long long> extraOffset,
                              std::optional<long long> extraLimit) {
    usedLevels_.insert({});
    return level(table, source, nextAlias(), query_.select, {}, {}, withFilters, withPaging,
                 extraOffset, extraLimit);
}

// With alias t0 and an integer column age, "not.gte.18" as the first value becomes NOT (t0.age >=
// $1::integer), identifier quoting aside. The cast makes the database read the text value as the
// column's type.
std::string ReadBuilder::conditionSql(const Table& table, const std::string& alias,
                                      const Condition& condition) {
    const Column& column = requireColumn(table, condition.column);
    const std::string ref = alias + "." + quoteIdent(column.name);
    std::string sql;
    const std::string& op = condition.op;
    if (op == "is") {
        static const std::map<std::string, std::string> kIs = {{"null", "IS NULL"},
                                                               {"not_null", "IS NOT NULL"},
                                                               {"true", "IS TRUE"},
                                                               {"false", "IS FALSE"},
                                                               {"unknown", "IS UNKNOWN"}};
        sql = ref + " " + kIs.at(condition.value);
    } else if (op == "in") {
        // The whole list travels as one array parameter, so its length does not change the number
        // of placeholders.
        sql = ref + " = ANY(" + params_.add(arrayLiteral(condition.list)) + "::" + column.type +
              "[])";
    } else if (op == "like" || op == "ilike") {
        // "*" is accepted in place of "%"; a "%" or "_" in the value keeps its LIKE meaning.
        std::string pattern = condition.value;
        for (char& c : pattern) {
            if (c == '*')
                c = '%';
        }
        sql = ref + "::text " + (op == "like" ? "LIKE " : "ILIKE ") + params_.add(pattern);
    } else if (op == "match" || op == "imatch") {
        sql = ref + "::text " + (op == "match" ? "~ " : "~* ") + params_.add(condition.value);
    } else if (op == "isdistinct") {
        // Unlike "<>", this is true for a NULL column compared with a value.
        sql = ref + " IS DISTINCT FROM " + params_.add(condition.value) + "::" + column.type;
    } else {
        static const std::map<std::string, std::string> kBinary = {
            {"eq", "="},   {"neq", "<>"}, {"gt", ">"},  {"gte", ">="}, {"lt", "<"},
            {"lte", "<="}, {"cs", "@>"},  {"cd", "<@"}, {"ov", "&&"}};
        sql = ref + " " + kBinary.at(op) + " " + params_.add(condition.value) + "::" + column.type;
    }
    // NOT of NULL is still NULL, so a row whose column is NULL fails both "eq.1" and "not.eq.1".
    return condition.negate ? "NOT (" + sql + ")" : sql;
}

// An or tree of age.lt.18 and age.gt.65 gives (t0.age < $1::integer OR t0.age > $2::integer). The
// result is always parenthesised, so callers can join it to other tests with AND.
std::string ReadBuilder::logicSql(const Table& table, const std::string& alias,
                                  const LogicTree& tree) {
    std::string sql;
    for (const auto& item : tree.items) {
        if (!sql.empty())
            sql += tree.isOr ? " OR " : " AND ";
        if (const auto* condition = std::get_if<Condition>(&item))
            sql += conditionSql(table, alias, *condition);
        else
            sql += "(" + logicSql(table, alias, std::get<LogicTree>(item)) + ")";
    }
    // An AND of nothing holds and an OR of nothing does not; negate then flips that constant.
    if (sql.empty())
        sql = tree.isOr ? "false" : "true";
    return tree.negate ? "NOT (" + sql + ")" : "(" + sql + ")";
}

// Collects every foreign key between the two tables, in either direction, and returns only when
// exactly one fits. A hint may be the constraint's name or, for a key of one column, that column.
// The returned pointers lead into the schema snapshot.
ReadBuilder::Embed ReadBuilder::resolveEmbed(const Table& table, const SelectItem& item) const {
    const auto childTable = schema_.tables.find(item.name);
    std::vector<Relationship> candidates;
    if (childTable != schema_.tables.end()) {
        for (const auto& key : schema_.foreignKeys) {
            const bool hintMatches =
                item.hint.empty() || key.name == item.hint ||
                (key.fromColumns.size() == 1 && key.fromColumns[0] == item.hint);
            if (!hintMatches)
                continue;
            if (key.fromTable == table.name && key.toTable == item.name)
                candidates.push_back({&key, false, false});
            // A key from a table to itself meets both tests. The extra check drops the second
            // match, so such an embed is many-to-one, from the referencing row to the referenced
            // one, rather than ambiguous.
            if (key.toTable == table.name && key.fromTable == item.name &&
                !(key.fromTable == key.toTable && candidates.size() &&
                  candidates.back().key == &key))
                candidates.push_back({&key, true, !key.fromUnique});
        }
    }
    if (candidates.empty())
        throw restError(400, "PGRST200",
                        "Could not find a relationship between '" + table.name + "' and '" +
                            item.name + "' in the schema cache",
                        "Searched for a foreign key relationship between '" + table.name +
                            "' and '" + item.name +
                            (item.hint.empty() ? "" : "' using the hint '" + item.hint) +
                            "' in the schema 'public', but no matches were found.");
    if (candidates.size() > 1) {
        nlohmann::ordered_json details = nlohmann::ordered_json::array();
        std::string hint = "Try changing '" + item.name + "' to one of the following: ";
        for (size_t i = 0; i < candidates.size(); ++i) {
            details.push_back({{"cardinality", describe(candidates[i])},
                               {"embedding", table.name + " with " + item.name},
                               {"relationship", candidates[i].key->name}});
            // Each candidate is offered as a ready replacement, such as 'orders!some_key', which a
            // new request can use as its hint.
            hint += (i ? ", '" : "'") + item.name + "!" + candidates[i].key->name + "'";
        }
        throw restError(300, "PGRST201",
                        "Could not embed because more than one relationship was found for '" +
                            table.name + "' and '" + item.name + "'",
                        details, hint + ". Find the desired relationship in the 'details' key.");
    }
    const Relationship& relation = candidates.front();
    return {&childTable->second, relation.key, relation.childHoldsKey, relation.toMany};
}

// fromColumns belong to the table that holds the key, so the sides swap with the direction. If
// orders.customer_id references customers.id, orders under customers gives t1.customer_id = t0.id,
// and customers under orders gives t1.id = t0.customer_id. A composite key gives one condition per
// column pair.
std::vector<std::string> ReadBuilder::joinConditions(const Embed& embed,
                                                     const std::string& childAlias,
                                                     const std::string& parentAlias) const {
    std::vector<std::string> conditions;
    for (size_t i = 0; i < embed.key->fromColumns.size(); ++i) {
        const std::string& from = embed.key->fromColumns[i];
        const std::string& to = embed.key->toColumns[i];
        if (embed.childHoldsKey)
            conditions.push_back(childAlias + "." + quoteIdent(from) + " = " + parentAlias + "." +
                                 quoteIdent(to));
        else
            conditions.push_back(childAlias + "." + quoteIdent(to) + " = " + parentAlias + "." +
                                 quoteIdent(from));
    }
    return conditions;
}

const LevelOptions* ReadBuilder::optionsOf(const std::vector<std::string>& path) const {
    const auto found = query_.levels.find(path);
    return found == query_.levels.end() ? nullptr : &found->second;
}

// Shared by the testability check and the EXISTS builder so that both see the same embeds. The
// path uses the alias when there is one, as level does, so "c:customers!inner" is filtered through
// keys starting with "c.".
void ReadBuilder::forEachInnerEmbed(
    const Table& table, const std::vector<SelectItem>& items, const std::vector<std::string>& path,
    const std::function<void(const SelectItem&, const Embed&, const std::vector<std::string>&,
                             const LevelOptions*)>& visit) const {
    for (const auto& item : items) {
        if (item.kind != SelectItem::Kind::Embed || !item.inner)
            continue;
        const Embed embed = resolveEmbed(table, item);
        auto childPath = path;
        childPath.push_back(item.alias.empty() ? item.name : item.alias);
        visit(item, embed, childPath, optionsOf(childPath));
    }
}

// Whether the !inner embeds of a level can become EXISTS tests: not when an embed's own paging
// could empty it.
bool ReadBuilder::innerEmbedsAreTestable(const Table& table, const std::vector<SelectItem>& items,
                                         const std::vector<std::string>& path) const {
    bool testable = true;
    forEachInnerEmbed(table, items, path,
                      [&](const SelectItem& item, const Embed& embed,
                          const std::vector<std::string>& childPath, const LevelOptions* options) {
                          // An offset may skip all matching rows and a limit of 0 drops them, so a
                          // match would not prove a non-empty array. A positive limit leaves at
                          // least one row. To-one embeds are exempt because level applies no
                          // paging to them.
                          if (embed.toMany && options && (options->offset || options->limit == 0LL))
                              testable = false;
                          else if (testable)
                              testable =
                                  innerEmbedsAreTestable(*embed.table, item.children, childPath);
                      });
    return testable;
}

// The rows the !inner embeds demand, as EXISTS tests on the parent's own rows, so that they can
// narrow the parent before its page is cut. Only for testable embeds (see above).
std::vector<std::string> ReadBuilder::innerExists(const Table& table, const std::string& alias,
                                                  const std::vector<SelectItem>& items,
                                                  const std::vector<std::string>& path) {
    std::vector<std::string> tests;
    forEachInnerEmbed(table, items, path,
                      [&](const SelectItem& item, const Embed& embed,
                          const std::vector<std::string>& childPath, const LevelOptions* options) {
                          // For customers t0 with orders!inner this gives EXISTS (SELECT 1 FROM
                          // public.orders t1 WHERE t1.customer_id = t0.id). Nested tests refer to
                          // the child's alias and therefore go inside its own subquery.
                          const std::string childAlias = nextAlias();
                          std::vector<std::string> where = joinConditions(embed, childAlias, alias);
                          // Renders the embed's filters anew for this alias, with their own
                          // parameters, even if level renders them as well.
                          if (options && !options->filters.items.empty())
                              where.push_back(logicSql(*embed.table, childAlias, options->filters));
                          const auto nested =
                              innerExists(*embed.table, childAlias, item.children, childPath);
                          where.insert(where.end(), nested.begin(), nested.end());
                          std::string test = "EXISTS (SELECT 1 FROM public." +
                                             quoteIdent(embed.table->name) + " " + childAlias;
                          for (size_t i = 0; i < where.size(); ++i)
                              test += (i ? " AND " : " WHERE ") + where[i];
                          tests.push_back(test + ")");
                      });
    return tests;
}

// Counts all matching rows regardless of the root's limit and offset. Testable inner embeds become
// EXISTS tests, which spares building their JSON; otherwise the unpaged rows query is wrapped and
// counted.
std::string ReadBuilder::count(const Table& table, const std::string& source) {
    usedLevels_.insert({});
    if (!innerEmbedsAreTestable(table, query_.select, {}))
        return "SELECT count(*) FROM (" + rows(table, source, true, false) + ") _c";
    const std::string alias = nextAlias();
    std::vector<std::string> where = innerExists(table, alias, query_.select, {});
    // Placed first although its parameters were numbered last; $n refers to a number, not to a
    // position in the text.
    if (hasRootFilters())
        where.insert(where.begin(), rootFilters(table, alias));
    std::string sql = "SELECT count(*) FROM " + source + " " + alias;
    for (size_t i = 0; i < where.size(); ++i)
        sql += (i ? " AND " : " WHERE ") + where[i];
    return sql;
}

// Starts with a space, or is empty, so it can be appended directly. Without a nulls modifier
// PostgreSQL puts NULLs last for ASC and first for DESC.
std::string ReadBuilder::orderSql(const Table& table, const std::string& alias,
                                  const LevelOptions* options) const {
    if (!options || options->order.empty())
        return {};
    std::string sql = " ORDER BY ";
    bool first = true;
    for (const auto& term : options->order) {
        const Column& column = requireColumn(table, term.column);
        sql += (first ? "" : ", ") + alias + "." + quoteIdent(column.name) +
               (term.descending ? " DESC" : " ASC");
        if (term.nulls == OrderTerm::Nulls::First)
            sql += " NULLS FIRST";
        else if (term.nulls == OrderTerm::Nulls::Last)
            sql += " NULLS LAST";
        first = false;
    }
    return sql;
}

// Writes the SELECT for one table, calling itself for each embed. joinConditionsOfLevel ties an
// embed's rows to its parent's alias and is empty at the root. Projection and joins come first,
// then filters and paging, and the shape of the statement depends on whether a page is cut.
std::string ReadBuilder::level(const Table& table, const std::string& source,
                               const std::string& alias, const std::vector<SelectItem>& items,
                               const std::vector<std::string>& path,
                               const std::vector<std::string>& joinConditionsOfLevel,
                               bool withFilters, bool withPaging,
                               std::optional<long long> extraOffset,
                               std::optional<long long> extraLimit) {
    std::vector<std::string> projection;
    std::string joins;
    std::vector<std::string> innerTests; // on the embeds' values, after the joins

    auto addAllColumns = [&] {
        for (const auto& column : table.columns)
            projection.push_back(alias + "." + quoteIdent(column.name));
    };
    // Only the root falls back to all columns; an embed with empty parentheses selects none.
    if (items.empty() && path.empty())
        addAllColumns();
    for (const auto& item : items) {
        if (item.kind == SelectItem::Kind::Star) {
            addAllColumns();
            continue;
        }
        const std::string outputName = item.alias.empty() ? item.name : item.alias;
        if (item.kind == SelectItem::Kind::Column) {
            const Column& column = requireColumn(table, item.name);
            std::string expression = alias + "." + quoteIdent(column.name);
            // A cast becomes part of the SQL text and cannot be a parameter, hence the fixed list.
            if (!item.cast.empty()) {
                if (!kCasts.count(item.cast))
                    throw restError(400, "PGRST100", "\"failed to parse select parameter\"",
                                    "unsupported cast \"" + item.cast + "\"");
                expression += "::" + item.cast;
            }
            projection.push_back(expression + " AS " + quoteIdent(outputName));
            continue;
        }

        const Embed embed = resolveEmbed(table, item);
        const std::string childAlias = nextAlias();
        auto childPath = path;
        childPath.push_back(outputName);
        usedLevels_.insert(childPath);
        // The child's WHERE mentions this level's alias, which only a LATERAL subquery may do. Its
        // paging applies per parent row, and only to a to-many embed.
        const std::string childSql =
            level(*embed.table, "public." + quoteIdent(item.name), childAlias, item.children,
                  childPath, joinConditions(embed, childAlias, alias), true, embed.toMany, {}, {});
        const std::string joinAlias = "j" + childAlias;
        const std::string rowAlias = "r" + childAlias;
        // json_agg over no rows gives NULL, so coalesce turns that into an empty array. A to-one
        // embed without a match stays NULL through the LEFT JOIN.
        if (embed.toMany)
            joins += " LEFT JOIN LATERAL (SELECT coalesce(json_agg(" + rowAlias +
                     "), '[]'::json) AS v FROM (" + childSql + ") " + rowAlias + ") " + joinAlias +
                     " ON true";
        else
            joins += " LEFT JOIN LATERAL (SELECT row_to_json(" + rowAlias + ") AS v FROM (" +
                     childSql + ") " + rowAlias + ") " + joinAlias + " ON true";
        projection.push_back(joinAlias + ".v AS " + quoteIdent(outputName));
        if (item.inner)
            innerTests.push_back(embed.toMany ? "json_array_length(" + joinAlias + ".v) > 0"
                                              : joinAlias + ".v IS NOT NULL");
    }

    const LevelOptions* options = optionsOf(path);
    std::vector<std::string> where = joinConditionsOfLevel;
    if (withFilters && options && !options->filters.items.empty())
        where.push_back(logicSql(table, alias, options->filters));
    const std::string order = orderSql(table, alias, options);

    std::optional<long long> limit;
    std::optional<long long> offset;
    if (withPaging) {
        if (options) {
            limit = options->limit;
            offset = options->offset;
        }
        // The smaller limit wins: 100 in the query and 20 from the caller give 20. An offset from
        // the caller replaces the query's.
        if (extraLimit)
            limit = limit ? std::min(*limit, *extraLimit) : *extraLimit;
        if (extraOffset)
            offset = *extraOffset;
    }
    std::string paging;
    if (limit)
        paging += " LIMIT " + std::to_string(*limit);
    if (offset)
        paging += " OFFSET " + std::to_string(*offset);

    std::string sql = "SELECT ";
    for (size_t i = 0; i < projection.size(); ++i)
        sql += (i ? ", " : "") + projection[i];

    // A page: cut it from the level's own rows first, so that embeds are computed for the page
    // only. The !inner embeds narrow the rows before the cut through EXISTS tests.
    if (!paging.empty() && !innerTests.empty() && innerEmbedsAreTestable(table, items, path)) {
        // The EXISTS tests take over the work of innerTests, and clearing those selects the
        // page-first form below.
        const auto exists = innerExists(table, alias, items, path);
        where.insert(where.end(), exists.begin(), exists.end());
        innerTests.clear();
    }
    if (!paging.empty() && innerTests.empty()) {
        // The page subquery takes the same alias as the table, so projection and joins fit
        // unchanged. The order appears twice: inside it decides which rows make the page, outside
        // it sorts the result, since a join need not keep a subquery's order.
        std::string page = "SELECT * FROM " + source + " " + alias;
        for (size_t i = 0; i < where.size(); ++i)
            page += (i ? " AND " : " WHERE ") + where[i];
        return sql + " FROM (" + page + order + paging + ") " + alias + joins + order;
    }

    where.insert(where.end(), innerTests.begin(), innerTests.end());
    // Reached without paging, or when inner embeds must be judged by their computed values. Those
    // tests need the joins, so LIMIT and OFFSET come last and count only rows that passed them.
    sql += " FROM " + source + " " + alias + joins;
    for (size_t i = 0; i < where.size(); ++i)
        sql += (i ? " AND " : " WHERE ") + where[i];
    return sql + order + paging;
}

} // namespace velmora::gateway
