// Reading through /rest/v1: select, embeds, filters, order, paging and counts.
#include "tests/server/gateway_client.h"
#include "tests/server/sample_school.h"
#include "tests/support/test_backend.h"

#include <algorithm>
#include <gmock/gmock.h>

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

// Sends GET and HEAD requests to the gateway and compares the JSON rows, status codes and paging
// headers with a small fixed data set. Each test gets a fresh fixture, so SetUp builds the school,
// two classes, four students and one profile anew and signs the client in with that school's
// token. Requests for students go through students(), which keeps other schools' rows out of the
// exact counts, and names() reduces a reply to the names to compare. The gaps in the data matter:
// expectations rest on which student lacks a fee, class, note or profile.
class RestReadTest : public ::testing::Test {
protected:
    // The order follows the ids: classes need the school, students need a class id, and the
    // profile needs Ama's id. Kofi has no fee and Yaw a fee of 0, so null and zero can be told
    // apart. Esi's name holds a comma and parentheses to test quoting, Yaw's an underscore to test
    // pattern escaping.
    void SetUp() override {
        school = SampleSchool::create();
        basic1 = school.addClass("Basic 1", 1);
        basic2 = school.addClass("Basic 2", 2);
        ama = school.addStudent("Ama Mensah", basic1,
                                R"({"born":"2015-01-02","fee":100.5,"tags":["choir"]})");
        kofi = school.addStudent(
            "Kofi Boateng", basic1,
            R"({"born":"2014-05-06","tags":["football","choir"],"active":false})");
        esi = school.addStudent("Esi (Jr), Owusu", basic2, R"({"fee":20,"note":"x,y"})");
        yaw = school.addStudent("Yaw_Darko", "", R"({"fee":0,"note":null})");
        TestBackend::get().sql("INSERT INTO public.sample_profiles (student_id, school_id, motto) "
                               "VALUES ($1::uuid, $2::uuid, 'Hi') RETURNING motto",
                               {QString::fromStdString(ama), QString::fromStdString(school.id)});
        client.bearer(school.token);
    }

    // The query is appended as it stands after an "&", so callers must percent-encode values
    // themselves and leave out a leading "?" or "&".
    std::string students(const std::string& query) {
        return "/rest/v1/sample_students?school_id=eq." + school.id + "&" + query;
    }

    // Keeps the reply's row order, which the ordering tests rely on. A row without full_name gives
    // an empty string, so the select must include that column.
    std::vector<std::string> names(const Reply& reply) {
        std::vector<std::string> result;
        for (const auto& row : reply.json())
            result.push_back(row.value("full_name", ""));
        return result;
    }

    SampleSchool school;
    GatewayClient client;
    std::string basic1, basic2, ama, kofi, esi, yaw;
};

TEST_F(RestReadTest, SelectsColumnsWithAliasesAndCasts) {
    // The cast turns the fee into the string "100.50", with two decimals, although 100.5 was
    // stored. The encoded space after the comma must not become part of the column name.
    const Reply reply =
        client.get(students("select=name:full_name,%20fee::text,born&full_name=eq.Ama%20Mensah"));
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.header("Content-Type"), "application/json; charset=utf-8");
    const auto rows = reply.json();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0],
              nlohmann::json::parse(R"({"name":"Ama Mensah","fee":"100.50","born":"2015-01-02"})"));
}

