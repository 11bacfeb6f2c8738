// Today's lessons as a table of instants: which periods are listed on which UTC day, and the
// status of a lesson at each moment.
#include "app/core/timetable/today_lessons.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

namespace today = app::timetable::today_lessons;

// Builds one timetable row in the shape the functions under test read. The default term is a null
// JSON value, which marks a period that runs the whole year; the selection test expects such a
// period to stay listed even when no term is active. A row is published unless its caller says
// otherwise.
QJsonObject period(const QString& id, int weekday, const QString& start, const QString& end,
                   const QString& status = QStringLiteral("published"),
                   const QJsonValue& term = QJsonValue()) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("weekday"), weekday},
            {QStringLiteral("start_time"), start},
            {QStringLiteral("end_time"), end},
            {QStringLiteral("status"), status},
            {QStringLiteral("term_id"), term}};
}

// The offset in the text decides the instant: "2026-09-15T02:30:00+03:00" becomes 23:30 on 14
// September in UTC. Keep a Z or an offset on new literals, because Qt takes a text without one as
// local time and the result would then depend on the machine. A malformed text gives an invalid
// QDateTime and no error here.
QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Keeps the order of the rows, so comparing the result with a list checks the sorting as well as
// the choice of lessons.
QStringList ids(const QJsonArray& rows) {
    QStringList list;
    for (const QJsonValue& row : rows)
        list << row.toObject().value(QStringLiteral("id")).toString();
    return list;
}

// Monday 14 September 2026: three published periods, one draft, one of an inactive term, one of
// Tuesday.
const QJsonArray week{
    period(QStringLiteral("late"), 1, QStringLiteral("10:00:00"), QStringLiteral("10:45:00")),
    period(QStringLiteral("early"), 1, QStringLiteral("07:30:00"), QStringLiteral("08:00:00")),
    period(QStringLiteral("first"), 1, QStringLiteral("08:00:00"), QStringLiteral("08:45:00"),
           QStringLiteral("published"), QStringLiteral("term-1")),
    period(QStringLiteral("draft"), 1, QStringLiteral("09:00:00"), QStringLiteral("09:45:00"),
           QStringLiteral("draft")),
    period(QStringLiteral("other-term"), 1, QStringLiteral("11:00:00"), QStringLiteral("11:45:00"),
           QStringLiteral("published"), QStringLiteral("term-2")),
    period(QStringLiteral("tuesday"), 2, QStringLiteral("08:00:00"), QStringLiteral("08:45:00")),
};

TEST(TodayLessonsTest, ListsTheUtcDaysPublishedLessonsOfActiveTermsInTimeOrder) {
    // With term-1 active, "first" passes and "other-term", which belongs to term-2, is left out.
    const QSet<QString> active{QStringLiteral("term-1")};
    struct Case {
        const char* now;
        QStringList lessons;
    };
    // In the week above, "late" stands before "early", so the expected order can come only from
    // sorting by start time, not from the order of the input.
    const std::vector<Case> cases{
        {"2026-09-14T06:00:00Z", {"early", "first", "late"}}, // before the first lesson
        {"2026-09-14T12:00:00Z", {"early", "first", "late"}}, // after the last
        {"2026-09-15T08:10:00Z", {"tuesday"}},
        {"2026-09-19T09:00:00Z", {}}, // Saturday
        {"2026-09-20T09:00:00Z", {}}, // Sunday
        // 23:30 in Accra is Tuesday already in Nairobi, yet still Monday in UTC.
        {"2026-09-15T02:30:00+03:00", {"early", "first", "late"}},
    };
    for (const Case& item : cases)
        EXPECT_EQ(ids(today::select(week, utc(item.now), active)), item.lessons) << item.now;
    // "first" falls away here because its term is not in the empty set, while "early" and "late"
    // carry a null term and need no match.
    EXPECT_EQ(ids(today::select(week, utc("2026-09-14T06:00:00Z"), {})),
              (QStringList{"early", "late"}))
        << "without an active term only whole-year periods remain";
}

TEST(TodayLessonsTest, ALessonIsInProgressFromItsStartUpToItsEnd) {
    // The lesson's weekday is Monday and the instants below all fall on Monday 14 September, so
    // the time of day alone decides the status.
    const QJsonObject lesson =
        period(QStringLiteral("l"), 1, QStringLiteral("08:00:00"), QStringLiteral("08:45:00"));
    struct Case {
        const char* now;
        const char* status;
    };
    // The start belongs to the lesson and the end does not: 08:00:00 is already in progress,
    // 08:44:59 still is, and 08:45:00 is finished. Two lessons that follow each other directly are
    // therefore not in progress at the same moment.
    const std::vector<Case> cases{
        {"2026-09-14T07:59:59Z", "Upcoming"},         {"2026-09-14T08:00:00Z", "In progress"},
        {"2026-09-14T08:44:59Z", "In progress"},      {"2026-09-14T08:45:00Z", "Finished"},
        {"2026-09-14T10:44:59+02:00", "In progress"}, // 08:44:59 UTC
    };
    for (const Case& item : cases)
        EXPECT_EQ(today::status(lesson, utc(item.now)), QString::fromLatin1(item.status))
            << item.now;
}

