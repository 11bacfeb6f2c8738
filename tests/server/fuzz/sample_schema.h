/*
 * Fills a SchemaSnapshot by hand: a lambda adds the tables, then the foreign keys join them by
 * name, so their table and column names must match those given to the lambda.
 */
#pragma once

#include "schema_cache.h"

// A small exposed schema for building SQL without a database: learners in classes, with notes.
namespace velmora::gateway::fuzz {

inline SchemaSnapshot sampleSchema() {
    SchemaSnapshot schema;
    auto table = [&](const std::string& name,
                     std::vector<std::pair<std::string, std::string>> columns) {
        Table& entry = schema.tables[name];
        entry.name = name;
        for (const auto& [column, type] : columns)
            entry.columns.push_back({column, type, false, false});
        entry.primaryKey = {"id"};
    };
    table("learners",
          {{"id", "uuid"}, {"class_id", "uuid"}, {"full_name", "text"}, {"active", "boolean"}});
    table("classes", {{"id", "uuid"}, {"name", "text"}});
    table("notes", {{"id", "uuid"}, {"learner_id", "uuid"}, {"body", "text"}});
    // learners stands in the middle, pointing to classes and pointed to by notes, so a read of it
    // can follow a relation in either direction.
    schema.foreignKeys = {
        {"learners_class_id_fkey", "learners", {"class_id"}, "classes", {"id"}, false},
        {"notes_learner_id_fkey", "notes", {"learner_id"}, "learners", {"id"}, false}};
    return schema;
}

} // namespace velmora::gateway::fuzz
