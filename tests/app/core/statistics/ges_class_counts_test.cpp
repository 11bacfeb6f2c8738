// The enrolment counting rules: ages on a date, gender codes and the counts per class.
#include "app/core/statistics/ges_class_counts.h"
#include "platform/base/errors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::app::statistics {
namespace {

// Feeds small JSON rows to the age, gender and class counting functions and compares the results
// with values worked out by hand. The row builders below tie the data together by id: an enrolment
// names a class and a learner, and the count looks both up. The first two tests settle ages and
// genders by themselves; the later ones rely on those rules while checking which classes and
// learners are counted. The reference date is fixed, so the expected ages do not move with today's
// date.
const QDate march15(2026, 3, 15);

// The level is a raw JSON value so that a test can pass a number, a text or null. An empty name
// leaves the key out, which is how the substitute name "Basic 5" gets tested.
QJsonObject classRow(const QString& id, const QJsonValue& level, const QString& name = {}) {
    QJsonObject row{{"id", id}, {"level", level}};
    if (!name.isEmpty())
        row.insert("name", name);
    return row;
}

// Undefined means that the row has no status key at all, which is a different input from a status
// that is null.
QJsonObject learner(const QString& id, const QJsonValue& gender, const QJsonValue& born,
                    const QJsonValue& status = QJsonValue::Undefined) {
    QJsonObject row{{"id", id}, {"gender", gender}, {"date_of_birth", born}};
    if (!status.isUndefined())
        row.insert("status", status);
    return row;
}

// The id is built from the pair, so enrolling the same learner twice in a class gives two
// identical rows.
QJsonObject enrolment(const QString& classId, const QString& studentId) {
    return {{"id", classId + studentId}, {"class_id", classId}, {"student_id", studentId}};
}

TEST(GesAgeOnTest, AgeInWholeYearsOnTheReferenceDate) {
    struct Case {
        QJsonValue born;
        QDate reference;
        std::optional<int> age;
    };
    // The age is the difference in years, less one while the birthday is still to come: 2026 -
    // 2014 gives 12 on 15 March but 11 on the 14th. Someone born on 29 February turns a year older
    // on 1 March in a common year. A birth after the reference date gives no age instead of a
    // negative one, and the number 2014 is not taken for a year.
    const QList<Case> cases{
        {"2014-03-15", march15, 12},            // the birthday counts the new age
        {"2014-03-15", QDate(2026, 3, 14), 11}, // the day before
        {"2014-03-16", march15, 11},            // same month, later day
        {"2014-02-28", march15, 12},            // earlier month
        {"2014-04-01", march15, 11},            // later month
        {"2012-02-29", QDate(2026, 2, 28), 13}, // a leap-day birthday
        {"2012-02-29", QDate(2026, 3, 1), 14},
        {"2026-03-15", march15, 0},                 // born on the day
        {"2026-03-16", march15, std::nullopt},      // born after the day
        {"2014-03-15T23:30:00+00:00", march15, 12}, // a date-time
        {" 2014-03-15 ", march15, 12},              // spaces around
        {"15/03/2014", march15, std::nullopt},      // not ISO
        {"2014-13-01", march15, std::nullopt},      // no such month
        {"", march15, std::nullopt},
        {QJsonValue::Null, march15, std::nullopt},
        {QJsonValue::Undefined, march15, std::nullopt},
        {2014, march15, std::nullopt},
    };
    // The cases share one assertion, so the birth value and the date are printed to tell which one
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(gesAgeOn(c.born, c.reference), c.age)
            << c.born.toVariant().toString().toStdString() << " on "
            << c.reference.toString(Qt::ISODate).toStdString();
}

TEST(GesGenderTest, CodesTrimmedAndCaseBlind) {
    // The whole word must match once trimmed: "mal" is not accepted as a beginning of "male".
    // Anything unknown, null or not a text becomes unspecified and raises no error.
    const QList<std::pair<QJsonValue, GesGender>> cases{
        {"male", boy},
        {" M ", boy},
        {"Boy", boy},
        {"FEMALE", girl},
        {"f", girl},
        {" girl", girl},
        {"", unspecified},
        {"other", unspecified},
        {QJsonValue::Null, unspecified},
        {QJsonValue::Undefined, unspecified},
        {"mal", unspecified},
        {1, unspecified},
    };
    for (const auto& [gender, code] : cases)
        EXPECT_EQ(gesGenderOf(gender), code) << gender.toVariant().toString().toStdString();
}

TEST(GesClassCountsTest, OnlyClassesOfBasicTwoToNineAreCountedInLevelOrder) {
    // Levels 1 and 10 lie just outside the range and null is no level, so those three classes drop
    // out. The text "2.0" is read as 2. The last row has a level within the range but no id, and
    // gets no count either.
    const QJsonArray classes{classRow("c9", 9, "B9 Blue"), classRow("c1", 1, "KG"),
                             classRow("c10", 10, "SHS"),   classRow("cnone", QJsonValue::Null),
                             classRow("c2", "2.0", "B2"),  classRow("c5", 5.7),
                             QJsonObject{{"level", 4}}};
    const QJsonArray students{learner("s1", "m", "2015-01-01"), learner("s2", "f", "2015-01-01")};
    // Of these four enrolments only the last leads to a class that is counted.
    const QJsonArray enrolments{enrolment("c1", "s1"), enrolment("c10", "s2"),
                                enrolment("cnone", "s1"), enrolment("c9", "s1")};
    const QList<GesClassCount> counts = buildGesClassCounts(march15, classes, enrolments, students);
    // Stops the test here on a wrong size, because the lines below index the list.
    ASSERT_EQ(counts.size(), 3);
    EXPECT_EQ(counts[0].level, 2);
    EXPECT_EQ(counts[0].name, "B2");
    EXPECT_EQ(counts[1].level, 5) << "a level's whole part";
    EXPECT_EQ(counts[1].name, "Basic 5") << "a class without a name";
    EXPECT_EQ(counts[2].name, "B9 Blue");
    EXPECT_EQ(counts[2].boys, 1);
    int counted = 0;
    for (const GesClassCount& count : counts)
        counted += count.total();
    EXPECT_EQ(counted, 1) << "enrolments in classes without a count are counted nowhere";
}

TEST(GesClassCountsTest, AClassLevelThatIsNoNumberFailsTheCount) {
    // A null level merely leaves the class out, whereas a text that is no number stops the whole
    // count with an error.
    EXPECT_THROW(buildGesClassCounts(march15, {classRow("c", "seven")}, {}, {}), PlainError);
}

TEST(GesClassCountsTest, WhichLearnersCount) {
    // Two classes of the same level keep separate counts; adding up by level is not done here.
    const QJsonArray classes{classRow("a", 7, "B7 A"), classRow("b", 7, "B7 B")};
    const QJsonArray students{
        learner("plain", "m", "2013-01-01"),
        learner("shouting", "m", "2013-01-01", "ACTIVE"),
        learner("withdrawn", "m", "2013-01-01", "withdrawn"),
        learner("spaced", "m", "2013-01-01", " active "),
        learner("nullstatus", "f", "2013-01-01", QJsonValue::Null),
        learner("twice", "f", "2013-01-01"),
        QJsonObject{{"gender", "m"}}, // no id: never found
    };
    // Class a gets the boys "plain" and "shouting" and the girls "nullstatus" and "twice". "ghost"
    // names no learner, and the last two rows lack one of their ids. The enrolment without a
    // student id must not pair up with the learner without an id, or the boys would come to 3.
    const QJsonArray enrolments{
        enrolment("a", "plain"),
        enrolment("a", "shouting"),
        enrolment("a", "withdrawn"),
        enrolment("a", "spaced"),
        enrolment("a", "nullstatus"),
        enrolment("a", "twice"),
        enrolment("a", "twice"),
        enrolment("b", "twice"),
        enrolment("a", "ghost"),
        QJsonObject{{"class_id", "a"}},
        QJsonObject{{"student_id", "plain"}},
    };
    const QList<GesClassCount> counts = buildGesClassCounts(march15, classes, enrolments, students);
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0].boys, 2) << "no status and ACTIVE count; withdrawn and ' active ' do not";
    EXPECT_EQ(counts[0].girls, 2) << "a null status counts; a repeated pair counts once";
    EXPECT_EQ(counts[1].girls, 1) << "a learner in two classes counts in each";
    EXPECT_EQ(counts[1].boys, 0);
}

