// ClassesService against the local backend: the caller's school, classes, their subject links
// and usage, the standard structure, a teacher's read-only view and the other school's rows.
#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/learners/learners_service.h"
#include "app/core/reports/report_service.h"
#include "app/core/school/classes_service.h"
#include "app/core/school/subjects_service.h"
#include "app/core/staff/teachers_service.h"
#include "platform/backend/backend_client.h"
#include "tests/server/gateway_client.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::learners::LearnersService;
using app::school::ClassesService;
using app::school::SubjectsService;
using app::staff::TeachersService;

// The checks compare this text exactly, so a change to its wording in the application has to be
// repeated here.
const QString kNoProfile = QStringLiteral("Your school profile could not be found.");

// Names keep the order of the rows, so comparing the result with a list also checks sorting. A row
// without a text name gives an empty string instead of being skipped, so the sizes still match.
QStringList namesOf(const QJsonArray& rows) {
    QStringList names;
    for (const QJsonValue& row : rows)
        names.append(row.toObject().value(QStringLiteral("name")).toString());
    return names;
}

// GoogleTest builds a new fixture object for every test, so each one starts with its own school
// and no classes left over from another. The school must be declared before the service: members
// are initialised in declaration order, and the service is built from the school's admin client.
class ClassesServiceTest : public ::testing::Test {
protected:
    TestSchool school = TestSchool::create();
    ClassesService service{*school.admin.client};
};

// This is a plain TEST because it must run without a signed-in school, which the fixture would
// create.
TEST(ClassesServiceSignedOut, HasNoProfileAndRefusesSchoolReads) {
    auto client = signedOutClient();
    ClassesService service(*client);
    const app::Caller caller = runTask(app::Caller::read(*client));
    EXPECT_FALSE(caller.hasProfile());
    EXPECT_FALSE(caller.isAdmin());
    EXPECT_EQ(failureOf(service.classes()), kNoProfile);
    // Level 4 and the name Basic 4 are valid input, so the missing profile is the only reason left
    // for a refusal. Reads and writes must stop with the same message.
    EXPECT_EQ(failureOf(service.addClass(4, QStringLiteral("Basic 4"))), kNoProfile);
    EXPECT_EQ(failureOf(LearnersService(*client).students()), kNoProfile);
}

TEST_F(ClassesServiceTest, TheCallerNamesTheSchoolAndItsRow) {
    const app::Caller caller = runTask(app::Caller::read(*school.admin.client));
    ASSERT_TRUE(caller.hasProfile());
    EXPECT_EQ(caller.schoolId(), school.id);
    // The row is optional, so its presence is asserted before it is dereferenced below. The school
    // code ties the row to the fixture's own school.
    const auto row = runTask(app::reports::ReportService(*school.admin.client).school());
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(QStringLiteral("school_code")).toString(), school.code);
    EXPECT_TRUE(caller.isAdmin());
    EXPECT_EQ(caller.school().id(), school.id);
}

