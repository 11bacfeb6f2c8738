// The class teacher's learner service against the local backend: only the teacher's own classes,
// writes only with learner management in the current year, imports all or nothing.
#include "app/core/learners/class_learners_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/run_task.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::TabularRecord;
using app::learners::ClassLearnersService;

// Gives the first value of the first row as text, or an empty string when there is no row. Use it
// for queries with a single column: a QJsonObject orders its keys by name, not by the query.
// Counts come back as text too, so they are compared with strings such as "30".
QString sqlValue(const QString& query, const QStringList& values) {
    const QJsonArray rows = TestBackend::get().sql(query, values);
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().begin().value().toVariant().toString();
}

// One import row, keyed by column name. The gender is passed on as typed, so a test can send a
// wrong value or another case.
TabularRecord record(const QString& code, const QString& name, const QString& gender) {
    return TabularRecord({{"student_code", code}, {"full_name", name}, {"gender", gender}});
}

// One teacher and two classes: Gold is assigned to the teacher in both years, Blue in neither. The
// tests rely on this difference to tell a refusal for the class from a refusal for the year.
class ClassLearnersServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        year = school.addYear("2026/2027");
        // Only this year is marked as current here, and the service allows writes in the current
        // year alone.
        TestBackend::get().sql("UPDATE public.academic_years SET is_current = true WHERE id = "
                               "$1::uuid RETURNING id",
                               {year});
        pastYear = school.addYear("2025/2026");
        gold = school.addClass("B5 Gold", 5);
        blue = school.addClass("B5 Blue", 5);
        assign(gold, year, true);
        // Learner management is on for the past year too, so a refused write there is due to the
        // year and not to the permission.
        assign(gold, pastYear, true);
    }

    // Writes the assignment straight to the table, without the service under test. Parameters
    // travel as text, so the flag is sent as a word and cast to boolean in the query.
    void assign(const QString& classId, const QString& yearId, bool mayRegister) {
        TestBackend::get().sql(
            "INSERT INTO public.class_teacher_assignments (school_id, class_id, academic_year_id, "
            "teacher_user_id, can_register_learners) VALUES ($1::uuid, $2::uuid, $3::uuid, "
            "$4::uuid, $5::boolean) RETURNING id",
            {school.id, classId, yearId, teacher.userId, mayRegister ? "true" : "false"});
    }

    // The number of enrolments as text, read from the table so that a failed import can be checked
    // for leftovers.
    QString enrolled(const QString& classId, const QString& yearId) {
        return sqlValue("SELECT count(*) FROM public.student_enrolments WHERE class_id = $1::uuid "
                        "AND academic_year_id = $2::uuid",
                        {classId, yearId});
    }

    // The school has to come first, because the teacher is created from it while the members are
    // initialised.
    TestSchool school = TestSchool::create("Hill View Basic School");
    StaffAccount teacher = school.addStaff("class_teacher", "Ama Mensah");
    QString year;
    QString pastYear;
    QString gold;
    QString blue;
};

TEST_F(ClassLearnersServiceTest, TeacherSeesOnlyOwnAssignmentsAndClasses) {
    ClassLearnersService service(*teacher.client);
    const QJsonArray assignments = runTask(service.assignments());
    // Two rows for one class, because Gold is assigned once for each year.
    ASSERT_EQ(assignments.size(), 2);
    for (const QJsonValue& row : assignments)
        EXPECT_EQ(row["classes"]["name"].toString(), "B5 Gold");

    // Blue belongs to the same school and the same year; the missing assignment is the only reason
    // for the refusal.
    EXPECT_EQ(failureOf(service.learners(blue, year)),
              "Only an authorised class teacher can manage learners in this class.");
    EXPECT_EQ(failureOf(ClassLearnersService(*signedOutClient()).assignments()), "Please sign in.");
}

// Row numbers in the messages count a heading row: the first record is row 2 and the second is row
// 3. That is why the faulty second record below is named as row 3, and the single repeated code at
// the end as row 2. That code is sent as hv-3 and still collides with HV-3, so case does not make
// a code different.
TEST_F(ClassLearnersServiceTest, ImportIsAllOrNothingWithTheRowNamed) {
    ClassLearnersService service(*teacher.client);
    // The good record comes first on purpose: if rows were saved one by one, it would remain after
    // the second one fails.
    const QList<TabularRecord> bad{record("HV-1", "Kofi Asante", "Male"),
                                   record("HV-2", "Abena Ofori", "X")};
    EXPECT_EQ(failureOf(service.importLearners(gold, year, bad)),
              "Import row 3: Choose Male or Female.");
    EXPECT_EQ(enrolled(gold, year), "0");

    QList<TabularRecord> good;
    // Odd numbers get "Female" and even ones "male", so a lower-case gender must be accepted. HV-1
    // and HV-2 appear again from the failed import, which works only because that import stored
    // nothing.
    for (int i = 1; i <= 30; ++i)
        good.append(record(QStringLiteral("HV-%1").arg(i), QStringLiteral("Learner %1").arg(i),
                           i % 2 ? "Female" : "male"));
    runTask(service.importLearners(gold, year, good));
    EXPECT_EQ(enrolled(gold, year), "30");
    EXPECT_EQ(runTask(service.learners(gold, year)).size(), 30);
    // Codes already held are never overwritten.
    EXPECT_EQ(failureOf(service.importLearners(gold, year, {record("hv-3", "Someone", "")})),
              "Import row 2: This learner code is already in use.");
}

