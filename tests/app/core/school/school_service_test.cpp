// SchoolService against the local backend: profile, classes, subjects, class subjects, class
// teachers, the standard structure, teachers and assignments, and the other school's rows.
#include "app/core/common/caller.h"
#include "app/core/reports/report_service.h"
#include "app/core/school/school_service.h"
#include "platform/backend/backend_client.h"
#include "tests/server/gateway_client.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::school::SchoolService;

// Shared by the signed-out checks, which expect the same exact text for reads and writes.
const QString kNoProfile = QStringLiteral("Your school profile could not be found.");

// Keeps the rows' order, which the sorting test relies on, and adds an empty string where a row
// has no text name.
QStringList namesOf(const QJsonArray& rows) {
    QStringList names;
    for (const QJsonValue& row : rows)
        names.append(row.toObject().value(QStringLiteral("name")).toString());
    return names;
}

// Every test works in a school of its own, because the fixture is constructed anew each time. The
// service uses the admin client owned by the school, so the school has to be declared first and is
// destroyed last.
class SchoolServiceTest : public ::testing::Test {
protected:
    TestSchool school = TestSchool::create();
    SchoolService service{*school.admin.client};
};

// Runs without the fixture, since a signed-in school administrator would defeat the purpose.
TEST(SchoolServiceSignedOut, HasNoProfileAndRefusesSchoolReads) {
    auto client = signedOutClient();
    SchoolService service(*client);
    const app::Caller caller = runTask(app::Caller::read(*client));
    EXPECT_FALSE(caller.hasProfile());
    EXPECT_FALSE(caller.isAdmin());
    EXPECT_EQ(failureOf(service.classes()), kNoProfile);
    // The arguments would be accepted from an administrator, so the message can only come from the
    // missing profile.
    EXPECT_EQ(failureOf(service.addClass(4, QStringLiteral("Basic 4"))), kNoProfile);
    EXPECT_EQ(failureOf(service.students()), kNoProfile);
}

TEST_F(SchoolServiceTest, TheCallerNamesTheSchoolAndItsRow) {
    const app::Caller caller = runTask(app::Caller::read(*school.admin.client));
    ASSERT_TRUE(caller.hasProfile());
    EXPECT_EQ(caller.schoolId(), school.id);
    // The caller gives just the school's id; the row is read separately and may be absent, hence
    // the assertion before it is used.
    const auto row = runTask(app::reports::ReportService(*school.admin.client).school());
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(QStringLiteral("school_code")).toString(), school.code);
    EXPECT_TRUE(caller.isAdmin());
    EXPECT_EQ(caller.school().id(), school.id);
}

// Sets up one active and one archived class first, because the two kinds of name clash produce
// different messages.
TEST_F(SchoolServiceTest, ClassNameAndLevelChecks) {
    // The surrounding spaces must be removed before storing, otherwise the later "basic 4" would
    // not collide with this class.
    runTask(service.addClass(4, QStringLiteral("  Basic 4  ")));
    school.addClass(QStringLiteral("Basic 6"), 6);
    // The archived state is written by SQL, which keeps this test independent of the service's own
    // archiving.
    TestBackend::get().sql(
        QStringLiteral("UPDATE public.classes SET active = false WHERE school_id = "
                       "$1::uuid AND name = 'Basic 6' RETURNING id"),
        {school.id});
    struct Case {
        int level;
        QString name;
        QString message;
    };
    // The accepted levels are 2 to 9, so 1 and 10 are the nearest values outside. The row with
    // level 10 and a blank name breaks two rules at once and expects the name message, which pins
    // the order of the checks.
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
    // The name is printed on failure because several cases share a message and would otherwise be
    // hard to tell apart.
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(service.addClass(c.level, c.name)), c.message) << c.name.toStdString();
    // Pattern characters in a name are compared literally.
    for (const QString& name : {QStringLiteral("Basic _"), QStringLiteral("Basic %"),
                                QStringLiteral("Basic*"), QStringLiteral("B\\asic 4")})
        EXPECT_EQ(failureOf(service.addClass(5, name)), QString()) << name.toStdString();
    // A name such as "Basic %" would match "Basic 4" if it were used as a search pattern, and the
    // loop above would fail. The comparison still ignores letter case, so "basic*" meets the
    // stored "Basic*".
    EXPECT_EQ(failureOf(service.addClass(5, QStringLiteral("basic*"))),
              QStringLiteral("A class named \"basic*\" already exists."));
    EXPECT_TRUE(namesOf(runTask(service.classes())).contains(QStringLiteral("Basic 4")));
}