TEST_F(ClassesServiceTest, ClassNameAndLevelChecks) {
    // The padding has to be gone once the name is stored: the clash with "basic 4" and the final
    // lookup of "Basic 4" both depend on it.
    runTask(service.addClass(4, QStringLiteral("  Basic 4  ")));
    school.addClass(QStringLiteral("Basic 6"), 6);
    // Archives the class directly in the table, so the archived-name case does not depend on
    // setClassActive().
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.classes SET active = false WHERE school_id = "
                       "$1::uuid AND name = 'Basic 6' RETURNING id"),
        {school.id});
    struct Case {
        int level;
        QString name;
        QString message;
    };
    // Levels 1 and 10 lie just outside the accepted range of 2 to 9. The blank name is paired with
    // the bad level 10 on purpose: the expected message is about the name, which fixes that the
    // name is checked before the level. The last two cases differ from stored names only in letter
    // case, and an archived clash gets its own advice.
    const QList<Case> cases{
        {1, QStringLiteral("Basic 1"),
         QStringLiteral("Basic level must be between Basic 2 and Basic 9.")},
        {10, QStringLiteral("Basic 10"),
         QStringLiteral("Basic level must be between Basic 2 and Basic 9.")},
        {10, QStringLiteral("   "), QStringLiteral("Class name is required.")},
        {4, QStringLiteral("basic 4"), QStringLiteral("A class named \"basic 4\" already exists.")},
        {6, QStringLiteral("BASIC 6"),
         QStringLiteral("A class named \"BASIC 6\" already exists in archived classes. Restore it "
                        "instead of creating another one.")},
    };
    // The message quotes the name as it was typed, not as it is stored: adding "basic 4" reports
    // "basic 4" although the row says "Basic 4".
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(service.addClass(c.level, c.name)), c.message) << c.name.toStdString();
    // Pattern characters in a name are compared literally.
    for (const QString& name : {QStringLiteral("Basic _"), QStringLiteral("Basic %"),
                                QStringLiteral("Basic*"), QStringLiteral("B\\asic 4")})
        EXPECT_EQ(failureOf(service.addClass(5, name)), QString()) << name.toStdString();
    // Read as patterns, "Basic _" and "Basic %" would have matched the stored "Basic 4" and been
    // refused. This line checks the other side: treating the characters literally must not switch
    // off the case-insensitive comparison, so "basic*" still collides with the "Basic*" added in
    // the loop.
    EXPECT_EQ(failureOf(service.addClass(5, QStringLiteral("basic*"))),
              QStringLiteral("A class named \"basic*\" already exists."));
    EXPECT_TRUE(namesOf(runTask(service.classes())).contains(QStringLiteral("Basic 4")));
}

TEST_F(ClassesServiceTest, UpdateKeepsItsOwnNameAndRefusesAnother) {
    const QString basic4 = school.addClass(QStringLiteral("Basic 4"), 4);
    school.addClass(QStringLiteral("Basic 5"), 5);
    // The only class with a matching name is the one being updated, so the duplicate check has to
    // leave that row out. Otherwise a class could not be saved without changing its name.
    EXPECT_EQ(failureOf(service.updateClass(basic4, 4, QStringLiteral("basic 4"))), QString());
    // Here the match is a different row, and the wording starts with "Another class" to set it
    // apart from the message of addClass().
    EXPECT_EQ(failureOf(service.updateClass(basic4, 4, QStringLiteral("Basic 5"))),
              QStringLiteral("Another class named \"Basic 5\" already exists."));
}

TEST_F(ClassesServiceTest, ClassesOrderAndArchive) {
    const QString basic2 = school.addClass(QStringLiteral("Basic 2"), 2);
    school.addClass(QStringLiteral("Basic 9"), 9);
    school.addClass(QStringLiteral("Basic 9 Gold"), 9);
    runTask(service.setClassActive(basic2, false));
    // Both remaining classes are level 9, and the one created later with the longer name comes
    // first, so the list follows neither creation order nor ascending names. Basic 2 is missing
    // because it is archived.
    EXPECT_EQ(namesOf(runTask(service.classes())),
              QStringList({QStringLiteral("Basic 9 Gold"), QStringLiteral("Basic 9")}));
    // Passing true brings archived classes back into the list. Basic 2 then stands after both
    // level 9 classes.
    EXPECT_EQ(namesOf(runTask(service.classes(true))).last(), QStringLiteral("Basic 2"));
}

