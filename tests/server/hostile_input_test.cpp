// Requests that try to change the SQL get a clean 4xx and change nothing.
#include "tests/server/gateway_client.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <QJsonObject>
#include <gmock/gmock.h>

namespace velmora::test {
namespace {

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        school = SampleSchool::create();
        school.addClass("Basic 1", 1);
        client.bearer(school.token);
    }

    int tableCount() {
        return TestBackend::get()
            .sql("SELECT count(*)::int AS n FROM pg_tables WHERE schemaname = 'public'")
            .first()
            .toObject()
            .value("n")
            .toInt();
    }

    int classCount() {
        return TestBackend::get()
            .sql("SELECT count(*)::int AS n FROM public.sample_classes WHERE school_id = $1::uuid",
                 {QString::fromStdString(school.id)})
            .first()
            .toObject()
            .value("n")
            .toInt();
    }

    SampleSchool school;
    GatewayClient client;
};

TEST_F(HostileInputTest, InjectionAttemptsAreRefusedOrInert) {
    const int tablesBefore = tableCount();
    const std::string drop = GatewayClient::encode("; drop table sample_classes; --");
    struct Case {
        std::string method;
        std::string path;
        std::string body;
    };
    const std::string classes = "/rest/v1/sample_classes?school_id=eq." + school.id;
    const std::vector<Case> refused = {
        {"GET", classes + "&select=name" + drop, ""},
        {"GET", classes + "&select=name,sample_schools(name)" + drop, ""},
        {"GET", classes + "&select=" + GatewayClient::encode("name::text;drop table x"), ""},
        {"GET", classes + "&select=" + GatewayClient::encode("\"name\"\";drop table x;--\""), ""},
        {"GET", classes + "&order=name" + drop, ""},
        {"GET", classes + "&order=" + GatewayClient::encode("name.desc, (select 1)"), ""},
        {"GET", classes + "&" + GatewayClient::encode("name;drop table x") + "=eq.1", ""},
        {"GET", classes + "&or=(name.eq.1)" + drop, ""},
        {"GET", "/rest/v1/" + GatewayClient::encode("sample_classes; drop table sample_classes"),
         ""},
        {"GET", "/rest/v1/" + GatewayClient::encode("pg_catalog.pg_authid"), ""},
        {"POST", "/rest/v1/rpc/sample_add", R"({"p_a\" := 1); drop table sample_classes; --":1})"},
        {"POST",
         "/rest/v1/rpc/" + GatewayClient::encode("sample_add\"(1); drop table sample_classes; --"),
         "{}"},
        {"POST", "/rest/v1/sample_classes",
         R"({"school_id\"; drop table sample_classes; --":"x"})"},
        {"POST",
         "/rest/v1/sample_classes?on_conflict=" +
             GatewayClient::encode("id) do nothing; drop table x; --"),
         R"({"name":"x"})"},
        {"POST",
         "/rest/v1/sample_classes?columns=" + GatewayClient::encode("name\"; drop table x; --"),
         R"({"name":"x"})"},
        {"PATCH", classes + "&name=eq.x", R"({"level":1, "name\" = 'x'; --":2})"},
        {"POST", "/rest/v1/sample_classes", "{\"name\": "},
        {"POST", "/rest/v1/rpc/sample_add", "[1,"},
    };
    for (const auto& c : refused) {
        const Reply reply = client.send(c.method, c.path, c.body, {});
        EXPECT_GE(reply.status, 400) << c.path << " " << c.body << ": " << reply.body;
        EXPECT_LT(reply.status, 500) << c.path << " " << c.body << ": " << reply.body;
        EXPECT_TRUE(reply.json().is_object()) << c.path;
    }

    const std::vector<std::string> inert = {
        classes + "&name=eq." + GatewayClient::encode("x'; drop table sample_classes; --"),
        classes + "&name=in.(" + GatewayClient::encode("\"a\\\"); drop table x; --\"") + ")",
        classes + "&name=like." + GatewayClient::encode("%' or '1'='1"),
        classes + "&or=(name.eq." + GatewayClient::encode("\"x') or true --\"") + ")",
    };
    for (const auto& path : inert) {
        const Reply reply = client.get(path);
        EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
        EXPECT_EQ(reply.body, "[]") << path;
    }
    EXPECT_EQ(tableCount(), tablesBefore);
    EXPECT_EQ(classCount(), 1);
}

TEST_F(HostileInputTest, OversizedBodiesAreRefused) {
    const std::string huge = "[\"" + std::string(9 * 1024 * 1024, 'a') + "\"]";
    const Reply reply = client.post("/rest/v1/sample_classes", huge);
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(classCount(), 1);
}

TEST_F(HostileInputTest, ValuesAreNeverSplicedIntoStatements) {
    const std::string name = "Robert'); DROP TABLE sample_classes;--";
    const Reply created =
        client.post("/rest/v1/sample_classes?select=name",
                    nlohmann::json({{"school_id", school.id}, {"name", name}}).dump(),
                    {{"Prefer", "return=representation"}});
    ASSERT_EQ(created.status, 201) << created.body;
    EXPECT_EQ(created.json()[0]["name"], name);
    EXPECT_EQ(
        client.get("/rest/v1/sample_classes?select=name&name=eq." + GatewayClient::encode(name))
            .json()[0]["name"],
        name);
    EXPECT_EQ(classCount(), 2);
}

} // namespace
} // namespace velmora::test
