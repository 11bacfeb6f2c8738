// One teacher's assignment changes for a year through the backend: saved together or not at all.
#include "app/core/staff/teachers_service.h"
#include "tests/support/results_school.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::staff::TeachersService;
using app::staff::TeachingAssignmentItem;

// The teacher's subjects of the year, sorted by name.
QStringList subjectsOf(TeachersService& service, const QString& teacherId) {
    // Goes through the service's own read, so it shows what the client given to it can see. Years
    // are not filtered and repeats are kept: a subject held in two classes would be listed twice.
    // Sorting makes the result independent of the order of the rows.
    QStringList names;
    for (const QJsonValue& value : runTask(service.assignments())) {
        const QJsonObject row = value.toObject();
        if (row.value(QStringLiteral("teacher_user_id")).toString() == teacherId)
            names.append(row.value(QStringLiteral("subjects")).toObject().value("name").toString());
    }
    names.sort();
    return names;
}

TEST(ChangeAssignmentsTest, AdditionsAndRemovalsAreSavedTogetherOrNotAtAll) {
    const ResultsSchool hill = ResultsSchool::create(QStringLiteral("Hill School"), {});
    TeachersService service(*hill.school.admin.client);
    const QString teacher = hill.teacher.userId;
    ASSERT_EQ(subjectsOf(service, teacher), QStringList({"Mathematics"}));
    // Takes the first row without looking at its teacher, so the test needs the new school to
    // start with this one assignment.
    const QString mathsRow =
        runTask(service.assignments()).first().toObject().value(QStringLiteral("id")).toString();

    // A refused addition keeps the removal from being saved.
    const QString french = TestBackend::get()
                               .sql(QStringLiteral("INSERT INTO public.subjects (school_id, name, "
                                                   "code) VALUES ($1::uuid, 'French', 'FRE') "
                                                   "RETURNING id"),
                                    {hill.school.id})
                               .first()
                               .toObject()
                               .value(QStringLiteral("id"))
                               .toString();
    // Science alone could be added, but French was put into the subjects table without being
    // linked to the class, so it is refused. The request also removes Mathematics, which lets the
    // next check tell whether any part of it was kept.
    EXPECT_EQ(
        failureOf(service.changeAssignments(teacher, hill.year,
                                            {TeachingAssignmentItem{hill.classId, hill.science},
                                             TeachingAssignmentItem{hill.classId, french}},
                                            {mathsRow})),
        QStringLiteral("Select an active subject for this class."));
    // Still Mathematics alone: neither the valid addition nor the removal outlived the refusal.
    EXPECT_EQ(subjectsOf(service, teacher), QStringList({"Mathematics"}));

    // The same request without French goes through, which shows that French was the sole reason
    // for the refusal above.
    runTask(service.changeAssignments(
        teacher, hill.year, {TeachingAssignmentItem{hill.classId, hill.science}}, {mathsRow}));
    EXPECT_EQ(subjectsOf(service, teacher), QStringList({"Science"}));

    // Uses the teacher's own client with nothing to add or remove. The refusal still comes, so it
    // depends on who asks and not on whether anything would change.
    TeachersService teachers(*hill.teacher.client);
    EXPECT_EQ(failureOf(teachers.changeAssignments(teacher, hill.year, {}, {})),
              QStringLiteral("Only a school administrator can change teaching assignments."));
}

} // namespace
} // namespace velmora::test
