// LearnersService against the local backend: learners and their enrolments.
#include "app/core/common/my_school.h"
#include "app/core/learners/learners_service.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::learners::LearnersService;
using app::learners::StudentDetails;

// Every test starts with a new school and calls the service as that school's administrator.
// Results are checked through `stored`, which reads the table with SQL, so a wrong write cannot be
// hidden by the service's own way of reading.
class LearnersServiceTest : public ::testing::Test {
protected:
    // The birth date is cast to text so that it compares as a plain "2014-03-05".
    QJsonObject stored(const QString& id) {
        return TestBackend::get()
            .sql(QStringLiteral(
                     "SELECT student_code, full_name, date_of_birth::text AS born, photo_url, "
                     "gender FROM public.students WHERE id = $1::uuid"),
                 {id})
            .first()
            .toObject();
    }

    // Must stay declared before `service`, which is built from the administrator's client and is
    // destroyed first.
    TestSchool school = TestSchool::create();
    LearnersService service{*school.admin.client};
};

TEST_F(LearnersServiceTest, AddStudentCodesAndDates) {
    StudentDetails details{QStringLiteral("   "),           QDate(2014, 3, 5),
                           QStringLiteral("Female"),        QStringLiteral("  Ama Mensah "),
                           QStringLiteral("surname_first"), QStringLiteral("active")};
    // `addStudent` returns the new learner's id, not the generated code, which has to be read from
    // the stored row.
    const QString generated = runTask(service.addStudent(details));
    // A code of spaces alone counts as none, so one is generated from the school's code and a
    // six-digit number. The number is 1 because the school is new.
    EXPECT_EQ(stored(generated).value(QStringLiteral("student_code")).toString(),
              school.code + QStringLiteral("-000001"));
    EXPECT_EQ(stored(generated).value(QStringLiteral("born")).toString(),
              QStringLiteral("2014-03-05"));
    EXPECT_EQ(stored(generated).value(QStringLiteral("full_name")).toString(),
              QStringLiteral("Ama Mensah"));

    details.studentCode = QStringLiteral("  L-7 ");
    details.dateOfBirth = std::nullopt;
    const QString coded = runTask(service.addStudent(details));
    EXPECT_EQ(stored(coded).value(QStringLiteral("student_code")).toString(),
              QStringLiteral("L-7"));
    // A date left out is stored as null.
    EXPECT_TRUE(stored(coded).value(QStringLiteral("born")).isNull());
    // 23505 is PostgreSQL's code for a broken unique constraint. The same details are sent twice,
    // so the code L-7 is already taken. The refused learner leaves no row, which is why two are
    // counted next.
    EXPECT_EQ(errorCodeOf(service.addStudent(details)), QStringLiteral("23505"));
    EXPECT_EQ(runTask(service.students()).size(), 2);
}

// The register's learners come with whether the caller may change them, in one round trip, and
// hold of each row the columns the register and its editor read, no others.
TEST_F(LearnersServiceTest, TheLearnerListSaysWhoMayChangeIt) {
    school.addStudent(QStringLiteral("Ama Mensah"));
    const StaffAccount teacher =
        school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kwame"));
    // The accounts are held by reference, so `school` and `teacher` must live as long as this
    // table.
    const struct {
        const char* who;
        const StaffAccount& account;
        bool admin;
    } cases[] = {{"the administrator", school.admin, true}, {"a teacher", teacher, false}};
    for (const auto& c : cases) {
        // The service acts for whoever its client is signed in as, so each account needs a service
        // of its own.
        LearnersService asked(*c.account.client);
        const app::learners::LearnerList listed = runTask(asked.studentsWithRights());
        EXPECT_EQ(listed.callerIsAdmin, c.admin) << c.who;
        // Cuts the full rows down to the register's columns. Comparing this with the list fails
        // for a column too many as well as for one missing.
        QJsonArray whole;
        for (const QJsonValue& row : runTask(asked.students())) {
            QJsonObject kept;
            for (const QString& column : LearnersService::registerColumns().split(u','))
                kept.insert(column, row.toObject().value(column));
            whole.append(kept);
        }
        EXPECT_EQ(listed.learners, whole) << c.who;
        // Two empty lists would also be equal, so the size shows that a learner was really
        // compared.
        EXPECT_EQ(listed.learners.size(), 1) << c.who;
    }
    auto signedOut = signedOutClient();
    EXPECT_EQ(failureOf(LearnersService(*signedOut).studentsWithRights()),
              app::MySchool::profileNotFound);
}

TEST_F(LearnersServiceTest, UpdateKeepsACodeLeftEmptyAndClearsThePhoto) {
    const QString id = runTask(service.addStudent(
        {QStringLiteral("K-1"), std::nullopt, QStringLiteral("Male"), QStringLiteral("Kofi"),
         QStringLiteral("unknown"), QStringLiteral("active")}));
    // The path is made of the school's id, the learner's id and a file name.
    const QString photo = school.id + '/' + id + QStringLiteral("/1700000000000.jpg");
    // An empty code means "keep the old one", so K-1 stays.
    runTask(service.updateStudent(id,
                                  {QString(), QDate(2013, 1, 2), QStringLiteral("Male"),
                                   QStringLiteral("Kofi B"), QStringLiteral("unknown"),
                                   QStringLiteral("inactive")},
                                  photo));
    EXPECT_EQ(stored(id).value(QStringLiteral("student_code")).toString(), QStringLiteral("K-1"));
    EXPECT_EQ(stored(id).value(QStringLiteral("photo_url")).toString(), photo);
    // For the photo, unlike the code, leaving it out clears it. A caller who wants to keep the
    // photo must pass its path again on every update.
    runTask(service.updateStudent(id,
                                  {QString(), std::nullopt, QStringLiteral("Male"),
                                   QStringLiteral("Kofi B"), QStringLiteral("unknown"),
                                   QStringLiteral("inactive")},
                                  std::nullopt));
    EXPECT_TRUE(stored(id).value(QStringLiteral("photo_url")).isNull());
    runTask(service.deleteStudent(id));
    EXPECT_EQ(runTask(service.students()).size(), 0);
}

TEST_F(LearnersServiceTest, EnrollingTwiceMovesTheLearner) {
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    const QString basic2 = school.addClass(QStringLiteral("Basic 2"), 2);
    const QString basic3 = school.addClass(QStringLiteral("Basic 3"), 3);
    const QString learner = school.addStudent(QStringLiteral("Esi"));
    runTask(service.enrolStudent(basic2, learner, year));
    runTask(service.enrolStudent(basic3, learner, year));
    const QJsonArray rows = runTask(service.enrolments(year));
    // A learner has one enrolment a year: the second call moves it to Basic 3 instead of adding a
    // row.
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    EXPECT_EQ(row.value(QStringLiteral("class_id")).toString(), basic3);
    // The row carries its class and its learner as nested objects, so level and name need no
    // second request.
    EXPECT_EQ(
        row.value(QStringLiteral("classes")).toObject().value(QStringLiteral("level")).toInt(), 3);
    EXPECT_EQ(row.value(QStringLiteral("students"))
                  .toObject()
                  .value(QStringLiteral("full_name"))
                  .toString(),
              QStringLiteral("Esi"));
    // Takes the id of the enrolment, not of the learner.
    runTask(service.removeEnrolment(row.value(QStringLiteral("id")).toString()));
    EXPECT_EQ(runTask(service.enrolments(year)).size(), 0);
}

} // namespace
} // namespace velmora::test