TEST_F(SchoolServiceTest, UpdateKeepsItsOwnNameAndRefusesAnother) {
    const QString basic4 = school.addClass(QStringLiteral("Basic 4"), 4);
    school.addClass(QStringLiteral("Basic 5"), 5);
    // Changing only the letter case of a class's own name is allowed, so the row being updated
    // must not count as its own duplicate.
    EXPECT_EQ(failureOf(service.updateClass(basic4, 4, QStringLiteral("basic 4"))), QString());
    EXPECT_EQ(failureOf(service.updateClass(basic4, 4, QStringLiteral("Basic 5"))),
              QStringLiteral("Another class named \"Basic 5\" already exists."));
}

TEST_F(SchoolServiceTest, ClassesOrderAndArchive) {
    const QString basic2 = school.addClass(QStringLiteral("Basic 2"), 2);
    school.addClass(QStringLiteral("Basic 9"), 9);
    school.addClass(QStringLiteral("Basic 9 Gold"), 9);
    runTask(service.setClassActive(basic2, false));
    // The archived Basic 2 is left out. Within level 9 the later and longer name comes first,
    // which is the reverse of the order in which the classes were created.
    EXPECT_EQ(namesOf(runTask(service.classes())),
              QStringList({QStringLiteral("Basic 9 Gold"), QStringLiteral("Basic 9")}));
    // With archived classes included, Basic 2 comes back at the end of the list.
    EXPECT_EQ(namesOf(runTask(service.classes(true))).last(), QStringLiteral("Basic 2"));
}

// Both classes are linked to the same subject, but only one has an enrolment. Deleting must
// therefore treat links as removable and enrolments as a reason to refuse.
TEST_F(SchoolServiceTest, DeleteClassRemovesLinksOrNothing) {
    runTask(service.addSubject(QStringLiteral(" eng "), QStringLiteral("English"),
                               QStringLiteral("Basic")));
    // The new subject is the only one in the school's list, so the first row is enough to get its
    // id.
    const QString subject =
        runTask(service.subjects()).first().toObject().value(QStringLiteral("id")).toString();
    const QString free = school.addClass(QStringLiteral("Basic 3"), 3);
    const QString used = school.addClass(QStringLiteral("Basic 4"), 4);
    runTask(service.addSubjectToClass(free, subject));
    runTask(service.addSubjectToClass(used, subject));
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    runTask(service.enrolStudent(used, school.addStudent(QStringLiteral("Ama")), year));

    EXPECT_EQ(runTask(service.classUsage(used)).value(QStringLiteral("enrolments")), 1);
    // Refusing must leave the class as it was; the next check would find no link if the service
    // removed links before noticing the enrolment.
    EXPECT_EQ(failureOf(service.deleteClass(used)),
              QStringLiteral("This class already has enrolments, teacher assignments or assessment "
                             "records. Archive it instead of deleting it."));
    EXPECT_EQ(runTask(service.classSubjects(used)).size(), 1);
    runTask(service.deleteClass(free));
    // The deleted class can no longer be examined as a class, so leftover links are looked for
    // directly in their table.
    EXPECT_EQ(
        TestBackend::get()
            .sql(QStringLiteral("SELECT id FROM public.class_subjects WHERE class_id = $1::uuid"),
                 {free})
            .size(),
        0);
    EXPECT_EQ(runTask(service.classSubjectCounts()).value(used), 1);
}

