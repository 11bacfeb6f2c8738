// Writing through /rest/v1: inserts, upserts, updates, deletes and their refusals.
#include "tests/server/gateway_client.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <QJsonObject>
#include <gmock/gmock.h>

namespace velmora::test {
namespace {

// Sends inserts, upserts, updates and deletes to the gateway, then checks both the reply and what
// the database holds afterwards. Each test starts from a new fixture whose SetUp creates a school
// and signs the client in with its token. Requests are built from classesUrl() and classRow(),
// while classCount() reads the table directly, so a refused write that left rows behind would show
// up even if its reply looked right.
class RestWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        school = SampleSchool::create();
        client.bearer(school.token);
    }

    // Without a query there is no "?" either; the test of writes without filters depends on that
    // bare path.
    std::string classesUrl(const std::string& query = "") {
        return "/rest/v1/sample_classes" + (query.empty() ? "" : "?" + query);
    }

    // Asks the database rather than the gateway. count(*) gives one row even when the school has
    // no classes, so first() has a row to read and the result is then 0.
    int classCount() {
        return TestBackend::get()
            .sql("SELECT count(*)::int AS n FROM public.sample_classes WHERE school_id = $1::uuid",
                 {QString::fromStdString(school.id)})
            .first()
            .toObject()
            .value("n")
            .toInt();
    }

    nlohmann::json classRow(const std::string& name, int level) {
        return {{"school_id", school.id}, {"name", name}, {"level", level}};
    }

    SampleSchool school;
    GatewayClient client;
};

const httplib::Headers kRepresentation = {{"Prefer", "return=representation"}};

