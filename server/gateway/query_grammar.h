#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmora::gateway {

// select=alias:column::cast, alias:relation!hint!inner(...), *
struct SelectItem {
    enum class Kind { Star, Column, Embed };
    Kind kind = Kind::Column;
    std::string name;
    std::string alias;
    std::string cast;
    std::string hint; // constraint or column naming the relationship
    bool inner = false;
    std::vector<SelectItem> children;
};

// column=[not.]op.value
struct Condition {
    std::string column;
    bool negate = false;
    std::string op;
    std::string value;
    std::vector<std::string> list; // for in.(...)
};

struct LogicTree;
using LogicItem = std::variant<Condition, LogicTree>;

struct LogicTree {
    bool isOr = false;
    bool negate = false;
    std::vector<LogicItem> items;
};

struct OrderTerm {
    std::string column;
    bool descending = false;
    enum class Nulls { Default, First, Last } nulls = Nulls::Default;
};

// Filters, order and paging for one level of the request (the table or an embed path).
struct LevelOptions {
    LogicTree filters; // an AND of everything given for this level
    std::vector<OrderTerm> order;
    std::optional<long long> limit;
    std::optional<long long> offset;
};

// The query string of a /rest/v1 request, parsed; no names are checked yet.
struct ParsedQuery {
    std::vector<SelectItem> select; // empty: "*"
    bool hasSelect = false;
    std::map<std::vector<std::string>, LevelOptions> levels; // key: embed path ([] = root)
    std::vector<std::string> onConflict;
    std::vector<std::string> columns;
    bool hasColumns = false;
};

// Deepest nesting of embeds in select= and of and()/or() groups in a logic tree.
constexpr int kMaxEmbedDepth = 16;
constexpr int kMaxLogicDepth = 16;
// Widest select=: columns and embeds in one list (the table's or an embed's), in all lists
// together, and embeds in all. Every embed is a subquery that the database plans (64 take it a
// fraction of a second, 1,600 took seconds and gigabytes), so the width is bounded like the depth,
// before any SQL is built.
constexpr size_t kMaxSelectListItems = 64;
constexpr size_t kMaxSelectItems = 400;
constexpr size_t kMaxSelectEmbeds = 64;

// Throws ApiError PGRST100 for text that does not follow the grammar, nests too deeply or selects
// too widely.
std::vector<SelectItem> parseSelect(const std::string& text);
Condition parseCondition(const std::string& column, const std::string& expression);
LogicTree parseLogicTree(const std::string& text, bool isOr, bool negate);
std::vector<OrderTerm> parseOrder(const std::string& text);
std::vector<std::string> parseColumnList(const std::string& text);
ParsedQuery parseQuery(const std::vector<std::pair<std::string, std::string>>& query,
                       bool forRpc = false);

} // namespace velmora::gateway
