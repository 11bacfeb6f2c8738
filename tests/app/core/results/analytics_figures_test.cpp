// The analytics figures computed from rows as the backend sends them, including the figures that
// are kept as they are on purpose (a learner enrolled twice, a result without a total).
#include "app/core/results/analytics_figures.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace velmora::app::results::analytics_figures;

namespace {

// Parses a fixture and reports a failure if it comes out empty, unless the text is "[]" itself, so
// a typo in the JSON cannot pass as a school without rows. It uses EXPECT because the ASSERT
// macros return without a value and so do not compile in a function that returns one.
QJsonArray array(const char* json) {
    const QJsonArray parsed = QJsonDocument::fromJson(json).array();
    EXPECT_TRUE(!parsed.isEmpty() || QByteArray(json).trimmed() == "[]") << json;
    return parsed;
}

// Turns a figure into JSON text for comparison. QJsonObject keeps its keys sorted, so expected
// texts must name the fields in alphabetical order, "average" before "entries", whatever the order
// in which they were set.
QString compact(const QJsonValue& value) {
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A QJsonDocument holds only an array or an object at its root, so a single value is wrapped
    // in an array and the brackets are cut off again: 50 becomes "[50]", then "50".
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
}

// Two classes: c1 with the periods p1 (Maths) and p2 (Science), c2 with p3 (Maths); the learner
// s1 in c1 twice, s2 in c1, s3 in c2.
SnapshotRows fixture() {
    SnapshotRows rows;
    // The row with a null student_id counts as an enrolment but not as a student, which gives 5
    // enrolments and 4 students. The missing code of s2 becomes an empty text and the missing name
    // of s3 becomes "Learner".
    rows.enrolments = array(R"([
        {"student_id": "s1", "class_id": "c1", "students": {"full_name": "Ama", "student_code": "A1"}},
        {"student_id": "s1", "class_id": "c1", "students": {"full_name": "Ama", "student_code": "A1"}},
        {"student_id": "s2", "class_id": "c1", "students": {"full_name": "Kofi"}},
        {"student_id": "s3", "class_id": "c2", "students": {}},
        {"student_id": null, "class_id": "c2"}])");
    // The subject maths has a different name in each class. Results are grouped by subject_id, so
    // both classes share one entry, shown as "Mathematics", the name in the later row.
    rows.termPeriods = array(R"([
        {"id": "p1", "subject_id": "maths", "class_id": "c1", "subjects": {"name": "Maths"}},
        {"id": "p2", "subject_id": "science", "class_id": "c1", "subjects": {"name": "Science"}},
        {"id": "p3", "subject_id": "maths", "class_id": "c2", "subjects": {"name": "Mathematics"}}])");
    // Learner s9 has a result but no enrolment and is still ranked, as "Learner". The null total
    // of s2 counts as 0 in the overall average, yet it is left out of the subject, the grade bands
    // and the learner's own average: Science has 1 entry, band 9 stays at 0 and s2 keeps 40.
    rows.termResults = array(R"([
        {"student_id": "s1", "assessment_period_id": "p1", "total_score": 80, "grade": "1"},
        {"student_id": "s1", "assessment_period_id": "p2", "total_score": 70, "grade": "B2"},
        {"student_id": "s2", "assessment_period_id": "p1", "total_score": 40, "grade": "10"},
        {"student_id": "s2", "assessment_period_id": "p2", "total_score": null, "grade": "9"},
        {"student_id": "s3", "assessment_period_id": "p3", "total_score": 60, "grade": "A"},
        {"student_id": "s9", "assessment_period_id": "p3", "total_score": 50, "grade": ""}])");
    // The terms are out of name order because the trend keeps the order of these rows. Term 3 has
    // no periods and still appears, with an average of 0.
    rows.yearTerms = array(R"([{"id": "t2", "name": "Term 2"}, {"id": "t1", "name": "Term 1"},
                               {"id": "t3", "name": "Term 3"}])");
    rows.yearPeriods = array(R"([{"id": "p1", "term_id": "t2", "class_id": "c1"},
                                 {"id": "p3", "term_id": "t2", "class_id": "c2"},
                                 {"id": "q1", "term_id": "t1", "class_id": "c1"},
                                 {"id": "q3", "term_id": "t1", "class_id": "c2"}])");
    // The trend leaves out null totals and results of unknown periods. Term 2 gives (80 + 60) / 2
    // = 70 and Term 1 gives (50 + 30) / 2 = 40; counting the null as 0 would make Term 1 26.67,
    // and the 99 of "zz" belongs to no term.
    rows.yearResults = array(R"([
        {"assessment_period_id": "p1", "total_score": 80}, {"assessment_period_id": "p3", "total_score": 60},
        {"assessment_period_id": "q1", "total_score": 50}, {"assessment_period_id": "q3", "total_score": 30},
        {"assessment_period_id": "q3", "total_score": null}, {"assessment_period_id": "zz", "total_score": 99}])");
    // Days are cut to whole numbers before they are added, and a missing school_days is 0: (50 +
    // 25 + 3) / (60 + 40) gives 78 percent, where the raw fractions would give about 78.35. The
    // recorded_days figure is 60, not the sum of 100.
    rows.attendance = array(R"([{"present_days": 50, "school_days": 60},
                                {"present_days": 25.9, "school_days": 40.7}, {"present_days": 3}])");
    // Teachers are counted once per user id and the null is skipped, so four assignments make 2
    // teachers.
    rows.assignments = array(R"([{"teacher_user_id": "u1"}, {"teacher_user_id": "u1"},
                                 {"teacher_user_id": "u2"}, {"teacher_user_id": null}])");
    // Larger than the two classes named in the rows, so the whole-school test can tell that the
    // class figure comes from this number and not from counting rows.
    rows.activeClasses = 4;
    return rows;
}

} // namespace

