// The houses service against the local backend: assignments of up to 500 learners, removal, and
// the server's refusals for another school's learner and for a teacher.
#include "app/core/houses/house_records.h"
#include "app/core/houses/school_house_service.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::houses::houseRecords;
using app::houses::SchoolHouseService;

// Runs the service first as a school administrator and then as a teacher, and checks the writes
// through member counts in freshly loaded snapshots. Both helpers look a house up by name in such
// a snapshot: one gives the id that assign takes, or an empty string when the name is not found,
// the other the member count. The steps depend on their order, because later counts build on
// earlier assignments.
QString houseNamed(const QJsonObject& snapshot, const QString& name) {
    for (const QJsonObject& house : houseRecords(snapshot.value("houses")))
        if (house["name"] == name)
            return house["id"].toString();
    return {};
}

// Gives -1 for a house that is not found, so that it cannot be mistaken for a house with 0
// members.
int membersOf(const QJsonObject& snapshot, const QString& name) {
    for (const QJsonObject& house : houseRecords(snapshot.value("houses")))
        if (house["name"] == name)
            return house["member_count"].toInt();
    return -1;
}

TEST(SchoolHouseServiceTest, AssignsUpTo500LearnersAndTheServerGuardsTheRest) {
    const TestSchool school = TestSchool::create(QStringLiteral("Hill View Basic School"));
    // Makes one learner more than the limit, so the same list serves the refused call and, cut by
    // one, the largest accepted call.
    const QJsonArray made = TestBackend::get().sql(
        "INSERT INTO public.students (school_id, full_name) SELECT $1::uuid, "
        "'Learner ' || n FROM generate_series(1, 501) n RETURNING id",
        {school.id});
    QStringList ids;
    for (const QJsonValue& row : made)
        ids.append(row["id"].toString());
    SchoolHouseService admin{*school.admin.client};
    const QJsonObject snapshot = runTask(admin.load());
    EXPECT_EQ(snapshot.value("can_write"), true);
    EXPECT_EQ(houseRecords(snapshot.value("houses")).size(), 4) << "four houses are seeded";
    const QString red = houseNamed(snapshot, QStringLiteral("Red House"));
    const QString blue = houseNamed(snapshot, QStringLiteral("Blue House"));

    // Had this call assigned its 501 learners, the count checked below would be 501 and not 500.
    EXPECT_EQ(failureOf(admin.assign(ids, red)), "Assign at most 500 learners at a time.");
    runTask(admin.assign(ids.mid(0, 500), red));
    EXPECT_EQ(membersOf(runTask(admin.load()), QStringLiteral("Red House")), 500);
    // A learner who already has a house is moved, and nullopt takes one out: 500 - 1 - 1 leaves
    // 498 in red and 1 in blue.
    runTask(admin.assign({ids[0]}, blue));
    runTask(admin.assign({ids[1]}, std::nullopt));
    const QJsonObject after = runTask(admin.load());
    EXPECT_EQ(membersOf(after, QStringLiteral("Red House")), 498);
    EXPECT_EQ(membersOf(after, QStringLiteral("Blue House")), 1);

    const TestSchool other = TestSchool::create(QStringLiteral("Other Basic School"));
    const QString stranger = other.addStudent(QStringLiteral("Kofi Boateng"));
    // One foreign id is enough for a refusal, even next to a learner of the school.
    EXPECT_EQ(failureOf(admin.assign({ids[2], stranger}, red)),
              "A selected learner does not belong to your school.");
    const StaffAccount teacher =
        school.addStaff(QStringLiteral("teacher"), QStringLiteral("Yaw Teacher"));
    SchoolHouseService teacherService{*teacher.client};
    EXPECT_EQ(runTask(teacherService.load()).value("can_write"), false);
    EXPECT_EQ(failureOf(teacherService.assign({ids[2]}, red)),
              "Only a school administrator can assign school houses.");
}

} // namespace
} // namespace velmora::test
