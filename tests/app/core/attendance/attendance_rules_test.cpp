// What the attendance page picks, allows and counts, from the rows it has read.
#include "app/core/attendance/attendance_rules.h"
#include "tests/support/qt_printers.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace velmora::app::attendance;

namespace {

// Without a flag the key is left out altogether, which the rules treat differently from a flag
// that is false.
QJsonObject row(const QString& id, const char* flag = nullptr, const QJsonValue& value = {}) {
    QJsonObject object{{QStringLiteral("id"), id}};
    if (flag)
        object.insert(QLatin1String(flag), value);
    return object;
}

} // namespace

TEST(AttendanceRules, PicksKeepTheChoiceElseTheFirstFitting) {
    // When the choice is gone, b8 is picked before b7: a missing flag counts as active, and among
    // active classes the order of the list decides, not an explicit true.
    const QJsonArray classes{row(QStringLiteral("b9"), "active", false), row(QStringLiteral("b8")),
                             row(QStringLiteral("b7"), "active", true)};
    EXPECT_EQ(pickClass(classes, QStringLiteral("b7")), QStringLiteral("b7"));
    EXPECT_EQ(pickClass(classes, QStringLiteral("gone")), QStringLiteral("b8"))
        << "the first class not marked inactive";
    EXPECT_EQ(pickClass({row(QStringLiteral("b9"), "active", false)}, {}), QStringLiteral("b9"))
        << "else the first";
    // A choice is kept only if it is in the list, so an empty list gives an empty id even when a
    // class was chosen.
    EXPECT_EQ(pickClass({}, QStringLiteral("b7")), QString());

    // 2027 comes first but 2026 is current, so with no choice 2026 is picked. A choice of 2027
    // still goes before the current year.
    const QJsonArray years{row(QStringLiteral("2027"), "is_current", false),
                           row(QStringLiteral("2026"), "is_current", true)};
    EXPECT_EQ(pickYear(years, {}), QStringLiteral("2026"));
    EXPECT_EQ(pickYear(years, QStringLiteral("2027")), QStringLiteral("2027"));
    EXPECT_EQ(pickYear({row(QStringLiteral("2025"))}, {}), QStringLiteral("2025"));

    // These rows have no dates, so the pick is simply the first one. The caller has to pass the
    // terms with the latest start first for that to be the right term.
    const QJsonArray terms{row(QStringLiteral("t3")), row(QStringLiteral("t2"))};
    EXPECT_EQ(pickTerm(terms, {}), QStringLiteral("t3")) << "the term that starts last";
    EXPECT_EQ(pickTerm(terms, QStringLiteral("t2")), QStringLiteral("t2"));
    EXPECT_EQ(pickTerm({}, QStringLiteral("t2")), QString());
}

TEST(AttendanceRules, TeachersAreOfferedTheirClassesAndMarkOnlyTheirYears) {
    const QJsonArray classes{row(QStringLiteral("b9")), row(QStringLiteral("b8")),
                             row(QStringLiteral("b7"))};
    // The ids are given as b7 and b9 but b9 comes out first, because the result keeps the order of
    // the class list.
    const QJsonArray taught = classesTaught(classes, {QStringLiteral("b7"), QStringLiteral("b9")});
    ASSERT_EQ(taught.size(), 2);
    EXPECT_EQ(taught.at(0).toObject().value(QStringLiteral("id")), QStringLiteral("b9"));
    EXPECT_TRUE(classesTaught(classes, {}).isEmpty());

    // A scope joins a class and a year, and both must match: b9 is taught in 2025, so it cannot be
    // marked in 2026 even though b7 can.
    const QSet<Scope> scopes{{QStringLiteral("b7"), QStringLiteral("2026")},
                             {QStringLiteral("b9"), QStringLiteral("2025")}};
    EXPECT_TRUE(canMark(false, scopes, QStringLiteral("b7"), QStringLiteral("2026")));
    EXPECT_FALSE(canMark(false, scopes, QStringLiteral("b9"), QStringLiteral("2026")))
        << "a class taught only in an earlier year is read, not marked";
    EXPECT_FALSE(canMark(false, {}, QStringLiteral("b7"), QStringLiteral("2026")));
    // An administrator needs no scope, so the empty set does not matter here.
    EXPECT_TRUE(canMark(true, {}, QStringLiteral("b9"), QStringLiteral("2026")));
}

TEST(AttendanceRules, TheDaysStatusesAndCounts) {
    const QJsonArray dayRows{
        QJsonObject{{QStringLiteral("student_id"), QStringLiteral("a")},
                    {QStringLiteral("status"), QStringLiteral("late")}},
        QJsonObject{{QStringLiteral("student_id"), QStringLiteral("k")},
                    {QStringLiteral("status"), QJsonValue()}},
        QJsonObject{{QStringLiteral("student_id"), QStringLiteral("e")},
                    {QStringLiteral("status"), QStringLiteral("absent")}},
    };
    const QHash<QString, QString> statuses = dayStatuses(dayRows);
    EXPECT_EQ(statuses.value(QStringLiteral("k")), QStringLiteral("present"))
        << "a row without a status reads present";
    // Three of the five learners have a row, so marked is 3. The learner with a null status counts
    // as present, which gives one of each status. The two without a row are in the total of
    // learners but in no status.
    const DayCounts counts = dayCounts(statuses, 5);
    // Joining the figures into one string makes a failure show all five at once, in the order
    // marked/learners, present, late, absent.
    EXPECT_EQ(QStringLiteral("%1/%2 %3 %4 %5")
                  .arg(counts.marked)
                  .arg(counts.learners)
                  .arg(counts.present)
                  .arg(counts.late)
                  .arg(counts.absent),
              QStringLiteral("3/5 1 1 1"));
    // With no rows the class still has its 4 learners, so the page can show 0 of 4 marked.
    const DayCounts none = dayCounts({}, 4);
    EXPECT_EQ(none.marked, 0);
    EXPECT_EQ(none.learners, 4);
}

TEST(AttendanceRules, ShortDateHasNoLeadingZeros) {
    // The day comes before the month, so 5 March reads 5/3 and is not padded to 05/03.
    EXPECT_EQ(shortDateText(QDate(2026, 3, 5)), QStringLiteral("5/3/2026"));
    EXPECT_EQ(shortDateText(QDate(2026, 12, 18)), QStringLiteral("18/12/2026"));
}
