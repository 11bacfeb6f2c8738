#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmora::gateway {

class Database;

struct Column {
    std::string name;
    std::string type; // as format_type() spells it, safe to splice as a cast
    bool isJson = false;
    bool isArray = false;
};

// What a role may do to a table: any grant on the table or on one of its columns counts (the
// database checks the columns themselves).
enum class Privilege : unsigned { Select = 1, Insert = 2, Update = 4, Delete = 8 };

struct Table {
    std::string name;
    std::vector<Column> columns;
    std::vector<std::string> primaryKey;
    std::vector<std::vector<std::string>> uniqueKeys;     // including the primary key
    std::unordered_map<std::string, unsigned> privileges; // role -> Privilege bits

    const Column* column(const std::string& name) const;
    bool allows(const std::string& role, Privilege privilege) const;
};

struct ForeignKey {
    std::string name;
    std::string fromTable;
    std::vector<std::string> fromColumns;
    std::string toTable;
    std::vector<std::string> toColumns;
    bool fromUnique = false; // the referencing columns are a key: one-to-one
};

struct FunctionArg {
    std::string name;
    std::string type;
    bool isJson = false;
    bool isArray = false;
    bool hasDefault = false;
};

struct Function {
    std::string name;
    std::vector<FunctionArg> args; // inputs only
    bool returnsSet = false;
    bool returnsVoid = false;
};

// What the exposed schema holds, read from the catalogue: names in requests are checked here.
struct SchemaSnapshot {
    std::unordered_map<std::string, Table> tables;
    std::vector<ForeignKey> foreignKeys;
    std::unordered_map<std::string, std::vector<Function>> functions;
    std::unordered_set<std::string> edgeFunctions;
};

class SchemaCache {
public:
    explicit SchemaCache(Database& db);
    std::shared_ptr<const SchemaSnapshot> current();
    // Reloads at most once per second; used when a name is not found, so that migrations applied
    // while the gateway runs become visible.
    std::shared_ptr<const SchemaSnapshot> refreshed();

private:
    std::shared_ptr<const SchemaSnapshot> load();

    Database& db_;
    std::mutex mutex_;
    std::shared_ptr<const SchemaSnapshot> snapshot_;
    std::chrono::steady_clock::time_point loadedAt_;
};

} // namespace velmora::gateway
