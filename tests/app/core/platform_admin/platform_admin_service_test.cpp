// The platform console's service against the local backend: the operator suspends and restores
// a school; administrators and teachers are refused every console procedure; arguments are
// checked before anything is sent.
#include "app/core/platform_admin/platform_admin_presentation.h"
#include "app/core/platform_admin/platform_admin_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::platform_admin::PlatformAdminService;

// A school that is not listed gives an empty object. Its fields then read as undefined, so the
// expectations that follow fail with a message and nothing crashes.
QJsonObject schoolRow(const QJsonArray& schools, const QString& id) {
    for (const QJsonValue& row : schools)
        if (row["school_id"].toString() == id)
            return row.toObject();
    return {};
}

// The steps share one school and build on each other: the suspension must be in place before the
// administrator's write is tried, and the restoring comes last.
TEST(PlatformAdminServiceTest, TheOperatorSuspendsAndRestoresASchool) {
    const TestSchool hill = TestSchool::create(QStringLiteral("Hill School"));
    const StaffAccount teacher = hill.addStaff("teacher", "Ama Owusu");
    const StaffAccount support = platformOperator("Kojo Support");
    PlatformAdminService console{*support.client};

    const QJsonObject before = runTask(console.analytics());
    // A lower bound, because the total may take in schools other than the one made here.
    EXPECT_GE(app::platform_admin::countOf(before["schools_total"]), 1);
    const QJsonObject listed = schoolRow(runTask(console.schools()), hill.id);
    EXPECT_EQ(listed["school_name"], "Hill School");
    // The administrator that comes with the school and the added teacher make two; the operator is
    // not counted.
    EXPECT_EQ(listed["staff_count"], 2);
    EXPECT_EQ(listed["platform_status"], "active");

    // The reason is measured after trimming: " abcd " is six characters long but leaves four, one
    // short of the five needed.
    EXPECT_EQ(failureOf(console.setSchoolStatus(hill.id, "suspended", QStringLiteral(" abcd "))),
              "Enter a suspension reason of at least five characters.");
    // A status other than the two known ones is refused with its own sentence, even though no
    // reason is given either.
    EXPECT_EQ(failureOf(console.setSchoolStatus(hill.id, "closed", std::nullopt)),
              "Choose Active or Suspended.");
    // The reason is stored trimmed, as both the operator's details and the administrator's own
    // read show below.
    runTask(console.setSchoolStatus(hill.id, "suspended", QStringLiteral("  Fees unpaid  ")));
    const QJsonObject details = runTask(console.schoolDetails(hill.id));
    EXPECT_EQ(details["school"].toObject()["suspension_reason"], "Fees unpaid");
    // The school's status has been changed once so far, as the two refused calls before it left no
    // entry in front of this one.
    EXPECT_EQ(details["audit"].toArray().at(0)["action"], "platform.school_suspended");
    EXPECT_EQ(details["staff"].toArray().size(), 2);

    // The administrator still reads its school but cannot write.
    const QJsonArray seen = runTask(hill.admin.client->from("schools")
                                        .select("platform_status,suspension_reason")
                                        .eq("id", hill.id)
                                        .execute());
    // Stops the test here if the row is hidden from the administrator, since the next line reads
    // the first element.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0]["suspension_reason"], "Fees unpaid");
    EXPECT_EQ(failureOf(hill.admin.client->rpc("create_support_ticket",
                                               {{"p_category", "other"},
                                                {"p_subject", "Why suspended?"},
                                                {"p_description", "We were suspended."},
                                                {"p_priority", "normal"},
                                                {"p_current_route", "/"},
                                                {"p_school_name", ""},
                                                {"p_diagnostics", QJsonObject()}})),
              "This school workspace is suspended. Changes are not allowed.");

    // Restoring needs no reason and also clears the one stored at the suspension.
    runTask(console.setSchoolStatus(hill.id, "active", std::nullopt));
    const QJsonObject restored = schoolRow(runTask(console.schools()), hill.id);
    EXPECT_EQ(restored["platform_status"], "active");
    // Compares with a JSON null. A missing key would read as undefined, which is not equal to
    // null, so the field must still be present in the row.
    EXPECT_EQ(restored["suspension_reason"], QJsonValue());
}

// 42501 is PostgreSQL's code for insufficient privilege. The test compares the code and not a
// sentence, so a change of wording does not break it.
TEST(PlatformAdminServiceTest, SchoolStaffAreRefusedEveryConsoleProcedure) {
    const TestSchool hill = TestSchool::create(QStringLiteral("Hill School"));
    const StaffAccount teacher = hill.addStaff("teacher", "Ama Owusu");
    // The loop takes pointers, so the accounts with their clients are used in place. Administrator
    // and teacher go through the same four calls.
    for (const StaffAccount* account : {&hill.admin, &teacher}) {
        PlatformAdminService console{*account->client};
        EXPECT_EQ(errorCodeOf(console.analytics()), "42501");
        EXPECT_EQ(errorCodeOf(console.schools()), "42501");
        EXPECT_EQ(errorCodeOf(console.schoolDetails(hill.id)), "42501");
        // Status and reason would both pass the checks made before sending, so the refusal here
        // comes from the server and not from the service.
        EXPECT_EQ(errorCodeOf(
                      console.setSchoolStatus(hill.id, "suspended", QStringLiteral("Fees unpaid"))),
                  "42501");
    }
    // Read by SQL directly, because neither account can ask the console. It shows that the two
    // refused suspensions changed nothing in the table.
    EXPECT_EQ(TestBackend::get()
                  .sql("SELECT platform_status FROM public.schools WHERE id = $1::uuid", {hill.id})
                  .at(0)["platform_status"],
              "active");
}

} // namespace
} // namespace velmora::test