TEST_F(RestReadTest, EmbedsFollowForeignKeyCardinality) {
    // Sorted by name the rows are Ama, Esi, Kofi, Yaw, so index 1 is Esi, who has no profile, and
    // index 3 is Yaw. A class, its school and a profile are single for a student and come as
    // objects, or null when there is none, not as arrays.
    const Reply reply = client.get(students("select=full_name,sample_classes(name,sample_schools("
                                            "name)),sample_profiles(motto)&order=full_name"));
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto rows = reply.json();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]["sample_classes"],
              nlohmann::json::parse(R"({"name":"Basic 1","sample_schools":{"name":"School"}})"));
    EXPECT_EQ(rows[0]["sample_profiles"], nlohmann::json::parse(R"({"motto":"Hi"})"));
    EXPECT_TRUE(rows[1]["sample_profiles"].is_null());
    EXPECT_TRUE(rows[3]["sample_classes"].is_null()); // Yaw has no class

    // Seen from the class the relation has many rows, so the embed is an array. The alias "pupils"
    // is also the prefix that aims an order at the embedded rows: descending puts Kofi before Ama.
    const Reply classes = client.get(
        "/rest/v1/sample_classes?school_id=eq." + school.id +
        "&select=name,pupils:sample_students(full_name)&order=name&pupils.order=full_name.desc");
    ASSERT_EQ(classes.status, 200) << classes.body;
    EXPECT_EQ(
        classes.json(),
        nlohmann::json::parse(
            R"([{"name":"Basic 1","pupils":[{"full_name":"Kofi Boateng"},{"full_name":"Ama Mensah"}]},
            {"name":"Basic 2","pupils":[{"full_name":"Esi (Jr), Owusu"}]}])"));
}

TEST_F(RestReadTest, InnerEmbedsDropParentsAndEmbeddedFiltersNarrowChildren) {
    // With !inner a filter on the embed also removes parents: only Esi is in the class of level 2,
    // so the other three students disappear.
    const Reply inner = client.get(
        students("select=full_name,sample_classes!inner(name)&sample_classes.level=eq.2"));
    ASSERT_EQ(inner.status, 200) << inner.body;
    EXPECT_THAT(names(inner), ElementsAre("Esi (Jr), Owusu"));

    // Without !inner the same kind of filter thins out the children alone. Kofi is the one
    // inactive student, so Basic 2 stays in the reply with an empty array.
    const Reply outer = client.get(
        "/rest/v1/sample_classes?school_id=eq." + school.id +
        "&select=name,sample_students(full_name)&sample_students.active=is.false&order=name");
    ASSERT_EQ(outer.status, 200) << outer.body;
    EXPECT_EQ(
        outer.json(),
        nlohmann::json::parse(
            R"([{"name":"Basic 1","sample_students":[{"full_name":"Kofi Boateng"}]},{"name":"Basic 2","sample_students":[]}])"));

    // The same filter with !inner drops Basic 2, whose one pupil is active, and leaves one class.
    const Reply innerMany =
        client.get("/rest/v1/sample_classes?school_id=eq." + school.id +
                   "&select=name,sample_students!inner(full_name)&sample_students.active=is.false");
    EXPECT_EQ(innerMany.json().size(), 1u) << innerMany.body;
}

TEST_F(RestReadTest, AmbiguousEmbedsNeedAConstraintHint) {
    const std::string path = "/rest/v1/sample_transfers?school_id=eq." + school.id + "&select=id,";
    // A transfer refers to students twice, through from_student_id and to_student_id, so the table
    // name alone doesn't settle which key to follow. The request is refused before this test has
    // added any transfer.
    const Reply ambiguous = client.get(path + "sample_students(full_name)");
    EXPECT_EQ(ambiguous.status, 300);
    EXPECT_EQ(ambiguous.json()["code"], "PGRST201");
    EXPECT_EQ(ambiguous.json()["message"], "Could not embed because more than one relationship was "
                                           "found for 'sample_transfers' and 'sample_students'");

    TestBackend::get().sql(
        "INSERT INTO public.sample_transfers (school_id, from_student_id, to_student_id) "
        "VALUES ($1::uuid, $2::uuid, $3::uuid) RETURNING id",
        {QString::fromStdString(school.id), QString::fromStdString(ama),
         QString::fromStdString(kofi)});
    // The name after "!" is the foreign key constraint to follow. The aliases keep the two embeds
    // of one table apart in the JSON.
    const Reply hinted =
        client.get(path + "source:sample_students!sample_transfers_from_student_id_fkey(full_name),"
                          "target:sample_students!sample_transfers_to_student_id_fkey(full_name)");
    ASSERT_EQ(hinted.status, 200) << hinted.body;
    EXPECT_EQ(hinted.json()[0]["source"]["full_name"], "Ama Mensah");
    EXPECT_EQ(hinted.json()[0]["target"]["full_name"], "Kofi Boateng");

    // With no relationship at all the status is 400, not the 300 of an ambiguous one.
    const Reply none = client.get("/rest/v1/sample_classes?select=name,sample_notes(body)");
    EXPECT_EQ(none.status, 400);
    EXPECT_EQ(none.json()["code"], "PGRST200");
}