TEST_F(RestWriteTest, InsertsMinimalOrWithRepresentationShapedBySelect) {
    // Without a Prefer header the insert answers 201 with an empty body.
    const Reply minimal = client.post(classesUrl(), classRow("Basic 1", 1).dump());
    EXPECT_EQ(minimal.status, 201) << minimal.body;
    EXPECT_TRUE(minimal.body.empty());

    // The select shapes the returned rows, embeds included, and doesn't limit what is written:
    // school_id is stored though not returned.
    const Reply shaped = client.post(classesUrl("select=name,level,sample_schools(name)"),
                                     classRow("Basic 2", 2).dump(), kRepresentation);
    ASSERT_EQ(shaped.status, 201) << shaped.body;
    EXPECT_EQ(shaped.json(),
              nlohmann::json::parse(
                  R"([{"name":"Basic 2","level":2,"sample_schools":{"name":"School"}}])"));

    // The single-object Accept turns the array of one row into a bare object.
    const Reply single = client.post(
        classesUrl("select=name"), classRow("Basic 3", 3).dump(),
        {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(single.json(), nlohmann::json::parse(R"({"name":"Basic 3"})"));
    EXPECT_EQ(classCount(), 3);
}

TEST_F(RestWriteTest, BulkInsertTakesColumnDefaultsForMissingKeys) {
    const std::string classId = school.addClass("Basic 1", 1);
    // The two rows have different keys: A lacks class_id and tags, B lacks note. With
    // missing=default each gap takes its column's default, so B's note becomes "none" and A's tags
    // an empty array.
    const nlohmann::json rows = {
        {{"school_id", school.id}, {"full_name", "A"}, {"note", "given"}},
        {{"school_id", school.id}, {"full_name", "B"}, {"class_id", classId}, {"tags", {"x"}}}};
    const Reply reply =
        client.post("/rest/v1/sample_students?select=full_name,note,tags,active,class_id",
                    rows.dump(), {{"Prefer", "return=representation,missing=default"}});
    ASSERT_EQ(reply.status, 201) << reply.body;
    EXPECT_EQ(reply.json(),
              nlohmann::json::parse(
                  R"([{"full_name":"A","note":"given","tags":[],"active":true,"class_id":null},
            {"full_name":"B","note":"none","tags":["x"],"active":true,"class_id":")" +
                  classId + R"("}])"));

    // The columns parameter names the keys that are written. The note in the body is dropped, and
    // the column falls back to "none".
    const Reply columns = client.post(
        "/rest/v1/sample_students?columns=%22school_id%22,%22full_name%22&select=full_name,note",
        nlohmann::json({{{"school_id", school.id}, {"full_name", "C"}, {"note", "ignored"}}})
            .dump(),
        kRepresentation);
    EXPECT_EQ(columns.json(), nlohmann::json::parse(R"([{"full_name":"C","note":"none"}])"))
        << columns.body;
}

TEST_F(RestWriteTest, UpsertMergesGivenColumnsOrIgnoresDuplicates) {
    client.post(classesUrl(), classRow("Basic 1", 1).dump());
    // Same school and name as the stored row, the pair named by on_conflict, so level changes from
    // 1 to 5 in place. The status is still 201.
    const nlohmann::json update = {{"school_id", school.id}, {"name", "Basic 1"}, {"level", 5}};
    const Reply merged =
        client.post(classesUrl("on_conflict=school_id,name&select=name,level"), update.dump(),
                    {{"Prefer", "resolution=merge-duplicates,return=representation"}});
    ASSERT_EQ(merged.status, 201) << merged.body;
    EXPECT_EQ(merged.json(), nlohmann::json::parse(R"([{"name":"Basic 1","level":5}])"));

    // A skipped duplicate is not returned, hence the empty array, and the class count stays at 1.
    const nlohmann::json again = {{"school_id", school.id}, {"name", "Basic 1"}, {"level", 9}};
    const Reply ignored =
        client.post(classesUrl("on_conflict=school_id,name&select=name,level"), again.dump(),
                    {{"Prefer", "resolution=ignore-duplicates,return=representation"}});
    EXPECT_EQ(ignored.status, 201) << ignored.body;
    EXPECT_EQ(ignored.json(), nlohmann::json::array());
    EXPECT_EQ(classCount(), 1);

    // The same row without on_conflict or a resolution runs into the unique constraint.
    const Reply plain = client.post(classesUrl(), again.dump());
    EXPECT_EQ(plain.status, 409);
    EXPECT_EQ(plain.json()["code"], "23505");
    EXPECT_THAT(plain.json()["message"].get<std::string>(),
                testing::HasSubstr("duplicate key value violates unique constraint"));
}

TEST_F(RestWriteTest, UpdatesAndDeletesEveryMatchingRow) {
    school.addClass("Basic 1", 1);
    school.addClass("Basic 2", 2);
    const std::string mine = "school_id=eq." + school.id;
    // The filter picks rows by their level before the update. Both are returned although their new
    // level, 7, no longer satisfies lt.5.
    const Reply updated =
        client.patch(classesUrl(mine + "&level=lt.5&select=name,level&order=name"),
                     R"({"level":7})", kRepresentation);
    ASSERT_EQ(updated.status, 200) << updated.body;
    EXPECT_EQ(
        updated.json(),
        nlohmann::json::parse(R"([{"name":"Basic 1","level":7},{"name":"Basic 2","level":7}])"));

    // Matching no row is not an error: the answer is 204, or an empty array when the rows are
    // asked for.
    const Reply nothing = client.patch(classesUrl(mine + "&name=eq.Nobody"), R"({"level":1})");
    EXPECT_EQ(nothing.status, 204);
    const Reply nothingShown =
        client.patch(classesUrl(mine + "&name=eq.Nobody"), R"({"level":1})", kRepresentation);
    EXPECT_EQ(nothingShown.body, "[]");

    const Reply removed = client.del(classesUrl(mine + "&name=eq.Basic%201"));
    EXPECT_EQ(removed.status, 204);
    EXPECT_EQ(classCount(), 1);
}

// A bare path would touch the whole table, so both methods are refused with 400, and the count
// shows that the class is still there.
TEST_F(RestWriteTest, WritesWithoutFiltersAreRefused) {
    school.addClass("Basic 1", 1);
    const Reply update = client.patch(classesUrl(), R"({"level":3})");
    EXPECT_EQ(update.status, 400);
    EXPECT_EQ(update.json()["message"], "UPDATE requires a WHERE clause");
    const Reply remove = client.del(classesUrl());
    EXPECT_EQ(remove.status, 400);
    EXPECT_EQ(classCount(), 1);
}

TEST_F(RestWriteTest, BadWritesGetTheDatabaseErrors) {
    struct Case {
        std::string method;
        std::string path;
        std::string body;
        int status;
        std::string code;
    };
    // A well-formed UUID, sent below as a class_id, so that it passes the type check and fails on
    // the foreign key (23503) instead of on its syntax (22P02).
    const std::string missingSchool = "00000000-0000-4000-8000-000000000000";
    // A row with a school but no name breaks a not-null rule (23502), while one with no school is
    // refused for lack of permission (42501). "42" is valid JSON but neither an object nor an
    // array, so it gets the same code as broken JSON. The PATCH names an unknown column and fails
    // even though no class of this school matches its filter.
    const std::vector<Case> cases = {
        {"POST", classesUrl(), R"({"school_id":")" + school.id + R"(","name":"X","nickname":"y"})",
         400, "PGRST204"},
        {"POST", classesUrl(), R"({"school_id":")" + school.id + R"("})", 400, "23502"},
        {"POST", classesUrl(), R"({"school_id":")" + school.id + R"(","name":"X","level":"high"})",
         400, "22P02"},
        {"POST", classesUrl(), R"({"name":"X"})", 403, "42501"},
        {"POST", "/rest/v1/sample_students",
         R"({"school_id":")" + school.id + R"(","full_name":"A","class_id":")" + missingSchool +
             R"("})",
         409, "23503"},
        {"POST", classesUrl(), "{not json", 400, "PGRST102"},
        {"POST", classesUrl(), "42", 400, "PGRST102"},
        {"PATCH", classesUrl("name=eq.X"), R"({"nickname":"y"})", 400, "PGRST204"},
    };
    for (const auto& c : cases) {
        const Reply reply = client.send(c.method, c.path, c.body, {});
        EXPECT_EQ(reply.status, c.status) << c.body << ": " << reply.body;
        EXPECT_EQ(reply.json().value("code", ""), c.code) << c.body;
    }
    // None of the refused inserts may leave a class behind.
    EXPECT_EQ(classCount(), 0);
}

TEST_F(RestWriteTest, SingleObjectRefusalRollsTheWriteBack) {
    // Two rows can't be answered as a single object. The refusal must undo the insert as well, so
    // the count is 0 and not 2.
    const nlohmann::json rows = {classRow("Basic 1", 1), classRow("Basic 2", 2)};
    const Reply reply = client.post(
        classesUrl(), rows.dump(),
        {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(reply.status, 406);
    EXPECT_EQ(reply.json()["code"], "PGRST116");
    EXPECT_EQ(classCount(), 0);
}

} // namespace
} // namespace velmora::test