// Only the digits 1 to 9 make a band, so "10" falls into band 1, "F09" passes over its 0 to reach
// 9, and "0" has no such digit and stays as written. Blank and null grades share "N/A", and a
// grade sent as a number works like its text.
TEST(AnalyticsFigures, GradeBandIsTheFirstDigitFromOneToNineElseTheGradeElseNA) {
    const struct {
        QJsonValue grade;
        const char* band;
    } cases[] = {
        {QStringLiteral("2"), "2"}, {QStringLiteral("B2"), "2"},  {QStringLiteral("10"), "1"},
        {QStringLiteral("0"), "0"}, {QStringLiteral(" A "), "A"}, {QStringLiteral("  "), "N/A"},
        {QJsonValue(), "N/A"},      {QJsonValue(7), "7"},         {QStringLiteral("F09"), "9"}};
    // The failure message prints the grade as JSON, so a blank text, a null and a number can be
    // told apart.
    for (const auto& c : cases)
        EXPECT_EQ(gradeBand(c.grade), QString::fromLatin1(c.band))
            << compact(c.grade).toStdString();
}

TEST(AnalyticsFigures, SnapshotOfTheWholeSchoolKeepsEveryFigureAsDefined) {
    // The fixture sets no classId, which makes this the snapshot of the whole school.
    const QJsonObject figures = snapshot(fixture());
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"students", "4"}, // s1 twice
        {"enrolments", "5"},
        {"teachers", "2"},
        {"classes", "4"},
        {"approved_results", "6"},
        {"average", "50"}, // (80 + 70 + 40 + 0 + 60 + 50) / 6
        {"attendance_rate", "78"},
        {"recorded_days", "60"},
        {"complete_learners", "2"},
        {"subject_performance",
         R"([{"average":70,"entries":1,"subject":"Science","subject_id":"science"},)"
         R"({"average":57.5,"entries":4,"subject":"Mathematics","subject_id":"maths"}])"},
        {"grade_distribution",
         R"([{"count":2,"grade":"1"},{"count":1,"grade":"2"},{"count":0,"grade":"3"},)"
         R"({"count":0,"grade":"4"},{"count":0,"grade":"5"},{"count":0,"grade":"6"},)"
         R"({"count":0,"grade":"7"},{"count":0,"grade":"8"},{"count":0,"grade":"9"},)"
         R"({"count":1,"grade":"A"},{"count":1,"grade":"N/A"}])"},
        {"learners",
         R"([{"average":75,"name":"Ama","student_code":"A1","student_id":"s1","subjects":2},)"
         R"({"average":60,"name":"Learner","student_code":"","student_id":"s3","subjects":1},)"
         R"({"average":50,"name":"Learner","student_code":"","student_id":"s9","subjects":1},)"
         R"({"average":40,"name":"Kofi","student_code":"","student_id":"s2","subjects":1}])"},
        {"trend", R"([{"average":70,"term":"Term 2","term_id":"t2"},)"
                  R"({"average":40,"term":"Term 1","term_id":"t1"},)"
                  R"({"average":0,"term":"Term 3","term_id":"t3"}])"},
    };
    // The table has one case for each of the 13 figures, so a new key in the snapshot fails here
    // until it gets a case of its own.
    EXPECT_EQ(figures.size(), 13);
    for (const auto& c : cases)
        EXPECT_EQ(compact(figures.value(QString::fromLatin1(c.key))), QString::fromUtf8(c.value))
            << c.key;
}

