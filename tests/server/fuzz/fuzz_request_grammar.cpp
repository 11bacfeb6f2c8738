// Feeds arbitrary bytes as the query string of a read: parsing, the names checked against a small
// schema and the SQL built. Refusals are ApiErrors; anything else escaping, a crash, a stack
// overflow, a hang or runaway memory is a finding.
#include "api_error.h"
#include "http_message.h"
#include "query_grammar.h"
#include "read_builder.h"
#include "tests/server/fuzz/sample_schema.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace velmora::gateway;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const SchemaSnapshot schema = fuzz::sampleSchema();
    const std::string raw(reinterpret_cast<const char*>(data), size);
    try {
        const ParsedQuery query = parseQuery(velmora::gateway::parseQuery(raw));
        SqlParams params;
        ReadBuilder builder(schema, query, params);
        const Table& learners = schema.tables.at("learners");
        builder.count(learners, "public.\"learners\"");
        builder.rows(learners, "public.\"learners\"", true, true, 10, 5);
        builder.checkAllLevelsUsed();
    } catch (const ApiError&) {
    }
    return 0;
}