// The two classes get the same subject link and differ only in an enrolment. This shows that a
// link alone does not block deletion, while an enrolment does.
TEST_F(ClassesServiceTest, DeleteClassRemovesLinksOrNothing) {
    SubjectsService subjects(*school.admin.client);
    runTask(subjects.addSubject(QStringLiteral(" eng "), QStringLiteral("English"),
                                QStringLiteral("Basic")));
    // The school has just this one subject, so the first row is the one added above and supplies
    // the id for the links.
    const QString subject =
        runTask(subjects.subjects()).first().toObject().value(QStringLiteral("id")).toString();
    const QString free = school.addClass(QStringLiteral("Basic 3"), 3);
    const QString used = school.addClass(QStringLiteral("Basic 4"), 4);
    runTask(service.addSubjectToClass(free, subject));
    runTask(service.addSubjectToClass(used, subject));
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    runTask(LearnersService(*school.admin.client)
                .enrolStudent(used, school.addStudent(QStringLiteral("Ama")), year));

    EXPECT_EQ(runTask(service.classUsage(used)).value(QStringLiteral("enrolments")), 1);
    // The refusal has to come before anything is removed; the link count read next would drop to 0
    // if the links were deleted first.
    EXPECT_EQ(failureOf(service.deleteClass(used)),
              QStringLiteral("This class already has enrolments, teacher assignments or assessment "
                             "records. Archive it instead of deleting it."));
    EXPECT_EQ(runTask(service.classSubjects(used)).size(), 1);
    runTask(service.deleteClass(free));
    // Queries the link table itself, because the class is gone and the question is whether rows
    // pointing to it were left behind.
    EXPECT_EQ(
        TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.class_subjects WHERE class_id = $1::uuid"),
                 {free})
            .size(),
        0);
    // The counts are keyed by class id. The used class still has its one link after the other
    // class and its link were deleted.
    EXPECT_EQ(runTask(service.classSubjectCounts()).value(used), 1);
}

TEST_F(ClassesServiceTest, StandardStructureKeepsDataAndCountsTotals) {
    // One class of the standard set exists beforehand, so the setup has to take it over instead of
    // adding a second Basic 4.
    school.addClass(QStringLiteral("Basic 4"), 4);
    const QJsonObject first = runTask(service.setupStandardAcademicStructure());
    // The figures are totals after the run, not rows added. Levels 2 to 9 make 8 classes, and the
    // existing Basic 4 is counted among them.
    EXPECT_EQ(first.value(QStringLiteral("classes")).toInt(), 8);
    EXPECT_EQ(first.value(QStringLiteral("subjects")).toInt(), 14);
    // Levels 2-3 offer 9 subjects, levels 4-6 and 7-9 offer 11 each.
    EXPECT_EQ(first.value(QStringLiteral("class_subject_links")).toInt(), 2 * 9 + 3 * 11 + 3 * 11);
    // A second run must find everything in place and report the same totals, including 18 + 33 +
    // 33 = 84 links. Counting new rows only would give different numbers here.
    EXPECT_EQ(runTask(service.setupStandardAcademicStructure()), first);
    EXPECT_EQ(runTask(service.classes()).size(), 8);
}

TEST_F(ClassesServiceTest, TeachersReadButDoNotWrite) {
    const StaffAccount teacher = school.addStaff(QStringLiteral("teacher"), QStringLiteral("Esi"));
    ClassesService asTeacher(*teacher.client);
    school.addClass(QStringLiteral("Basic 3"), 3);
    EXPECT_EQ(runTask(asTeacher.classes()).size(), 1);
    EXPECT_FALSE(runTask(app::Caller::read(*teacher.client)).isAdmin());
    // 42501 is PostgreSQL's code for insufficient privilege. The input is valid and the teacher
    // has a profile, so the refusal is about the role alone.
    EXPECT_EQ(errorCodeOf(asTeacher.addClass(4, QStringLiteral("Basic 4"))),
              QStringLiteral("42501"));
    EXPECT_EQ(failureOf(asTeacher.setupStandardAcademicStructure()),
              QStringLiteral("Only a school administrator can set up the academic structure."));
}