TEST_F(RestReadTest, FiltersMatchTheirOperators) {
    struct Case {
        std::string filter;
        std::vector<std::string> expected;
    };
    // Comparisons skip null: fee=lt.20 finds Yaw's 0 but not Kofi's missing fee. In like patterns
    // * is the wildcard, and %5C is a backslash that makes the underscore literal. Double quotes
    // (%22) protect commas and parentheses inside a list, while a plain eq takes "x,y" whole. An
    // empty in.() matches nothing. cd means "contained by", so Esi and Yaw with no tags match and
    // Kofi's extra "football" rules him out. In the last case the names bring Esi and Yaw, the
    // class Ama and Kofi.
    const std::vector<Case> cases = {
        {"full_name=eq.Ama%20Mensah", {"Ama Mensah"}},
        {"full_name=neq.Ama%20Mensah", {"Kofi Boateng", "Esi (Jr), Owusu", "Yaw_Darko"}},
        {"fee=gt.20", {"Ama Mensah"}},
        {"fee=gte.20", {"Ama Mensah", "Esi (Jr), Owusu"}},
        {"fee=lt.20", {"Yaw_Darko"}},
        {"fee=lte.0", {"Yaw_Darko"}},
        {"born=lt.2015-01-01", {"Kofi Boateng"}},
        {"full_name=like.*Mensah", {"Ama Mensah"}},
        {"full_name=ilike.*BOAT*", {"Kofi Boateng"}},
        {"full_name=like.Yaw%5C_*", {"Yaw_Darko"}},
        {"fee=is.null", {"Kofi Boateng"}},
        {"note=not.is.null", {"Ama Mensah", "Kofi Boateng", "Esi (Jr), Owusu"}},
        {"active=is.false", {"Kofi Boateng"}},
        {"active=is.true&fee=not.eq.0", {"Ama Mensah", "Esi (Jr), Owusu"}},
        {"full_name=in.(Ama%20Mensah,%22Esi%20(Jr),%20Owusu%22)",
         {"Ama Mensah", "Esi (Jr), Owusu"}},
        {"full_name=not.in.(Ama%20Mensah)", {"Kofi Boateng", "Esi (Jr), Owusu", "Yaw_Darko"}},
        {"full_name=in.()", {}},
        {"tags=cs.%5B%22choir%22%5D", {"Ama Mensah", "Kofi Boateng"}},
        {"tags=cd.%5B%22choir%22%5D", {"Ama Mensah", "Esi (Jr), Owusu", "Yaw_Darko"}},
        {"note=eq.x,y", {"Esi (Jr), Owusu"}},
        {"or=(fee.is.null,full_name.eq.Yaw_Darko)", {"Kofi Boateng", "Yaw_Darko"}},
        {"or=(fee.gt.50,and(active.is.false,born.gte.2014-01-01))", {"Ama Mensah", "Kofi Boateng"}},
        {"not.or=(fee.is.null,fee.eq.0)", {"Ama Mensah", "Esi (Jr), Owusu"}},
        {"or=(full_name.in.(%22Esi%20(Jr),%20Owusu%22,Yaw_Darko),class_id.eq." + basic1 + ")",
         {"Ama Mensah", "Kofi Boateng", "Esi (Jr), Owusu", "Yaw_Darko"}},
    };
    for (const auto& c : cases) {
        const Reply reply = client.get(students("select=full_name&" + c.filter));
        ASSERT_EQ(reply.status, 200) << c.filter << ": " << reply.body;
        // Compared without regard to order, because these requests ask for none.
        EXPECT_THAT(names(reply), UnorderedElementsAreArray(c.expected)) << c.filter;
    }
}