TEST(AnalyticsFigures, SnapshotOfOneClassCountsOneClassAndNarrowsTheTrend) {
    SnapshotRows rows = fixture();
    // The rows still hold both classes. With classId set, the class figure is 1 instead of the 4
    // of activeClasses, and the trend uses only the periods of c2: 60 from p3 and 30 from q3. Term
    // 3 stays in the list with 0.
    rows.classId = QStringLiteral("c2");
    const QJsonObject figures = snapshot(rows);
    EXPECT_EQ(figures.value(QStringLiteral("classes")).toInt(), 1);
    EXPECT_EQ(compact(figures.value(QStringLiteral("trend"))),
              QStringLiteral(R"([{"average":60,"term":"Term 2","term_id":"t2"},)"
                             R"({"average":30,"term":"Term 1","term_id":"t1"},)"
                             R"({"average":0,"term":"Term 3","term_id":"t3"}])"));
}

TEST(AnalyticsFigures, LearnersHoldTheTopTenWhileCompleteLearnersCountsAll) {
    SnapshotRows rows;
    QString enrolments = QStringLiteral("[");
    QString results = QStringLiteral("[");
    // Builds eleven learners with the totals 0, 5, up to 50 in rising order, so the ranking has to
    // reverse them. The comma goes before every row but the first, as JSON allows none at the end.
    for (int i = 0; i < 11; ++i) {
        enrolments += QStringLiteral(R"(%1{"student_id": "s%2", "class_id": "c1"})")
                          .arg(i ? QStringLiteral(",") : QString())
                          .arg(i);
        results +=
            QStringLiteral(
                R"(%1{"student_id": "s%2", "assessment_period_id": "p1", "total_score": %3})")
                .arg(i ? QStringLiteral(",") : QString())
                .arg(i)
                .arg(i * 5);
    }
    // The temporary byte array lives until the end of the whole statement, so the pointer from
    // constData() stays valid while array() parses it.
    rows.enrolments = array((enrolments + QStringLiteral("]")).toUtf8().constData());
    rows.termResults = array((results + QStringLiteral("]")).toUtf8().constData());
    // With a single period in the class, one total is enough to make a learner complete.
    rows.termPeriods = array(R"([{"id": "p1", "subject_id": "m", "class_id": "c1"}])");
    const QJsonObject figures = snapshot(rows);
    const QJsonArray learners = figures.value(QStringLiteral("learners")).toArray();
    // Stops here on a wrong size, since first() and last() below must not be called on an empty
    // array.
    ASSERT_EQ(learners.size(), 10);
    EXPECT_EQ(learners.first().toObject().value(QStringLiteral("student_id")).toString(),
              QStringLiteral("s10"));
    // The list ends at s1 with 5, so s0 with 0 is the one dropped. The count below still includes
    // s0: a total of 0 is a result, unlike a null one.
    EXPECT_EQ(learners.last().toObject().value(QStringLiteral("student_id")).toString(),
              QStringLiteral("s1"));
    EXPECT_EQ(figures.value(QStringLiteral("complete_learners")).toInt(), 11);
}

// With no results and no school days there is nothing to divide by, and the averages and rates
// must come out as 0. The bands 1 to 9 are present without any grade, while others such as "A" or
// "N/A" join only when a result brings them.
TEST(AnalyticsFigures, EmptyRowsStillGiveTheNineGradeBandsAndZeroFigures) {
    const QJsonObject figures = snapshot(SnapshotRows{});
    const QJsonArray bands = figures.value(QStringLiteral("grade_distribution")).toArray();
    ASSERT_EQ(bands.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(bands.at(i).toObject().value(QStringLiteral("grade")).toString(),
                  QString::number(i + 1));
        EXPECT_EQ(bands.at(i).toObject().value(QStringLiteral("count")).toInt(), 0);
    }
    for (const char* key : {"students", "approved_results", "average", "attendance_rate",
                            "recorded_days", "complete_learners", "classes"})
        EXPECT_EQ(figures.value(QString::fromLatin1(key)).toDouble(), 0) << key;
}
