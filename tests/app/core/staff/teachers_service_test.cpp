// TeachersService against the local backend: the school's teachers, a class's teacher, teaching
// assignments and the removal of a teacher.
#include "app/core/school/classes_service.h"
#include "app/core/school/subjects_service.h"
#include "app/core/staff/teachers_service.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::school::ClassesService;
using app::school::SubjectsService;
using app::staff::TeachersService;

// Drives the teacher, class and subject services as the administrator of a newly created school,
// against the test backend. The one test is a single sequence: the ids of the staff account, year,
// class and subject made at the start feed the later calls, and each step relies on the rows left
// by those before it. Reordering the steps therefore changes what the later checks see.
class TeachersServiceTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in declaration order, and the three
    // services below dereference this school's client.
    TestSchool school = TestSchool::create();
    TeachersService service{*school.admin.client};
    ClassesService classes{*school.admin.client};
    SubjectsService subjects{*school.admin.client};
};

TEST_F(TeachersServiceTest, ClassTeacherTeachersAndAssignments) {
    const StaffAccount teacher = school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kofi"));
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    const QString basic7 = school.addClass(QStringLiteral("Basic 7"), 7);
    runTask(subjects.addSubject(QStringLiteral("SCI"), QStringLiteral("Science"),
                                QStringLiteral("JHS")));
    // The id is read back from the list; first() is enough because the test adds a single subject.
    const QString science =
        runTask(subjects.subjects()).first().toObject().value(QStringLiteral("id")).toString();

    const QJsonArray teachers = runTask(service.teachers());
    ASSERT_EQ(teachers.size(), 1); // the administrator is not a teacher here
    EXPECT_EQ(teachers.first().toObject().value(QStringLiteral("id")).toString(), teacher.userId);

    // The first argument is true together with a teacher and false together with nullopt, which
    // clears the class teacher again.
    runTask(classes.assignClassTeacher(true, basic7, teacher.userId, year));
    auto row = runTask(classes.classTeacherAssignment(basic7, year));
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->value(QStringLiteral("can_register_learners")).toBool());
    runTask(classes.assignClassTeacher(false, basic7, std::nullopt, year));
    EXPECT_FALSE(runTask(classes.classTeacherAssignment(basic7, year)).has_value());

    // The subject exists in the school but is not yet offered in Basic 7, so the assignment is
    // refused until addSubjectToClass has run.
    EXPECT_EQ(
        failureOf(service.replaceAssignments({{basic7, science}}, teacher.userId, year)),
        QStringLiteral(
            "Select an active subject for each class (the subject is not offered in that class)."));
    runTask(classes.addSubjectToClass(basic7, science));
    runTask(service.replaceAssignments({{basic7, science}}, teacher.userId, year));
    const QJsonArray assigned = runTask(service.assignments());
    ASSERT_EQ(assigned.size(), 1);
    // The row embeds the teacher's account, so the name is there without a second lookup.
    EXPECT_EQ(assigned.first()
                  .toObject()
                  .value(QStringLiteral("school_users"))
                  .toObject()
                  .value(QStringLiteral("full_name"))
                  .toString(),
              QStringLiteral("Kofi"));
    // 23505 is PostgreSQL's unique violation: the same class, subject, teacher and year are
    // already stored.
    EXPECT_EQ(errorCodeOf(service.addAssignment(basic7, science, teacher.userId, year)),
              QStringLiteral("23505"));
    // Replacing with an empty list clears this teacher's assignments for the year, which lets the
    // add that just failed succeed below.
    runTask(service.replaceAssignments({}, teacher.userId, year));
    EXPECT_EQ(runTask(service.assignments()).size(), 0);
    runTask(service.addAssignment(basic7, science, teacher.userId, year));
    runTask(service.deleteAssignment(
        runTask(service.assignments()).first().toObject().value(QStringLiteral("id")).toString()));
    EXPECT_EQ(runTask(service.assignments()).size(), 0);

    runTask(service.removeTeacher(teacher.userId));
    EXPECT_EQ(runTask(service.teachers()).size(), 0);
    // The administrator's account belongs to the school but is no teacher, so the removal is
    // refused with its own message.
    EXPECT_EQ(
        failureOf(service.removeTeacher(school.admin.userId)),
        QStringLiteral(
            "Teacher removal is not possible: this account is not a teacher of your school."));
}

} // namespace
} // namespace velmora::test