TEST_F(SchoolServiceTest, SubjectsAndClassSubjectLinks) {
    // All three values carry extra spaces and the code is in lower case, to show what is cleaned
    // up before storing: " math " becomes "MATH" and " Mathematics " becomes "Mathematics", with
    // the name's letter case kept.
    runTask(service.addSubject(QStringLiteral(" math "), QStringLiteral(" Mathematics "),
                               QStringLiteral(" Basic 2–9 ")));
    const QJsonObject subject = runTask(service.subjects()).first().toObject();
    EXPECT_EQ(subject.value(QStringLiteral("code")).toString(), QStringLiteral("MATH"));
    EXPECT_EQ(subject.value(QStringLiteral("name")).toString(), QStringLiteral("Mathematics"));
    const QString id = subject.value(QStringLiteral("id")).toString();
    const QString basic5 = school.addClass(QStringLiteral("Basic 5"), 5);
    runTask(service.addSubjectToClass(basic5, id));
    // Removing a link takes the id of the link row, not the subject's id, so it has to be read
    // from the class's subject list first.
    const QString link = runTask(service.classSubjects(basic5))
                             .first()
                             .toObject()
                             .value(QStringLiteral("id"))
                             .toString();
    runTask(service.removeSubjectFromClass(link));
    // A class without links has no entry in the counts at all, not an entry of zero. Code that
    // reads the counts must allow for the missing key.
    EXPECT_FALSE(runTask(service.classSubjectCounts()).contains(basic5));
    // Adding the same subject after its removal must work and leave exactly one active link,
    // neither a duplicate nor an inactive row.
    runTask(service.addSubjectToClass(basic5, id));
    const QJsonArray links = runTask(service.classSubjects(basic5));
    ASSERT_EQ(links.size(), 1);
    EXPECT_TRUE(links.first().toObject().value(QStringLiteral("active")).toBool());
    // Each link carries its subject as a nested object, so the code can be read without a second
    // request.
    EXPECT_EQ(links.first()
                  .toObject()
                  .value(QStringLiteral("subjects"))
                  .toObject()
                  .value(QStringLiteral("code"))
                  .toString(),
              QStringLiteral("MATH"));
    // Deactivating hides the subject from the default list but keeps the row, which the call with
    // true still returns.
    runTask(service.setSubjectActive(id, false));
    EXPECT_EQ(runTask(service.subjects()).size(), 0);
    EXPECT_EQ(runTask(service.subjects(true)).size(), 1); // catalogue rows never appear
}

TEST_F(SchoolServiceTest, StandardStructureKeepsDataAndCountsTotals) {
    // Creates part of the standard set in advance, to check that the setup keeps existing classes.
    school.addClass(QStringLiteral("Basic 4"), 4);
    const QJsonObject first = runTask(service.setupStandardAcademicStructure());
    // Eight is the number of levels from 2 to 9. Seven classes are missing before the call, so a
    // count of additions would give 7.
    EXPECT_EQ(first.value(QStringLiteral("classes")).toInt(), 8);
    EXPECT_EQ(first.value(QStringLiteral("subjects")).toInt(), 14);
    // Levels 2-3 offer 9 subjects, levels 4-6 and 7-9 offer 11 each.
    EXPECT_EQ(first.value(QStringLiteral("class_subject_links")).toInt(), 2 * 9 + 3 * 11 + 3 * 11);
    // Repeating the setup must change nothing: the whole result is compared, with its 8 classes,
    // 14 subjects and 84 links.
    EXPECT_EQ(runTask(service.setupStandardAcademicStructure()), first);
    EXPECT_EQ(runTask(service.classes()).size(), 8);
}