TEST(GesClassCountsTest, GendersAgesAndMissingBirthDatesOfOneClass) {
    const QJsonArray classes{classRow("c", 8, "B8")};
    // On 15 March 2026 the ids with a number give the age: b15 turned 15 the day before, and b14
    // stays 14 until June. The last three have no usable age, because the date is null, unreadable
    // or after the reference date.
    const QJsonArray students{
        learner("b12", " M ", "2014-03-15"),
        learner("b14", "boy", "2011-06-01"),
        learner("b15", "male", "2011-03-14"),
        learner("g12", "F", "2013-12-31"),
        learner("g13", "girl", "2013-03-15"),
        learner("u12", "other", "2014-01-01"),
        learner("unone", QJsonValue::Null, QJsonValue::Null),
        learner("gbad", "female", "not a date"),
        learner("gfuture", "female", "2027-01-01"),
    };
    // Everyone is enrolled in the order of the list above, which fixes the order of the age
    // entries checked below.
    QJsonArray enrolments;
    for (const QJsonValue& student : students)
        enrolments.append(enrolment("c", student["id"].toString()));
    const QList<GesClassCount> counts = buildGesClassCounts(march15, classes, enrolments, students);
    ASSERT_EQ(counts.size(), 1);
    const GesClassCount& count = counts[0];
    EXPECT_EQ(count.boys, 3);
    // The two girls without a usable birth date are still counted as girls.
    EXPECT_EQ(count.girls, 4);
    EXPECT_EQ(count.unspecified, 2);
    EXPECT_EQ(count.missingBirthDates, 3);
    EXPECT_EQ(count.ageCount(12, boy), 1);
    EXPECT_EQ(count.ageCount(12, girl), 1);
    EXPECT_EQ(count.ageCount(12, unspecified), 1);
    EXPECT_EQ(count.ageCount(13, girl), 1);
    EXPECT_EQ(count.ageCount(14, boy), 1);
    EXPECT_EQ(count.ageCount(15, boy), 1);
    EXPECT_EQ(count.ageCount(16, boy), 0) << "an age nobody has";
    // The boys are 12, 14 and 15 years old, so two of the three fall in the range.
    EXPECT_EQ(count.ageRange(boy), 2) << "14 counts in the range, 15 does not";
    EXPECT_EQ(count.ageRange(girl), 2);
    EXPECT_EQ(count.ageRange(unspecified), 1);
    ASSERT_EQ(count.ages.size(), 4);
    EXPECT_EQ(count.ages[0].age, 12) << "ages in the order first met";
    EXPECT_EQ(count.ages[1].age, 14);
    int aged = 0;
    for (const GesAgeCounts& entry : count.ages)
        aged += entry.byGender[0] + entry.byGender[1] + entry.byGender[2];
    // Six learners have an age and three do not, which makes the nine of the total.
    EXPECT_EQ(aged + count.missingBirthDates, count.total()) << "each learner once";
}

TEST(GesClassCountsTest, AnotherReferenceDateMovesAgesNotTotals) {
    const QJsonArray classes{classRow("c", 7, "B7")};
    // On 31 December 2025 the boy is still 11 and the girl is not yet born. On 15 March 2026 he is
    // 12 and she is 0, which is a valid age and not a missing one.
    const QJsonArray students{learner("a", "m", "2014-03-15"), learner("b", "f", "2026-01-10")};
    const QJsonArray enrolments{enrolment("c", "a"), enrolment("c", "b")};
    const GesClassCount before = buildGesClassCounts(march15, classes, enrolments, students)[0];
    const GesClassCount after =
        buildGesClassCounts(QDate(2025, 12, 31), classes, enrolments, students)[0];
    EXPECT_EQ(before.boys, after.boys);
    EXPECT_EQ(before.girls, after.girls);
    EXPECT_EQ(before.ageCount(12, boy), 1);
    EXPECT_EQ(after.ageCount(11, boy), 1);
    EXPECT_EQ(before.missingBirthDates, 0);
    EXPECT_EQ(after.missingBirthDates, 1) << "born after the new date";
}

} // namespace
} // namespace velmora::app::statistics