// Both schools get a class with the same name and level and a year with the same label, so only
// the owning school tells the rows apart.
TEST(ClassesServiceCrossSchool, AnotherSchoolsRowsStayOutOfReach) {
    TestSchool a = TestSchool::create(QStringLiteral("School A"));
    TestSchool b = TestSchool::create(QStringLiteral("School B"));
    const QString classB = b.addClass(QStringLiteral("Basic 8"), 8);
    const QString studentB = b.addStudent(QStringLiteral("Yaw"));
    const QString yearB = b.addYear(QStringLiteral("2026/2027"));
    const QString classA = a.addClass(QStringLiteral("Basic 8"), 8);
    const QString yearA = a.addYear(QStringLiteral("2026/2027"));
    ClassesService service(*a.admin.client);
    LearnersService learners(*a.admin.client);

    // A row of another school gives the same answer as a row that does not exist, so the message
    // does not reveal that the id is in use.
    EXPECT_EQ(failureOf(service.updateClass(classB, 8, QStringLiteral("Taken"))),
              app::MySchool::rowNotFound);
    EXPECT_EQ(failureOf(service.setClassActive(classB, false)), app::MySchool::rowNotFound);
    // No error is expected from this call. Whether the student survived is checked further down by
    // counting the row in the table.
    runTask(learners.deleteStudent(studentB));
    EXPECT_NE(errorCodeOf(learners.enrolStudent(classA, studentB, yearA)), QString());
    // The class id also stands in for the subject id, since school B has no subject. Any error
    // code will do; only success would be wrong.
    EXPECT_NE(
        errorCodeOf(
            TeachersService(*a.admin.client).addAssignment(classB, classB, b.admin.userId, yearB)),
        QString());
    // P0001 is the code PostgreSQL gives to an exception raised inside a database function without
    // a code of its own.
    EXPECT_EQ(errorCodeOf(service.assignClassTeacher(false, classB, std::nullopt, yearB)),
              QStringLiteral("P0001"));
    EXPECT_EQ(runTask(service.classUsage(classB)).value(QStringLiteral("class_subjects")), 0);
    // Reads the row through the test backend, not through A's client, so the result shows what is
    // stored and not what A may see.
    const QJsonArray classRow = TestBackend::get().sql(
        QStringLiteral("SELECT name, active FROM public.classes WHERE id = $1::uuid"), {classB});
    EXPECT_EQ(classRow.first().toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("Basic 8"));
    EXPECT_TRUE(classRow.first().toObject().value(QStringLiteral("active")).toBool());
    EXPECT_EQ(
        TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.students WHERE id = $1::uuid"), {studentB})
            .size(),
        1);

    // Raw REST with A's token.
    GatewayClient rest;
    // From here the requests bypass the service classes, so nothing in the application's own
    // checks can cause the refusals.
    rest.bearer(a.admin.token.toStdString());
    const std::string bId = b.id.toStdString();
    // Searching the whole body for B's id covers both the school_id columns and the id of the
    // schools table. The status is asserted first because an error body would not contain the id
    // either, and the check would then pass for the wrong reason.
    for (const char* table : {"classes", "students", "academic_years", "school_users",
                              "staff_profiles", "teacher_invitations", "schools"}) {
        const Reply read = rest.get(std::string("/rest/v1/") + table + "?select=*");
        ASSERT_EQ(read.status, 200) << table << read.body;
        EXPECT_EQ(read.body.find(bId), std::string::npos) << table;
    }
    EXPECT_EQ(
        rest.post("/rest/v1/classes", R"({"school_id":")" + bId + R"(","name":"X","level":3})")
            .status,
        403);
    EXPECT_EQ(
        rest.post("/rest/v1/students", R"({"school_id":")" + bId + R"(","full_name":"X"})").status,
        403);
    // The audit log must also refuse entries written in the name of another school.
    EXPECT_EQ(rest.post("/rest/v1/audit_log",
                        R"({"school_id":")" + bId + R"(","action":"x","entity_type":"y"})")
                  .status,
              403);
    // An update whose filter matches no row the caller may change still succeeds and answers 204.
    // The status therefore proves nothing alone, and the name is read back from the table.
    EXPECT_EQ(rest.patch("/rest/v1/schools?id=eq." + bId, R"({"name":"Taken"})").status, 204);
    EXPECT_EQ(
        TestBackend::get()
            .sql(QStringLiteral("SELECT name FROM public.schools WHERE id = $1::uuid"), {b.id})
            .first()
            .toObject()
            .value(QStringLiteral("name"))
            .toString(),
        QStringLiteral("School B"));
    // The school and year ids are real and belong together, so the 403 cannot be explained by an
    // unknown or mismatched id.
    const Reply rpc = rest.post("/rest/v1/rpc/set_current_academic_year",
                                R"({"p_school_id":")" + bId + R"(","p_year_id":")" +
                                    yearB.toStdString() + R"("})");
    EXPECT_EQ(rpc.status, 403) << rpc.body;
}

} // namespace
} // namespace velmora::test