TEST_F(RestReadTest, MalformedValuesAndUnknownNamesAreRefused) {
    struct Case {
        std::string path;
        int status;
        std::string code;
    };
    // The PGRST codes mark requests refused for their form or for an unknown table; the others are
    // PostgreSQL error codes. "lots" is not a number at all (22P02), whereas 2020-13-45 reads as a
    // date with its fields out of range (22008). PGRST108 comes from filtering on a table that the
    // select doesn't embed.
    const std::vector<Case> cases = {
        {students("fee=eq.lots"), 400, "22P02"},
        {students("born=gt.2020-13-45"), 400, "22008"},
        {students("id=eq.not-a-uuid"), 400, "22P02"},
        {students("select=nickname"), 400, "42703"},
        {students("nickname=eq.x"), 400, "42703"},
        {students("fee=between.1"), 400, "PGRST100"},
        {students("select=full_name,(x"), 400, "PGRST100"},
        {students("order=full_name.sideways"), 400, "PGRST100"},
        {students("limit=-1"), 400, "PGRST100"},
        {students("sample_classes.name=eq.x"), 400, "PGRST108"},
        {"/rest/v1/no_such_table", 404, "PGRST205"},
    };
    for (const auto& c : cases) {
        const Reply reply = client.get(c.path);
        EXPECT_EQ(reply.status, c.status) << c.path << ": " << reply.body;
        EXPECT_EQ(reply.json().value("code", ""), c.code) << c.path;
    }
}

TEST_F(RestReadTest, OrdersOnSeveralColumnsWithNullPlacement) {
    // Fees run 100.5, 20, 0, null; nullslast keeps Kofi at the end despite the descending order.
    EXPECT_THAT(names(client.get(students("select=full_name&order=fee.desc.nullslast,full_name"))),
                ElementsAre("Ama Mensah", "Esi (Jr), Owusu", "Yaw_Darko", "Kofi Boateng"));
    // Without a placement, descending order puts nulls first, as PostgreSQL does, so Kofi moves to
    // the front.
    EXPECT_THAT(names(client.get(students("select=full_name&order=fee.desc"))),
                ElementsAre("Kofi Boateng", "Ama Mensah", "Esi (Jr), Owusu", "Yaw_Darko"));
    // Yaw has no class and leads. The others sort by class id, and the test doesn't assume which
    // class has the lower one, so their places are left open.
    EXPECT_THAT(
        names(client.get(students("select=full_name&order=class_id.asc.nullsfirst,born.asc"))),
        testing::ElementsAre("Yaw_Darko", testing::_, testing::_, testing::_));
}

TEST_F(RestReadTest, PagesWithLimitOffsetRangeAndCounts) {
    // Offset 1 skips Ama and limit 2 takes Esi and Kofi. Content-Range counts from zero with both
    // ends included, and the total of 4 ignores the paging.
    const Reply page = client.get(students("select=full_name&order=full_name&limit=2&offset=1"),
                                  {{"Prefer", "count=exact"}});
    EXPECT_THAT(names(page), ElementsAre("Esi (Jr), Owusu", "Kofi Boateng"));
    EXPECT_EQ(page.header("Content-Range"), "1-2/4");

    // The Range header pages like limit and offset: 2-3 is the third and fourth row. With no count
    // asked for, the total is "*".
    const Reply ranged = client.get(students("select=full_name&order=full_name"),
                                    {{"Range", "2-3"}, {"Range-Unit", "items"}});
    EXPECT_THAT(names(ranged), ElementsAre("Kofi Boateng", "Yaw_Darko"));
    EXPECT_EQ(ranged.header("Content-Range"), "2-3/*");

    const Reply counted = client.head(students("select=full_name"), {{"Prefer", "count=exact"}});
    EXPECT_EQ(counted.status, 200);
    EXPECT_TRUE(counted.body.empty());
    EXPECT_EQ(counted.header("Content-Range"), "0-3/4");

    // An empty page has no first or last row, so "*" stands for the range while the total is still
    // given.
    const Reply none =
        client.get(students("select=full_name&limit=0"), {{"Prefer", "count=exact"}});
    EXPECT_EQ(none.body, "[]");
    EXPECT_EQ(none.header("Content-Range"), "*/4");
}

