#pragma once

#include "db.h"
#include "query_grammar.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace velmora::gateway {

struct SchemaSnapshot;
struct Table;
struct Column;
struct ForeignKey;

// Collects bind parameters while SQL is assembled; returns the placeholder to splice.
class SqlParams {
public:
    std::string add(std::optional<std::string> value);
    Params values;
};

// Turns a parsed select with its filters, order and paging into SQL over checked, quoted names.
class ReadBuilder {
public:
    ReadBuilder(const SchemaSnapshot& schema, const ParsedQuery& query, SqlParams& params);

    // SELECT <projection> FROM <source> t0 <embeds> WHERE <filters> [ORDER/LIMIT]; the rows'
    // keys are the selected names. `source` is a quoted relation or a CTE name.
    std::string rows(const Table& table, const std::string& source, bool withFilters,
                     bool withPaging, std::optional<long long> extraOffset = {},
                     std::optional<long long> extraLimit = {});
    // SELECT count(*) of the rows `rows` would give without paging, without computing embeds
    // where the filters allow.
    std::string count(const Table& table, const std::string& source);
    // WHERE clause (without the keyword) for the table's own filters; "true" when none.
    std::string rootFilters(const Table& table, const std::string& alias);
    bool hasRootFilters() const;
    void checkAllLevelsUsed() const;

private:
    struct Embed {
        const Table* table;
        const ForeignKey* key;
        bool childHoldsKey; // one-to-many or one-to-one: the embedded table references the parent
        bool toMany;
    };

    Embed resolveEmbed(const Table& table, const SelectItem& item) const;
    std::vector<std::string> joinConditions(const Embed& embed, const std::string& childAlias,
                                            const std::string& parentAlias) const;
    const LevelOptions* optionsOf(const std::vector<std::string>& path) const;
    void forEachInnerEmbed(
        const Table& table, const std::vector<SelectItem>& items,
        const std::vector<std::string>& path,
        const std::function<void(const SelectItem&, const Embed&, const std::vector<std::string>&,
                                 const LevelOptions*)>& visit) const;
    bool innerEmbedsAreTestable(const Table& table, const std::vector<SelectItem>& items,
                                const std::vector<std::string>& path) const;
    std::vector<std::string> innerExists(const Table& table, const std::string& alias,
                                         const std::vector<SelectItem>& items,
                                         const std::vector<std::string>& path);
    std::string orderSql(const Table& table, const std::string& alias,
                         const LevelOptions* options) const;
    std::string level(const Table& table, const std::string& source, const std::string& alias,
                      const std::vector<SelectItem>& items, const std::vector<std::string>& path,
                      const std::vector<std::string>& joinConditions, bool withFilters,
                      bool withPaging, std::optional<long long> extraOffset,
                      std::optional<long long> extraLimit);
    std::string logicSql(const Table& table, const std::string& alias, const LogicTree& tree);
    std::string conditionSql(const Table& table, const std::string& alias,
                             const Condition& condition);
    const Column& requireColumn(const Table& table, const std::string& name) const;
    std::string nextAlias();

    const SchemaSnapshot& schema_;
    const ParsedQuery& query_;
    SqlParams& params_;
    int aliasCounter_ = 0;
    std::set<std::vector<std::string>> usedLevels_;
};

std::string columnNotFound(const Table& table, const std::string& column);
// A PostgreSQL array literal of the given elements (every element quoted).
std::string arrayLiteral(const std::vector<std::string>& items);

} // namespace velmora::gateway
