// Row-level security through the gateway: a school's member sees and changes only its rows.
#include "tests/server/gateway_client.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <QJsonObject>
#include <gmock/gmock.h>

namespace velmora::test {
namespace {

// Two schools exist in each test: the client signs in as the member of `own`, while `other` holds
// a note that must stay out of reach.
class RowRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        own = SampleSchool::create();
        other = SampleSchool::create();
        // Inserted by direct SQL instead of through the gateway, since the client under test has
        // no right to write this row. The returned id is what the tests later aim at.
        otherNote = TestBackend::get()
                        .sql("INSERT INTO public.sample_notes (school_id, body) VALUES ($1::uuid, "
                             "'secret') RETURNING id",
                             {QString::fromStdString(other.id)})
                        .first()
                        .toObject()
                        .value("id")
                        .toString()
                        .toStdString();
        client.bearer(own.token);
    }

    // Reads the note past the gateway, because the client cannot see it. If the row were gone, the
    // missing value would turn into an empty string and the comparison with "secret" would fail.
    std::string otherBody() {
        return TestBackend::get()
            .sql("SELECT body FROM public.sample_notes WHERE id = $1::uuid",
                 {QString::fromStdString(otherNote)})
            .first()
            .toObject()
            .value("body")
            .toString()
            .toStdString();
    }

    SampleSchool own;
    SampleSchool other;
    std::string otherNote;
    GatewayClient client;
};

TEST_F(RowRulesTest, MemberReadsOnlyItsSchoolsRows) {
    // created_by is not sent, yet the read below expects the member's id in it.
    client.post("/rest/v1/sample_notes", R"({"school_id":")" + own.id + R"(","body":"mine"})");
    const Reply reply = client.get("/rest/v1/sample_notes?select=body,created_by");
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json(),
              nlohmann::json::parse(R"([{"body":"mine","created_by":")" + own.userId + "\"}]"));
    // A hidden row looks like one that does not exist: an empty list, not an error.
    EXPECT_EQ(client.get("/rest/v1/sample_notes?id=eq." + otherNote).body, "[]");
    EXPECT_EQ(client.get("/rest/v1/sample_schools?select=id").json(),
              nlohmann::json::parse(R"([{"id":")" + own.id + "\"}]"));
}

TEST_F(RowRulesTest, MemberCannotWriteAnotherSchoolsRows) {
    const Reply insert = client.post("/rest/v1/sample_notes",
                                     R"({"school_id":")" + other.id + R"(","body":"planted"})");
    EXPECT_EQ(insert.status, 403);
    EXPECT_EQ(insert.json()["code"], "42501");
    EXPECT_EQ(insert.json()["message"],
              "new row violates row-level security policy for table \"sample_notes\"");

    // An update or delete touches just the rows the caller can see. The filter matches none here,
    // so the reply is still 204 and the stored body has to prove that nothing changed.
    EXPECT_EQ(
        client.patch("/rest/v1/sample_notes?id=eq." + otherNote, R"({"body":"changed"})").status,
        204);
    EXPECT_EQ(client.del("/rest/v1/sample_notes?id=eq." + otherNote).status, 204);
    EXPECT_EQ(otherBody(), "secret");

    // The row sent names the caller's own school, so by itself it would be acceptable. Its id
    // collides with the other school's note, and merging would carry that note over.
    const Reply moved = client.post("/rest/v1/sample_notes?on_conflict=id",
                                    R"({"id":")" + otherNote + R"(","school_id":")" + own.id +
                                        R"(","body":"stolen"})",
                                    {{"Prefer", "resolution=merge-duplicates"}});
    EXPECT_EQ(moved.status, 403) << moved.body;
    EXPECT_EQ(otherBody(), "secret");
}

TEST_F(RowRulesTest, AnonymousCallersReadNothing) {
    GatewayClient anonymous;
    const Reply reply = anonymous.get("/rest/v1/sample_notes");
    // The code is the same 42501 a signed-in member gets with 403; without a bearer token the
    // status is 401.
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.json()["code"], "42501");
    EXPECT_EQ(reply.json()["message"], "permission denied for table sample_notes");
}

TEST_F(RowRulesTest, ServiceKeyBypassesRowRules) {
    const std::string serviceKey = TestBackend::get().serviceKey.toStdString();
    GatewayClient service;
    service.apiKey(serviceKey).bearer(serviceKey);
    EXPECT_EQ(service.get("/rest/v1/sample_notes?select=body&id=eq." + otherNote).body,
              R"([{"body":"secret"}])");
}

} // namespace
} // namespace velmora::test