TEST_F(RestReadTest, PagesWithEmbedsKeepOrderCountsAndInnerFilters) {
    // The inner filter comes before paging and counting: level 1 leaves Kofi and Ama, offset 1
    // skips Kofi, and the total is 2 rather than 4.
    const Reply page = client.get(students("select=full_name,sample_classes!inner(name)"
                                           "&sample_classes.level=eq.1&order=full_name.desc"
                                           "&limit=1&offset=1"),
                                  {{"Prefer", "count=exact"}});
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_EQ(page.json(),
              nlohmann::json::parse(
                  R"([{"full_name":"Ama Mensah","sample_classes":{"name":"Basic 1"}}])"));
    EXPECT_EQ(page.header("Content-Range"), "1-1/2");

    // Ascending fees are 0, 20, 100.5, null, so the first two are Yaw and Esi. Neither has a
    // profile, yet a plain embed keeps them and the total stays 4.
    const Reply ranged = client.get(students("select=full_name,sample_profiles(motto)&order=fee"),
                                    {{"Range", "0-1"}, {"Prefer", "count=exact"}});
    EXPECT_THAT(names(ranged), ElementsAre("Yaw_Darko", "Esi (Jr), Owusu"));
    EXPECT_EQ(ranged.header("Content-Range"), "0-1/4");

    // The embedded limit applies per class. A single limit over all pupils would leave Basic 2
    // without Esi.
    const Reply firstPupils = client.get("/rest/v1/sample_classes?school_id=eq." + school.id +
                                         "&select=name,pupils:sample_students(full_name)&order=name"
                                         "&pupils.order=full_name&pupils.limit=1");
    EXPECT_EQ(firstPupils.json(),
              nlohmann::json::parse(R"([{"name":"Basic 1","pupils":[{"full_name":"Ama Mensah"}]},
                                        {"name":"Basic 2","pupils":[{"full_name":"Esi (Jr), Owusu"}]}])"));
}

TEST_F(RestReadTest, SingleObjectAcceptNeedsExactlyOneRow) {
    const httplib::Headers single = {{"Accept", "application/vnd.pgrst.object+json"}};
    const Reply one = client.get(students("select=full_name&full_name=eq.Yaw_Darko"), single);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.json(), nlohmann::json::parse(R"({"full_name":"Yaw_Darko"})"));
    // The first filter matches no row and the second three (Ama, Esi, Yaw); both get the same
    // refusal.
    for (const std::string filter : {"full_name=eq.Nobody", "active=is.true"}) {
        const Reply reply = client.get(students("select=full_name&" + filter), single);
        EXPECT_EQ(reply.status, 406) << filter;
        EXPECT_EQ(reply.json()["code"], "PGRST116");
        EXPECT_EQ(reply.json()["message"], "JSON object requested, multiple (or no) rows returned");
    }
}

TEST_F(RestReadTest, AcceptsVeryLongFilterLists) {
    // Ama's id comes first and the filler id repeats, at 37 characters a time, until the list
    // passes 140 KiB. The filler matches no student, so one row shows that the long list was
    // accepted and still applied.
    std::string ids = ama;
    while (ids.size() < 140 * 1024)
        ids += ",00000000-0000-4000-8000-000000000000";
    const Reply reply = client.get(students("select=full_name&id=in.(" + ids + ")"));
    ASSERT_EQ(reply.status, 200) << reply.body.substr(0, 200);
    EXPECT_THAT(names(reply), ElementsAre("Ama Mensah"));

    // At 300 KiB the request target is refused with 414, so the accepted length ends somewhere
    // between the two sizes.
    std::string tooLong(300 * 1024, 'a');
    EXPECT_EQ(client.get(students("full_name=eq." + tooLong)).status, 414);
}

} // namespace
} // namespace velmora::test
