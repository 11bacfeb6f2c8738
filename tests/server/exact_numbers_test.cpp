// Numbers reach the database as they were sent: numeric columns and jsonb values keep every digit,
// and no numeric check lets "NaN" or the infinities in.
#include "tests/server/gateway_client.h"
#include "tests/support/test_backend.h"

#include <QJsonObject>
#include <QUuid>
#include <gmock/gmock.h>

namespace velmora::test {
namespace {

// Asks for the written row in the reply, so a test can compare it or take its id; the plain patch
// below goes without it and gets 204 instead.
const httplib::Headers kRepresentation = {{"Prefer", "return=representation"}};

// A school with its administrator and one assessment period, made as the superuser.
struct PeriodSchool {
    std::string id;
    std::string adminToken;
    std::string periodId;

    // Inserts in the order the foreign keys need: each id that comes back is a parameter of a
    // later statement, so moving one up would leave it without its parent.
    static PeriodSchool create() {
        const TestBackend& backend = TestBackend::get();
        // Adds RETURNING id itself, so a statement passed in must not end with a RETURNING of its
        // own. An id that is no text comes out empty, and a later $n::uuid cast cannot take that.
        auto insert = [&](const QString& statement, const QStringList& params) {
            return backend.sql(statement + " RETURNING id", params)
                .first()
                .toObject()
                .value("id")
                .toString();
        };
        // Id128 writes the UUID as 32 hex digits with no braces or dashes; ten of them after the N
        // give a code that differs from run to run, so schools left by earlier runs do not clash
        // with this one.
        const QString code = "N" + QUuid::createUuid().toString(QUuid::Id128).left(10);
        const QString school = insert(
            "INSERT INTO public.schools (name, school_code) VALUES ('Numbers School', $1)", {code});
        const QString email = TestBackend::uniqueEmail("numbers-admin");
        const QString admin = backend.createUser(email, "secret-1");
        // The member's row takes the id of the user just created, the same one the access token is
        // made for below.
        insert("INSERT INTO public.school_users (id, school_id, role, full_name) VALUES "
               "($1::uuid, $2::uuid, 'school_admin', 'Head')",
               {admin, school});
        const QString year = insert("INSERT INTO public.academic_years (school_id, name) VALUES "
                                    "($1::uuid, '2026/2027')",
                                    {school});
        const QString term =
            insert("INSERT INTO public.terms (academic_year_id, name) VALUES ($1::uuid, 'Term 1')",
                   {year});
        const QString classId = insert("INSERT INTO public.classes (school_id, name, level) VALUES "
                                       "($1::uuid, 'Basic 7', 7)",
                                       {school});
        const QString subject = insert("INSERT INTO public.subjects (school_id, name, code) VALUES "
                                       "($1::uuid, 'Mathematics', 'MATH')",
                                       {school});
        insert("INSERT INTO public.class_subjects (school_id, class_id, subject_id) VALUES "
               "($1::uuid, $2::uuid, $3::uuid)",
               {school, classId, subject});
        // The scheme is looked up, not inserted: no statement here makes it, so it has to exist
        // for the school by the time this runs.
        const QString scheme = backend
                                   .sql("SELECT id FROM public.assessment_schemes WHERE school_id "
                                        "= $1::uuid AND kind = 'sba_30_70'",
                                        {school})
                                   .first()
                                   .toObject()
                                   .value("id")
                                   .toString();
        const QString period =
            insert("INSERT INTO public.assessment_periods (school_id, term_id, class_id, "
                   "subject_id, scheme_id) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, "
                   "$5::uuid)",
                   {school, term, classId, subject, scheme});
        return {school.toStdString(), backend.accessTokenFor(admin, email).toStdString(),
                period.toStdString()};
    }
};

TEST(ExactNumbersTest, NumericColumnsAndJsonValuesGetEveryDigitSent) {
    const TestBackend& backend = TestBackend::get();
    // Drops what an interrupted run may have left. The amount is numeric without precision or
    // scale, so the column itself rounds nothing.
    backend.execute("drop table if exists public.sample_amounts; "
                    "create table public.sample_amounts (id integer generated always as identity "
                    "primary key, amount numeric)");
    GatewayClient service;
    service.apiKey(backend.serviceKey.toStdString());
    // 1e-400 written out: 399 zeros after the point, then the 1. It is below the smallest double
    // (about 4.9e-324), so a trip through one would make it 0.
    const std::string tiny = "0." + std::string(399, '0') + "1";
    // 1e309 written out: a 1 and 309 zeros. It is above the largest double (about 1.8e308), so a
    // trip through one would overflow.
    const std::string huge = "1" + std::string(309, '0');
    // The table is seconds old, so the first tries may meet a gateway that does not know it yet.
    // The first amount is beyond 64-bit integers and the second has more digits than a double
    // holds.
    const Reply stored = service.postOnceKnown(
        "/rest/v1/sample_amounts?select=amount&order=id",
        R"([{"amount":98765432109876543210},{"amount":0.12345678901234567891},)"
        R"({"amount":1e-400},{"amount":1e309}])",
        kRepresentation);
    // A second look through a plain read, which must come before the table is dropped.
    const Reply read = service.get("/rest/v1/sample_amounts?select=amount&order=id");
    backend.execute("drop table public.sample_amounts");
    // Compared as raw text, since parsing the replies would turn the amounts into doubles and hide
    // a lost digit. The comma, space, line break and space between rows are how PostgreSQL's
    // json_agg joins them.
    const std::string expected = "[{\"amount\":98765432109876543210}, \n "
                                 "{\"amount\":0.12345678901234567891}, \n "
                                 "{\"amount\":" +
                                 tiny + "}, \n {\"amount\":" + huge + "}]";
    EXPECT_EQ(stored.status, 201) << stored.body.substr(0, 200);
    EXPECT_EQ(stored.body, expected);
    EXPECT_EQ(read.body, expected);

    // The space after the colon matters: PostgreSQL prints jsonb that way, and the reply has to
    // match to the byte.
    const std::string echoed = R"({"fee": 12345678901234567890.1234567890123456789})";
    EXPECT_EQ(GatewayClient().post("/rest/v1/rpc/sample_echo_json", echoed).body, echoed);
}

TEST(ExactNumbersTest, BlueprintMarksRefuseNaNAndTheInfinities) {
    const PeriodSchool school = PeriodSchool::create();
    GatewayClient admin;
    admin.bearer(school.adminToken);
    // Takes any JSON value, because JSON has no literal for NaN or the infinities: they travel as
    // texts, which PostgreSQL's numeric would read as such. NaN even sorts above every number
    // there, so a check of "more than 0" alone lets it in.
    auto blueprint = [&](const nlohmann::json& totalMarks) {
        return admin.post("/rest/v1/assessment_blueprints?select=id",
                          nlohmann::json({{"school_id", school.id},
                                          {"assessment_period_id", school.periodId},
                                          {"purpose", "End of term"},
                                          {"mode", "Written"},
                                          {"duration_minutes", 60},
                                          {"total_marks", totalMarks}})
                              .dump(),
                          kRepresentation);
    };
    for (const std::string value : {"NaN", "Infinity", "-Infinity"})
        EXPECT_EQ(blueprint(value).status, 400) << value;
    // The same request with an ordinary number is accepted, which shows that the marks alone
    // caused the refusals above.
    const Reply created = blueprint(50);
    ASSERT_EQ(created.status, 201) << created.body;
    const std::string id = created.json()[0]["id"];
    const std::string filter = "/rest/v1/assessment_blueprints?id=eq." + id;
    // An update has to refuse it as an insert does; the ordinary 60 after it shows that the filter
    // and the caller's rights are in order.
    EXPECT_EQ(admin.patch(filter, R"({"total_marks":"Infinity"})").status, 400);
    EXPECT_EQ(admin.patch(filter, R"({"total_marks":60})").status, 204);

    // Every call sends the same sequence_no, so the marks are all that differs between the refused
    // items and the accepted one.
    auto item = [&](const nlohmann::json& marks) {
        return admin
            .post(
                "/rest/v1/assessment_blueprint_items",
                nlohmann::json({{"blueprint_id", id}, {"sequence_no", 1}, {"marks", marks}}).dump())
            .status;
    };
    for (const std::string value : {"NaN", "Infinity", "-Infinity"})
        EXPECT_EQ(item(value), 400) << value;
    EXPECT_EQ(item(5), 201);
}

} // namespace
} // namespace velmora::test
