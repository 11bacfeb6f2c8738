// The gateway's request grammar and SQL building without a database: query strings to SQL text
// and bind values, the limits on nesting and width, numbers as sent, and the checks on text that
// reaches headers.
#include "api_error.h"
#include "http_message.h"
#include "json_body.h"
#include "query_grammar.h"
#include "read_builder.h"
#include "schema_cache.h"
#include "tests/server/fuzz/sample_schema.h"
#include "value_binding.h"

#include <gmock/gmock.h>

namespace velmora::gateway {
namespace {

struct Built {
    std::string sql;
    Params binds;
};

// What the read handler builds for GET /rest/v1/learners?<query>.
Built buildRead(const std::string& query, bool count = false) {
    static const SchemaSnapshot schema = fuzz::sampleSchema();
    const ParsedQuery parsed = parseQuery(velmora::gateway::parseQuery(query));
    SqlParams params;
    ReadBuilder builder(schema, parsed, params);
    const Table& learners = schema.tables.at("learners");
    Built built;
    built.sql = count ? builder.count(learners, "public.\"learners\"")
                      : builder.rows(learners, "public.\"learners\"", true, true);
    builder.checkAllLevelsUsed();
    built.binds = params.values;
    return built;
}

// The details of a refusal, or "" when the text is accepted.
template <typename Parse> std::string refusal(Parse parse) {
    try {
        parse();
        return "";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status, 400);
        EXPECT_EQ(error.body.value("code", ""), "PGRST100");
        return error.body["details"].get<std::string>();
    }
}

std::string selectRefusal(const std::string& select) {
    return refusal([&] { parseSelect(select); });
}

std::string logicRefusal(const std::string& text) {
    return refusal([&] { parseLogicTree(text, true, false); });
}

TEST(GatewaySqlTest, QueryStringsBecomeSqlWithBindValues) {
    struct Case {
        std::string query;
        std::string sql;
        Params binds;
    };
    const std::vector<Case> cases = {
        {"select=id,full_name&full_name=eq.Ama",
         R"(SELECT t0."id" AS "id", t0."full_name" AS "full_name" FROM public."learners" t0 )"
         R"(WHERE (t0."full_name" = $1::text))",
         {"Ama"}},
        {"select=name:full_name&id=in.(a,%22b,c%22)&active=not.is.false",
         R"(SELECT t0."full_name" AS "name" FROM public."learners" t0 WHERE (t0."id" = )"
         R"(ANY($1::uuid[]) AND NOT (t0."active" IS FALSE)))",
         {R"({"a","b,c"})"}},
        {"select=id&or=(active.is.false,and(full_name.like.A*,full_name.neq.Ama))",
         R"(SELECT t0."id" AS "id" FROM public."learners" t0 WHERE (((t0."active" IS FALSE OR )"
         R"(((t0."full_name"::text LIKE $1 AND t0."full_name" <> $2::text))))))",
         {"A%", "Ama"}},
        // A page is cut from the learners before their class is looked up.
        {"select=full_name,classes(name)&active=is.true&order=full_name&limit=50&offset=100",
         R"(SELECT t0."full_name" AS "full_name", jt1.v AS "classes" FROM (SELECT * FROM )"
         R"(public."learners" t0 WHERE (t0."active" IS TRUE) ORDER BY t0."full_name" ASC )"
         R"(LIMIT 50 OFFSET 100) t0 LEFT JOIN LATERAL (SELECT row_to_json(rt1) AS v FROM )"
         R"((SELECT t1."name" AS "name" FROM public."classes" t1 WHERE t1."id" = )"
         R"(t0."class_id") rt1) jt1 ON true ORDER BY t0."full_name" ASC)",
         {}},
        // !inner narrows the learners through EXISTS before the page is cut.
        {"select=full_name,classes!inner(name)&classes.name=eq.B1&limit=10",
         R"(SELECT t0."full_name" AS "full_name", jt1.v AS "classes" FROM (SELECT * FROM )"
         R"(public."learners" t0 WHERE EXISTS (SELECT 1 FROM public."classes" t2 WHERE )"
         R"(t2."id" = t0."class_id" AND (t2."name" = $2::text)) LIMIT 10) t0 LEFT JOIN )"
         R"(LATERAL (SELECT row_to_json(rt1) AS v FROM (SELECT t1."name" AS "name" FROM )"
         R"(public."classes" t1 WHERE t1."id" = t0."class_id" AND (t1."name" = $1::text)) )"
         R"(rt1) jt1 ON true)",
         {"B1", "B1"}},
        // An embed whose own page could be empty keeps the filter after the embeds.
        {"select=full_name,notes!inner(body)&notes.offset=1&limit=10",
         R"(SELECT t0."full_name" AS "full_name", jt1.v AS "notes" FROM public."learners" t0 )"
         R"(LEFT JOIN LATERAL (SELECT coalesce(json_agg(rt1), '[]'::json) AS v FROM (SELECT )"
         R"(t1."body" AS "body" FROM (SELECT * FROM public."notes" t1 WHERE t1."learner_id" = )"
         R"(t0."id" OFFSET 1) t1) rt1) jt1 ON true WHERE json_array_length(jt1.v) > 0 LIMIT 10)",
         {}},
        // Pages of an embedded list are cut from that list's rows.
        {"select=id,notes(body)&notes.order=body.desc&notes.limit=3",
         R"(SELECT t0."id" AS "id", jt1.v AS "notes" FROM public."learners" t0 LEFT JOIN )"
         R"(LATERAL (SELECT coalesce(json_agg(rt1), '[]'::json) AS v FROM (SELECT t1."body" AS )"
         R"("body" FROM (SELECT * FROM public."notes" t1 WHERE t1."learner_id" = t0."id" ORDER )"
         R"(BY t1."body" DESC LIMIT 3) t1 ORDER BY t1."body" DESC) rt1) jt1 ON true)",
         {}},
    };
    for (const auto& c : cases) {
        const Built built = buildRead(c.query);
        EXPECT_EQ(built.sql, c.sql) << c.query;
        EXPECT_EQ(built.binds, c.binds) << c.query;
    }
}

TEST(GatewaySqlTest, ExactCountsSkipTheEmbedsWhereTheyCan) {
    EXPECT_EQ(buildRead("select=full_name,classes(name)&active=is.true&limit=5", true).sql,
              R"(SELECT count(*) FROM public."learners" t0 WHERE (t0."active" IS TRUE))");
    EXPECT_EQ(buildRead("select=full_name,classes!inner(name)&limit=5", true).sql,
              R"(SELECT count(*) FROM public."learners" t0 WHERE EXISTS (SELECT 1 FROM )"
              R"(public."classes" t1 WHERE t1."id" = t0."class_id"))");
}

TEST(GatewaySqlTest, GrammarRefusals) {
    auto nested = [](const std::string& open, const std::string& inner, int depth,
                     const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += inner;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    EXPECT_NO_THROW(parseSelect(nested("a(", "a", kMaxEmbedDepth, ")")));
    EXPECT_THROW(parseSelect(nested("a(", "a", kMaxEmbedDepth + 1, ")")), ApiError);
    const std::vector<std::string> refused = {
        "select=" + nested("a(", "a", kMaxEmbedDepth + 1, ")"),
        "select=" + nested("a(", "a", 17000, ")"),
        "or=(" + nested("or(", "id.eq.1", kMaxLogicDepth, ")") + ")",
        "or=(" + nested("and(", "id.eq.1", 20000, ")") + ")",
        "or=(id.eq.1",
        "or=(id.eq.1)x",
        "or=(id.eq.1,)",
        "full_name=between.1",
        "select=full_name,(x",
        "limit=-1",
    };
    for (const auto& query : refused)
        EXPECT_THROW(buildRead(query), ApiError) << query.substr(0, 80);
    EXPECT_NO_THROW(buildRead("or=(" + nested("or(", "id.eq.1", kMaxLogicDepth - 1, ")") + ")"));

    // Nesting is refused at the level that crosses the bound, before the rest is read: what
    // follows that level, even text that does not parse, does not change the refusal.
    auto opens = [](const std::string& open, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += open;
        return text;
    };
    const std::string tooDeepEmbeds = "embeds nest deeper than 16 levels";
    const std::string tooDeepGroups = "and/or groups nest deeper than 16 levels";
    for (const std::string& rest :
         {std::string("a") + std::string(17000, ')'), std::string(")("), std::string(",\"")}) {
        EXPECT_EQ(selectRefusal(opens("a(", kMaxEmbedDepth) + "a(" + rest), tooDeepEmbeds);
        EXPECT_EQ(logicRefusal("(" + opens("and(", kMaxLogicDepth - 1) + "or(" + rest),
                  tooDeepGroups);
    }
    EXPECT_EQ(selectRefusal(nested("a(", "a", 17000, ")")), tooDeepEmbeds);
    EXPECT_EQ(logicRefusal("(" + nested("and(", "id.eq.1", 20000, ")") + ")"), tooDeepGroups);
}

// A wide select is refused at the item that crosses a bound, before the rest is read: whatever
// follows that item, even text that does not parse, the refusal is the same. A parser that read
// the whole select (or built SQL from it) before counting would answer with the syntax error.
TEST(GatewaySqlTest, SelectsAreBoundedInWidthBeforeAnySqlIsBuilt) {
    auto list = [](size_t count, const std::string& item) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += (i ? "," : "") + std::string("a") + std::to_string(i) + ":" + item;
        return text;
    };
    EXPECT_EQ(selectRefusal(list(kMaxSelectListItems, "id")), "");
    // Seven lists, none too long: 400 items together at most.
    EXPECT_EQ(selectRefusal(list(6, "notes(" + list(56, "id") + ")") + "," + list(58, "id")), "");
    EXPECT_EQ(selectRefusal(list(kMaxSelectEmbeds, "classes(name)")), "");

    const std::string group = "notes(" + list(2, "classes()") + ")"; // three embeds
    struct Case {
        std::string upToTheBound; // the select as far as the item that crosses a bound
        std::string rest;         // the rest of a well-formed select
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {list(kMaxSelectListItems, "id") + ",", "z:id",
         "a list selects more than 64 columns and embeds"},
        {list(6, "notes(" + list(57, "id") + ")") + "," + list(52, "id") + ",", "z:id",
         "the select names more than 400 columns and embeds"},
        {list(21, group) + ",z:notes(classes(", "))", "the select embeds more than 64 tables"},
        // A probe's select: 1,600 sibling embeds, 45 KB.
        {"id," + list(kMaxSelectListItems - 1, "student_enrolments(id)") + ",",
         list(1600 - kMaxSelectListItems + 1, "student_enrolments(id)"),
         "a list selects more than 64 columns and embeds"},
    };
    for (const auto& c : cases) {
        const std::string select = c.upToTheBound + c.rest;
        EXPECT_EQ(selectRefusal(select), c.refusal) << select.substr(0, 80);
        for (const std::string unreadable : {"", ")(", "!!,((", "\"\"\"", "a:b::"})
            EXPECT_EQ(selectRefusal(c.upToTheBound + unreadable), c.refusal)
                << "read past the bound: " << (c.upToTheBound + unreadable).substr(0, 80);
    }
}

TEST(GatewaySqlTest, JsonDepthIsCheckedBeforeParsing) {
    struct Case {
        std::string text;
        bool within;
    };
    const std::vector<Case> cases = {
        {std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'), true},
        {std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'), false},
        {R"({"a":")" + std::string(500, '[') + R"("})", true},
        {R"({"a":"\"[[[[\""})", true},
        {"[" + std::string(90000, '{'), false},
        {std::string(3, ']') + "[[]]", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonDepthWithin(c.text), c.within) << c.text.substr(0, 60);
    EXPECT_TRUE(parseJson(std::string(90000, '[') + std::string(90000, ']')).is_discarded());
    EXPECT_TRUE(parseJson(std::string("\"a\"\0 anything", 13)).is_discarded());
    EXPECT_EQ(parseJson(R"({"a":[1,{"b":2}]})")["a"][1]["b"], 2);
}

// A request body is refused when the database could not hold it: a NUL character anywhere, in a
// text or a key, at any depth. Text that merely spells the escape is kept.
TEST(GatewaySqlTest, RequestBodiesWithANulCharacterAreRefused) {
    struct Case {
        std::string text;
        BodyFault fault;
    };
    const std::vector<Case> cases = {
        {R"({"phone":"+233\u00002011"})", BodyFault::NulCharacter},
        {R"({"ph\u0000one":"+2332011"})", BodyFault::NulCharacter},
        {R"([{"a":[1,{"b":["x","\u0000"]}]}])", BodyFault::NulCharacter},
        {R"("\u0000")", BodyFault::NulCharacter},
        {R"({"a":{"\u0000":{}}})", BodyFault::NulCharacter},
        {R"({"phone":"\\u0000"})", BodyFault::None},
        {R"({"phone":"\u0001\u00a0"})", BodyFault::None},
        {R"({"n":12.5,"s":"0"})", BodyFault::None},
        {R"({"phone":)", BodyFault::NotJson},
        {std::string("{\"a\":\"\0\"}", 9), BodyFault::NotJson},
    };
    for (const auto numbers : {BodyNumbers::AsSent, BodyNumbers::Parsed}) {
        for (const auto& c : cases) {
            const JsonBody body = readJsonBody(c.text, numbers);
            EXPECT_EQ(body.fault, c.fault) << c.text;
            EXPECT_EQ(body.value.is_discarded(), c.fault != BodyFault::None) << c.text;
        }
    }
}

// Numbers kept as sent are refused exactly where the database's numeric stops: at 10^131072, past
// 16383 decimal places (as written, trailing zeros included), at an exponent of 2^30 - 1.
TEST(GatewaySqlTest, RequestBodiesWithNumbersBeyondTheDatabaseAreRefused) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1e131071", true},
        {"9.99e131071", true},
        {"0.01e131073", true},
        {"-1e131071", true},
        {"10e131071", false},
        {"1e131072", false},
        {"-1e131072", false},
        {"1e-16383", true},
        {"0e-16383", true},
        {"0.5e-16383", false},
        {"0.0e-16383", false},
        {"0e-16384", false},
        {"100e-16385", false},
        {"0e1073741822", true},
        {"0e1073741823", false},
        {"1E+400", true},
        {"7", true},
        {"-0.50", true},
        {"1e-1073741823", false},
        {"1e99999999999999999999", false},
    };
    for (const auto& [number, holds] : cases) {
        const JsonBody body = readJsonBody(R"({"a":[)" + number + "]}", BodyNumbers::AsSent);
        EXPECT_EQ(body.fault, holds ? BodyFault::None : BodyFault::NumberOutOfRange) << number;
    }
}

TEST(GatewaySqlTest, NumbersKeepTheTextTheyWereSentAs) {
    struct Case {
        std::string json;
        std::string sent; // what the database gets for the body's "n"
    };
    const std::vector<Case> cases = {
        {R"({"n":98765432109876543210})", "98765432109876543210"},
        {R"({"n":0.12345678901234567891})", "0.12345678901234567891"},
        {R"({"n":1e-400})", "1e-400"},
        {R"({"n":1E309})", "1E309"},
        {R"({"n":-0.50})", "-0.50"},
        {R"({"n":7})", "7"},
    };
    for (const auto& c : cases) {
        const auto body = parseJsonKeepingNumbers(c.json);
        ASSERT_FALSE(body.is_discarded()) << c.json;
        SqlParams params;
        EXPECT_EQ(bindValue(params, "numeric", false, false, body["n"]), "$1::numeric");
        EXPECT_EQ(params.values, Params{c.sent});
        EXPECT_EQ(dumpJson(body), c.json);
    }

    // Strings, keys and nesting are as the parser gives them; numbers inside strings stay text.
    const auto nested =
        parseJsonKeepingNumbers(R"({"b":[1.0,"2.50",{"c":-3e2}],"a":"x\"9","d":[true,null]})");
    ASSERT_TRUE(nested.is_object());
    EXPECT_EQ(nested["b"][1], "2.50");
    EXPECT_EQ(nested["a"], "x\"9");
    EXPECT_EQ(dumpJson(nested), R"({"a":"x\"9","b":[1.0,"2.50",{"c":-3e2}],"d":[true,null]})");
    SqlParams params;
    bindValue(params, "jsonb", true, false, nested["b"]);
    bindValue(params, "numeric[]", false, true, nested["b"]);
    EXPECT_EQ(params.values, (Params{R"([1.0,"2.50",{"c":-3e2}])", R"([1.0,"2.50",{"c":-3e2}])"}));

    for (const std::string_view invalid :
         {"01", "1.", ".5", "-", "+1", "1e", "1e+", "[1 2]", "[1,]", "{\"a\":1x}", "NaN", "[-]"})
        EXPECT_TRUE(parseJsonKeepingNumbers(invalid).is_discarded()) << invalid;
    EXPECT_TRUE(
        parseJsonKeepingNumbers(std::string(90000, '[') + std::string(90000, ']')).is_discarded());
    // A NUL byte ends the text for the parser, which would accept what follows it.
    EXPECT_TRUE(parseJsonKeepingNumbers(std::string("\"/8em\"\0\0un,m8e", 14)).is_discarded());
}

TEST(GatewaySqlTest, TextChecksForNamesAndHeaders) {
    struct Case {
        std::string text;
        bool utf8;
        bool control;
    };
    const std::vector<Case> cases = {
        {"Ama Mensah", true, false},
        {"Kwame \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, false},
        {"\xFF\xFE", false, false},
        {"\xC3\x28", false, false},
        {"\xC0\xAF", false, false},                  // overlong
        {"\xED\xA0\x80", false, false},              // surrogate
        {"\xF4\x90\x80\x80", false, false},          // past U+10FFFF
        {"Learner\xFF of Basic 7", false, false},    // the eighth byte of a word
        {"Basic 7 learners \xC0\xAF", false, false}, // after two words of ASCII
        {"Basic 7 learners, Kwame \xC3\xA9", true, false},
        {"a\r\nSet-Cookie: x", true, true},
        {std::string("a\0b", 3), true, true},
        {"tab\tis fine", true, false},
        {"del\x7F", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.text), c.utf8) << c.text;
        EXPECT_EQ(hasControlCharacters(c.text), c.control) << c.text;
    }
}

} // namespace
} // namespace velmora::gateway