// Follows one teacher through a full cycle: class teacher, subject assignments, removal of the
// assignments and finally removal from the school. The order matters, since each step relies on
// the state the previous one left.
TEST_F(SchoolServiceTest, ClassTeacherTeachersAndAssignments) {
    const StaffAccount teacher = school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kofi"));
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    const QString basic7 = school.addClass(QStringLiteral("Basic 7"), 7);
    runTask(service.addSubject(QStringLiteral("SCI"), QStringLiteral("Science"),
                               QStringLiteral("JHS")));
    const QString science =
        runTask(service.subjects()).first().toObject().value(QStringLiteral("id")).toString();

    const QJsonArray teachers = runTask(service.teachers());
    ASSERT_EQ(teachers.size(), 1); // the administrator is not a teacher here
    EXPECT_EQ(teachers.first().toObject().value(QStringLiteral("id")).toString(), teacher.userId);

    // The first argument becomes the can_register_learners flag of the assignment, as the row read
    // back shows.
    runTask(service.assignClassTeacher(true, basic7, teacher.userId, year));
    auto row = runTask(service.classTeacherAssignment(basic7, year));
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->value(QStringLiteral("can_register_learners")).toBool());
    // Passing no teacher clears the assignment for this class and year. Reading it afterwards
    // gives no row, not a row with an empty teacher.
    runTask(service.assignClassTeacher(false, basic7, std::nullopt, year));
    EXPECT_FALSE(runTask(service.classTeacherAssignment(basic7, year)).has_value());

    // The subject exists in the school but is not yet linked to Basic 7. The same call succeeds as
    // soon as the link below is added, so the link is the one thing that was missing.
    EXPECT_EQ(
        failureOf(service.replaceAssignments({{basic7, science}}, teacher.userId, year)),
        QStringLiteral(
            "Select an active subject for each class (the subject is not offered in that class)."));
    runTask(service.addSubjectToClass(basic7, science));
    runTask(service.replaceAssignments({{basic7, science}}, teacher.userId, year));
    const QJsonArray assigned = runTask(service.assignments());
    ASSERT_EQ(assigned.size(), 1);
    // The teacher's name comes nested in the assignment row, under the name of the related table.
    EXPECT_EQ(assigned.first()
                  .toObject()
                  .value(QStringLiteral("school_users"))
                  .toObject()
                  .value(QStringLiteral("full_name"))
                  .toString(),
              QStringLiteral("Kofi"));
    // This exact assignment was stored by replaceAssignments() above. Adding it again violates a
    // unique constraint, reported as 23505, whereas replacing is the way to submit a whole set.
    EXPECT_EQ(errorCodeOf(service.addAssignment(basic7, science, teacher.userId, year)),
              QStringLiteral("23505"));
    // An empty list is valid input and means that the teacher has no assignments left for the
    // year.
    runTask(service.replaceAssignments({}, teacher.userId, year));
    EXPECT_EQ(runTask(service.assignments()).size(), 0);
    // Adds a single assignment now that the earlier one is gone, which also gives
    // deleteAssignment() a row to work on.
    runTask(service.addAssignment(basic7, science, teacher.userId, year));
    runTask(service.deleteAssignment(
        runTask(service.assignments()).first().toObject().value(QStringLiteral("id")).toString()));
    EXPECT_EQ(runTask(service.assignments()).size(), 0);

    // All assignments have been cleared by now, so this covers removing a teacher without any.
    runTask(service.removeTeacher(teacher.userId));
    EXPECT_EQ(runTask(service.teachers()).size(), 0);
    // The account exists and belongs to this school, but it is an administrator, so the refusal
    // depends on the role and not on the school.
    EXPECT_EQ(
        failureOf(service.removeTeacher(school.admin.userId)),
        QStringLiteral(
            "Teacher removal is not possible: this account is not a teacher of your school."));
}

TEST_F(SchoolServiceTest, TeachersReadButDoNotWrite) {
    const StaffAccount teacher = school.addStaff(QStringLiteral("teacher"), QStringLiteral("Esi"));
    SchoolService asTeacher(*teacher.client);
    school.addClass(QStringLiteral("Basic 3"), 3);
    EXPECT_EQ(runTask(asTeacher.classes()).size(), 1);
    EXPECT_FALSE(runTask(app::Caller::read(*teacher.client)).isAdmin());
    // A teacher may list classes, but adding one ends with PostgreSQL's insufficient privilege
    // code. The level and name are valid, so they cannot be the cause.
    EXPECT_EQ(errorCodeOf(asTeacher.addClass(4, QStringLiteral("Basic 4"))),
              QStringLiteral("42501"));
    EXPECT_EQ(failureOf(asTeacher.setupStandardAcademicStructure()),
              QStringLiteral("Only a school administrator can set up the academic structure."));
}

