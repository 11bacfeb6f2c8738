// TeacherToolsService against the local backend: resources stay their author's (and the
// administrators'), the teaching context is one row per school.
#include "app/core/teacher_workspace/teacher_tools_service.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::teacher_workspace::TeacherToolsService;

// Checks what saved resources and the teaching context look like to different accounts, by writing
// through one service and reading through another. Each test gets a fresh fixture: one school with
// a teacher, a class teacher and an administrator, each with a service on their own client. The
// services return tasks; runTask carries one to its result, and failureOf gives the sentence of
// one expected to fail. The helper here reduces rows to their titles in the order received, so a
// single comparison covers both visibility and order.
QStringList titles(const QJsonArray& rows) {
    QStringList result;
    for (const QJsonValue& row : rows)
        result.append(row.toObject().value(QStringLiteral("title")).toString());
    return result;
}

class TeacherToolsServiceTest : public ::testing::Test {
protected:
    // The order of these members matters: they are initialised from top to bottom, and each
    // service is built on the client of an account declared above it.
    TestSchool school = TestSchool::create();
    StaffAccount ama = school.addStaff(QStringLiteral("teacher"), QStringLiteral("Ama"));
    StaffAccount kofi = school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Kofi"));
    TeacherToolsService amasTools{*ama.client};
    TeacherToolsService kofisTools{*kofi.client};
    TeacherToolsService adminTools{*school.admin.client};
};

TEST_F(TeacherToolsServiceTest, ResourcesAreSavedTrimmedNewestFirstAndStayTheAuthors) {
    const QString classId = school.addClass(QStringLiteral("Basic 7"), 7);
    // This row carries the trimming cases: the padded title comes back as "Fractions" and the
    // content of three spaces as empty text. It is also the one row saved with a class.
    runTask(amasTools.saveResource(classId, std::nullopt, QStringLiteral("lesson_plan"),
                                   QStringLiteral("  Fractions  "), QStringLiteral("   ")));
    // The same quiz is saved twice on purpose. Equal type, title and content still make two rows,
    // so a repeated save is not merged.
    runTask(amasTools.saveResource(std::nullopt, std::nullopt, QStringLiteral("quiz"),
                                   QStringLiteral("Quiz"), QStringLiteral("Q1")));
    runTask(amasTools.saveResource(std::nullopt, std::nullopt, QStringLiteral("quiz"),
                                   QStringLiteral("Quiz"), QStringLiteral("Q1")));
    runTask(kofisTools.saveResource(std::nullopt, std::nullopt, QStringLiteral("resource"),
                                    QStringLiteral("Kofi's notes"), {}));

    const QJsonArray mine = runTask(amasTools.resources());
    // Newest first puts the first save at the end, which is why last() below picks out Fractions.
    EXPECT_EQ(titles(mine), QStringList({"Quiz", "Quiz", "Fractions"}));
    const QJsonObject fractions = mine.last().toObject();
    EXPECT_EQ(fractions.value(QStringLiteral("content")).toString(), QString());
    EXPECT_EQ(fractions.value(QStringLiteral("classes")).toObject().value("name"), "Basic 7");
    // A subject saved as nullopt comes back as JSON null, while the class is returned as an object
    // with its name.
    EXPECT_TRUE(fractions.value(QStringLiteral("subjects")).isNull());
    EXPECT_EQ(titles(runTask(adminTools.resources())),
              QStringList({"Kofi's notes", "Quiz", "Quiz", "Fractions"}));

    // Kofi's delete of Ama's resource removes nothing; the administrator's does.
    const QString fractionsId = fractions.value(QStringLiteral("id")).toString();
    // The refused delete does not throw, so the unchanged count of three is what shows that the
    // row survived.
    runTask(kofisTools.deleteResource(fractionsId));
    EXPECT_EQ(runTask(amasTools.resources()).size(), 3);
    runTask(adminTools.deleteResource(fractionsId));
    EXPECT_EQ(titles(runTask(amasTools.resources())), QStringList({"Quiz", "Quiz"}));
}

TEST_F(TeacherToolsServiceTest, TheContextIsOneRowPerSchoolThatAnyStaffRoleSaves) {
    // Before the first save the answer is nullopt, not empty text.
    EXPECT_EQ(runTask(amasTools.teachingContext()), std::nullopt);
    runTask(amasTools.saveTeachingContext(QStringLiteral("  Values: respect.  ")));
    // The second save comes from another member of staff and replaces Ama's text, which the
    // administrator then reads.
    runTask(kofisTools.saveTeachingContext(QStringLiteral("Values: respect and care.")));
    EXPECT_EQ(runTask(adminTools.teachingContext()), QStringLiteral("Values: respect and care."));
    // The service hands back just the text, so the table is read directly to count the rows and
    // see who saved last.
    const QJsonArray rows = TestBackend::get().sql(
        QStringLiteral("SELECT updated_by FROM public.school_teaching_context "
                       "WHERE school_id = $1::uuid"),
        {school.id});
    // ASSERT stops the test here on a wrong count, because first() below needs a row to read.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value(QStringLiteral("updated_by")).toString(), kofi.userId);

    // A second school starts with no context, and saving its own leaves the first school's text as
    // it was.
    const TestSchool other = TestSchool::create(QStringLiteral("Other School"));
    TeacherToolsService othersTools(*other.admin.client);
    EXPECT_EQ(runTask(othersTools.teachingContext()), std::nullopt);
    runTask(othersTools.saveTeachingContext(QStringLiteral("Ours.")));
    EXPECT_EQ(runTask(amasTools.teachingContext()), QStringLiteral("Values: respect and care."));
}

TEST_F(TeacherToolsServiceTest, SignedOutSavesNothing) {
    auto client = signedOutClient();
    TeacherToolsService signedOut(*client);
    const QString refusal = QStringLiteral("Your school profile could not be found.");
    EXPECT_EQ(failureOf(signedOut.saveResource(std::nullopt, std::nullopt, QStringLiteral("quiz"),
                                               QStringLiteral("Quiz"), {})),
              refusal);
    EXPECT_EQ(failureOf(signedOut.saveTeachingContext(QStringLiteral("Text"))), refusal);
    // Reading while signed out is not a failure: it gives nullopt, the same answer as a school
    // that has saved nothing.
    EXPECT_EQ(runTask(signedOut.teachingContext()), std::nullopt);
}

} // namespace
} // namespace velmora::test