TEST(TodayLessonsTest, TermsAreActiveFromTheirStartToTheirEndDay) {
    // The first two terms meet without a gap, one ending on the 14th and the next starting on the
    // 15th. The third has a null start date and is expected on neither day, although its end date
    // lies in December.
    const QJsonObject year{
        {QStringLiteral("terms"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("ends-today")},
                                {QStringLiteral("start_date"), QStringLiteral("2026-09-01")},
                                {QStringLiteral("end_date"), QStringLiteral("2026-09-14")}},
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("starts-tomorrow")},
                                {QStringLiteral("start_date"), QStringLiteral("2026-09-15")},
                                {QStringLiteral("end_date"), QStringLiteral("2026-12-18")}},
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("undated")},
                                {QStringLiteral("start_date"), QJsonValue()},
                                {QStringLiteral("end_date"), QStringLiteral("2026-12-18")}}}}};
    // The end date is inclusive: a term that ends on the 14th is active on the 14th.
    EXPECT_EQ(today::activeTermIds(year, QDate(2026, 9, 14)),
              QSet<QString>{QStringLiteral("ends-today")});
    // One day later the result swaps, which shows that the start date is inclusive too and that
    // the ended term is dropped at once.
    EXPECT_EQ(today::activeTermIds(year, QDate(2026, 9, 15)),
              QSet<QString>{QStringLiteral("starts-tomorrow")});
}

TEST(TodayLessonsTest, OnlyOneCurrentYearCounts) {
    const QJsonObject current{{QStringLiteral("id"), QStringLiteral("y1")},
                              {QStringLiteral("is_current"), true}};
    const QJsonObject past{{QStringLiteral("id"), QStringLiteral("y0")},
                           {QStringLiteral("is_current"), false}};
    // The position in the list does not matter: the current year is found behind a past one.
    EXPECT_EQ(today::currentYear({past, current}), current);
    EXPECT_EQ(today::currentYear({past}), std::nullopt);
    // Two years marked current are ambiguous, so the result is empty rather than the first match.
    EXPECT_EQ(today::currentYear({current, current}), std::nullopt);
}

TEST(TodayLessonsTest, TheCardReadsAgainOnlyWhenTheUtcDateChanges) {
    // Loaded two minutes before midnight UTC, so the checks below lie close to the change of date
    // on both sides.
    const QDateTime loaded = utc("2026-09-14T23:58:00Z");
    EXPECT_FALSE(today::isNewDay(loaded, utc("2026-09-14T23:59:59Z")));
    EXPECT_TRUE(today::isNewDay(loaded, utc("2026-09-15T00:00:00Z")));
    // The local date in the text is already the 15th, but 01:30 at +02:00 is 23:30 UTC on the
    // 14th, the same day as the load.
    EXPECT_FALSE(today::isNewDay(loaded, utc("2026-09-15T01:30:00+02:00")));
}

TEST(TodayLessonsTest, LessonRowsNameWhatIsMissingByItsKind) {
    QJsonObject lesson =
        period(QStringLiteral("l"), 1, QStringLiteral("08:00:00"), QStringLiteral("08:45:00"));
    // The row from period() has no subject, class or teacher, so the words for those kinds stand
    // in their place.
    EXPECT_EQ(today::lessonTitle(lesson), QStringLiteral("Subject \u2022 Class"));
    // A missing room gets no such word: the line simply ends after the teacher.
    EXPECT_EQ(today::lessonSubtitle(lesson),
              QStringLiteral("08:00:00\u201308:45:00 \u2022 Teacher"));
    lesson.insert(QStringLiteral("subjects"),
                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Mathematics")}});
    lesson.insert(QStringLiteral("classes"),
                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Basic 7")}});
    // The teacher's name is read from "full_name", unlike the subject and the class, which use
    // "name".
    lesson.insert(QStringLiteral("school_users"),
                  QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Ama Mensah")}});
    lesson.insert(QStringLiteral("room"), QStringLiteral("Room 4"));
    EXPECT_EQ(today::lessonTitle(lesson), QStringLiteral("Mathematics \u2022 Basic 7"));
    EXPECT_EQ(today::lessonSubtitle(lesson),
              QStringLiteral("08:00:00\u201308:45:00 \u2022 Ama Mensah \u2022 Room 4"));
    // Eight lessons are taken off the total before the rest is counted: 10 - 8 = 2.
    EXPECT_EQ(today::moreLessonsLine(10), QStringLiteral("2 more lessons in the timetable."));
}

} // namespace
} // namespace velmora::test