TEST_F(ClassLearnersServiceTest, WritesNeedLearnerManagementAndTheCurrentYear) {
    ClassLearnersService service(*teacher.client);
    const QJsonObject profile{
        {"full_name", "Yaw Darko"}, {"gender", "Male"}, {"name_order", "unknown"}};
    // Without an id the call creates a learner and returns the new id.
    const QString learner = runTask(service.saveLearner(gold, year, std::nullopt, profile));
    EXPECT_FALSE(learner.isEmpty());
    // Saving again with the id updates the same learner.
    QJsonObject changed = profile;
    changed.insert("guardian_phone", "0244000000");
    EXPECT_EQ(runTask(service.saveLearner(gold, year, learner, changed)), learner);
    // Counts the learners of the whole school, so a second record made by the repeated save would
    // show even outside this class.
    EXPECT_EQ(
        sqlValue("SELECT count(*) FROM public.students WHERE school_id = $1::uuid", {school.id}),
        "1");

    // Same teacher, class and permission as the save that worked; only the year differs.
    EXPECT_EQ(failureOf(service.saveLearner(gold, pastYear, std::nullopt, profile)),
              "Only an authorised class teacher can register learners in the current academic "
              "year.");
    // A past year's class-teacher row does not reach this year's photos.
    EXPECT_EQ(failureOf(service.setLearnerPhoto(gold, pastYear, learner, std::nullopt)),
              "Only an authorised class teacher can register learners in the current academic "
              "year.");
    // Turns the permission off for Gold in both years, since the condition names only the class.
    // It must come after the saves above, which need it.
    TestBackend::get().sql("UPDATE public.class_teacher_assignments SET can_register_learners = "
                           "false WHERE class_id = $1::uuid RETURNING id",
                           {gold});
    // Editing an existing learner is refused just like adding one. The sentence differs from the
    // one for a past year, so the teacher learns what to ask for.
    EXPECT_EQ(failureOf(service.saveLearner(gold, year, learner, profile)),
              "Your school admin must enable learner management for this assigned class.");
    EXPECT_EQ(failureOf(service.importLearners(gold, year, {record("HV-9", "New One", "")})),
              "Your school admin must enable learner management for this assigned class.");
    // Reading stays open.
    EXPECT_EQ(runTask(service.learners(gold, year)).size(), 1);
}

TEST_F(ClassLearnersServiceTest, ReportCommentsAreLockedOncePublished) {
    ClassLearnersService service(*teacher.client);
    const QString learner = runTask(service.saveLearner(
        gold, year, std::nullopt, {{"full_name", "Efua Sam"}, {"name_order", "unknown"}}));
    // The term's id is needed by each call on report comments below, so the insert returns it.
    const QString term = sqlValue("INSERT INTO public.terms (academic_year_id, name, start_date) "
                                  "VALUES ($1::uuid, 'Term 1', '2026-09-01') RETURNING id",
                                  {year});
    sqlValue("INSERT INTO public.terms (academic_year_id, name, start_date) VALUES ($1::uuid, "
             "'Term 2', '2027-01-05') RETURNING id",
             {year});
    // The term that starts later is listed first: 5 January 2027 before 1 September 2026.
    EXPECT_EQ(runTask(service.terms(year)).at(0).toObject().value("name").toString(), "Term 2");

    // Reading before anything is saved is no error: it gives an object without the comments, and
    // not published.
    const QJsonObject empty = runTask(service.reportComments(gold, term, learner));
    EXPECT_FALSE(empty.contains("conduct"));
    EXPECT_FALSE(empty["published"].toBool());
    // The limit is inclusive: 1000 characters are saved here, and 1001 are refused below. An empty
    // comment is accepted as well.
    runTask(service.saveReportComments(gold, term, learner,
                                       {{"conduct", "Respectful"},
                                        {"attitude", ""},
                                        {"interest", "Football"},
                                        {"class_teacher_remarks", QString(1000, QChar('a'))}}));
    EXPECT_EQ(runTask(service.reportComments(gold, term, learner))["conduct"].toString(),
              "Respectful");
    EXPECT_EQ(failureOf(service.saveReportComments(gold, term, learner,
                                                   {{"conduct", QString(1001, QChar('a'))}})),
              "Report comments must contain up to 1000 characters.");

    // Publishes directly in the table. An update changes only rows that already exist, so the
    // comments must have been saved before this.
    TestBackend::get().sql("UPDATE public.learner_reports SET published_at = now() WHERE "
                           "student_id = $1::uuid RETURNING id",
                           {learner});
    // Publishing locks writing only; the comments can still be read.
    EXPECT_TRUE(runTask(service.reportComments(gold, term, learner))["published"].toBool());
    EXPECT_EQ(failureOf(service.saveReportComments(gold, term, learner, {{"conduct", "Later"}})),
              "Published report comments are locked. Ask your school admin to reopen the report.");
}

} // namespace
} // namespace velmora::test