// Gives both schools matching classes and years, then acts as A's administrator on B's ids, first
// through the service and then by plain requests.
TEST(SchoolServiceCrossSchool, AnotherSchoolsRowsStayOutOfReach) {
    TestSchool a = TestSchool::create(QStringLiteral("School A"));
    TestSchool b = TestSchool::create(QStringLiteral("School B"));
    const QString classB = b.addClass(QStringLiteral("Basic 8"), 8);
    const QString studentB = b.addStudent(QStringLiteral("Yaw"));
    const QString yearB = b.addYear(QStringLiteral("2026/2027"));
    const QString classA = a.addClass(QStringLiteral("Basic 8"), 8);
    const QString yearA = a.addYear(QStringLiteral("2026/2027"));
    SchoolService service(*a.admin.client);

    // These three calls are not expected to report an error. What counts is that nothing changed,
    // which the queries below confirm: the name is still Basic 8, the class is active and the
    // student exists.
    runTask(service.updateClass(classB, 8, QStringLiteral("Taken")));
    runTask(service.setClassActive(classB, false));
    runTask(service.deleteStudent(studentB));
    // Class and year belong to A and only the student is foreign, so one foreign id must be enough
    // to make the enrolment fail. The particular code is left open.
    EXPECT_NE(errorCodeOf(service.enrolStudent(classA, studentB, yearA)), QString());
    // School B has no subject, so its class id is passed in that place too. The check asks only
    // for some error.
    EXPECT_NE(errorCodeOf(service.addAssignment(classB, classB, b.admin.userId, yearB)), QString());
    // Clearing a class teacher is refused for a foreign class as well. P0001 marks an exception
    // raised by a database function.
    EXPECT_EQ(errorCodeOf(service.assignClassTeacher(false, classB, std::nullopt, yearB)),
              QStringLiteral("P0001"));
    EXPECT_EQ(runTask(service.classUsage(classB)).value(QStringLiteral("class_subjects")), 0);
    // The test backend can see B's rows, while a read as A would not show whether the row was
    // changed.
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
    // The remaining requests carry A's token but skip the service, so the rules behind the gateway
    // have to hold without its help.
    rest.bearer(a.admin.token.toStdString());
    const std::string bId = b.id.toStdString();
    // A may read each of these tables, so the answer must be 200 with B's rows left out. Checking
    // the status first prevents an error reply, which lacks the id as well, from passing as proof.
    for (const char* table : {"classes", "students", "academic_years", "school_users",
                              "staff_profiles", "teacher_invitations", "schools"}) {
        const Reply read = rest.get(std::string("/rest/v1/") + table + "?select=*");
        ASSERT_EQ(read.status, 200) << table << read.body;
        EXPECT_EQ(read.body.find(bId), std::string::npos) << table;
    }
    // The body names B as owner although the token belongs to A. Such an insert must be refused,
    // not stored under either school.
    EXPECT_EQ(
        rest.post("/rest/v1/classes", R"({"school_id":")" + bId + R"(","name":"X","level":3})")
            .status,
        403);
    EXPECT_EQ(
        rest.post("/rest/v1/students", R"({"school_id":")" + bId + R"(","full_name":"X"})").status,
        403);
    EXPECT_EQ(rest.post("/rest/v1/audit_log",
                        R"({"school_id":")" + bId + R"(","action":"x","entity_type":"y"})")
                  .status,
              403);
    // Rows hidden from the caller simply do not match the update, so the reply is 204 even when
    // nothing was changed. Only the stored name, read next, shows the outcome.
    EXPECT_EQ(rest.patch("/rest/v1/schools?id=eq." + bId, R"({"name":"Taken"})").status, 204);
    EXPECT_EQ(
        TestBackend::get()
            .sql(QStringLiteral("SELECT name FROM public.schools WHERE id = $1::uuid"), {b.id})
            .first()
            .toObject()
            .value(QStringLiteral("name"))
            .toString(),
        QStringLiteral("School B"));
    // Both ids are valid and fit together, which leaves the caller's own school as the reason for
    // the 403.
    const Reply rpc = rest.post("/rest/v1/rpc/set_current_academic_year",
                                R"({"p_school_id":")" + bId + R"(","p_year_id":")" +
                                    yearB.toStdString() + R"("})");
    EXPECT_EQ(rpc.status, 403) << rpc.body;
}

} // namespace
} // namespace velmora::test
