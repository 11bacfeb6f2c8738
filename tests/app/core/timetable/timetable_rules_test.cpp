// The timetable page's rules: times as read and sent, the year and term a load picks, the periods
// of a day, and the values the period editor starts from.
#include "app/core/timetable/timetable_rules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

namespace timetable = app::timetable;

// Lets the tests write rows as short literals. A key given twice keeps its last value, since
// insert replaces the earlier one.
QJsonObject row(std::initializer_list<std::pair<const char*, QJsonValue>> fields) {
    QJsonObject object;
    for (const auto& [key, value] : fields)
        object.insert(QString::fromLatin1(key), value);
    return object;
}

TEST(TimetableRulesTest, TimesAreSentWithZeroSecondsAndReadFromTheirFirstFiveCharacters) {
    EXPECT_EQ(timetable::timeString(QTime(7, 5)), QStringLiteral("07:05:00"));
    // The seconds are dropped and not rounded: 13:40:59 is sent as 13:40:00, not 13:41:00.
    EXPECT_EQ(timetable::timeString(QTime(13, 40, 59)), QStringLiteral("13:40:00"));
    struct Case {
        QJsonValue text;
        std::optional<QTime> time;
    };
    // An hour that cannot be read falls back to 8 and a minute to 0, so "ab:15:00" reads as 08:15
    // and "10:xx" as 10:00. "9:30" has only four characters and gives no time at all, as does
    // null.
    const std::vector<Case> cases{
        {QStringLiteral("09:30:00"), QTime(9, 30)}, {QStringLiteral("09:30"), QTime(9, 30)},
        {QStringLiteral("ab:15:00"), QTime(8, 15)}, {QStringLiteral("10:xx"), QTime(10, 0)},
        {QStringLiteral("9:30"), std::nullopt},     {QJsonValue(), std::nullopt},
    };
    for (const Case& item : cases)
        EXPECT_EQ(timetable::parseTime(item.text), item.time) << item.text.toString().toStdString();
}

TEST(TimetableRulesTest, ALoadPicksTheCurrentYearAndKeepsItsTerm) {
    // Neither year is current, so the first row wins. The ids run against the alphabet, which
    // shows that the position decides and not the id.
    const QJsonArray neither{row({{"id", "b"}, {"name", "2026/2027"}, {"is_current", false}}),
                             row({{"id", "a"}, {"name", "2025/2026"}, {"is_current", false}})};
    EXPECT_EQ(timetable::pickYear(neither)->value(QStringLiteral("id")), QStringLiteral("b"));
    // The current year stands second here, so it must be found by its flag. The first row is only
    // the fallback.
    const QJsonArray one{neither[0], row({{"id", "c"}, {"is_current", true}})};
    EXPECT_EQ(timetable::pickYear(one)->value(QStringLiteral("id")), QStringLiteral("c"));
    EXPECT_EQ(timetable::pickYear({}), std::nullopt);

    // The term chosen before is kept if the new list still holds it. Otherwise the first term is
    // taken, and with no terms there is nothing to pick.
    const QJsonArray terms{row({{"id", "t1"}}), row({{"id", "t2"}})};
    EXPECT_EQ(timetable::pickTerm(terms, QStringLiteral("t2")), QStringLiteral("t2"));
    EXPECT_EQ(timetable::pickTerm(terms, QStringLiteral("gone")), QStringLiteral("t1"));
    EXPECT_EQ(timetable::pickTerm(terms, std::nullopt), QStringLiteral("t1"))
        << "the whole year returns to the first term";
    EXPECT_EQ(timetable::pickTerm({}, QStringLiteral("t1")), std::nullopt);
}

TEST(TimetableRulesTest, ADayListsItsPeriodsOfTheFilteredClassInTheOrderRead) {
    // The 10 o'clock period stands before the 8 o'clock one on purpose: the rules keep the order
    // read and do not sort by time, so the order on screen is up to whoever supplies the entries.
    const QJsonArray entries{row({{"id", "mon-10"}, {"weekday", 1}, {"class_id", "b7"}}),
                             row({{"id", "mon-08"}, {"weekday", 1}, {"class_id", "b8"}}),
                             row({{"id", "tue"}, {"weekday", 2}, {"class_id", "b7"}}),
                             row({{"id", "sat"}, {"weekday", 6}, {"class_id", "b7"}})};
    auto ids = [](const QJsonArray& rows) {
        QStringList list;
        for (const QJsonValue& value : rows)
            list << value.toObject().value(QStringLiteral("id")).toString();
        return list;
    };
    // No class means no filter, so Monday shows both classes. Tuesday's and Saturday's periods
    // drop out by weekday alone.
    EXPECT_EQ(ids(timetable::periodsOfDay(entries, 1, std::nullopt)),
              (QStringList{"mon-10", "mon-08"}));
    EXPECT_EQ(ids(timetable::periodsOfDay(entries, 1, QStringLiteral("b8"))),
              (QStringList{"mon-08"}));
    // Weekdays count from Monday as 1, so 5 is Friday. A number past the school week gives an
    // empty name and not an error.
    EXPECT_EQ(timetable::dayName(5), QStringLiteral("Friday"));
    EXPECT_EQ(timetable::dayName(6), QString()) << "Saturday is never shown";
}

TEST(TimetableRulesTest, TheEditorStartsFromThePeriodsOwnTerm) {
    // The term is null and not left out, which is how a period for the whole year is stored.
    const QJsonObject wholeYear = row({{"id", "p"},
                                       {"term_id", QJsonValue()},
                                       {"class_id", "b7"},
                                       {"subject_id", "math"},
                                       {"teacher_user_id", "ama"},
                                       {"weekday", 3},
                                       {"start_time", "10:00:00"},
                                       {"end_time", "10:40:00"},
                                       {"room", "Lab"},
                                       {"status", "published"}});
    const timetable::PeriodDraft draft = timetable::periodDraftOf(wholeYear);
    // If the draft took the term shown on the page instead, saving an unrelated change would
    // quietly narrow the period to that term.
    EXPECT_EQ(draft.termId, std::nullopt) << "a whole-year period stays a whole-year period";
    EXPECT_EQ(draft.weekday, 3);
    EXPECT_EQ(draft.start, QTime(10, 0));
    EXPECT_EQ(draft.end, QTime(10, 40));
    EXPECT_EQ(draft.room, QStringLiteral("Lab"));
    EXPECT_EQ(draft.status, QStringLiteral("published"));
    EXPECT_EQ(timetable::periodDraftOf(row({{"term_id", "t2"}})).termId, QStringLiteral("t2"));

    // Each list holds a single row, and the draft starts from its class. The term comes from the
    // last argument, unlike an existing period, which keeps its own.
    const timetable::PeriodDraft fresh =
        timetable::newPeriodDraft({row({{"id", "b9"}})}, {row({{"id", "eng"}})},
                                  {row({{"id", "kofi"}})}, QStringLiteral("t2"));
    EXPECT_EQ(fresh.termId, QStringLiteral("t2")) << "a new period starts in the term shown";
    EXPECT_EQ(fresh.classId, QStringLiteral("b9"));
    // A new period starts as a 45-minute slot on Monday morning, 08:00 to 08:45, and as a draft,
    // so it is not published until someone chooses that.
    EXPECT_EQ(fresh.weekday, 1);
    EXPECT_EQ(fresh.start, QTime(8, 0));
    EXPECT_EQ(fresh.end, QTime(8, 45));
    EXPECT_EQ(fresh.status, QStringLiteral("draft"));
}

TEST(TimetableRulesTest, APeriodEndsAfterItStarts) {
    timetable::PeriodDraft draft;
    draft.start = QTime(9, 0);
    // Equal times are the boundary: a period of no length is refused, while one minute more,
    // 09:01, is accepted.
    draft.end = QTime(9, 0);
    EXPECT_EQ(timetable::periodRefusal(draft),
              QStringLiteral("End time must be after the start time."));
    draft.end = QTime(9, 1);
    EXPECT_EQ(timetable::periodRefusal(draft), std::nullopt);
}

TEST(TimetableRulesTest, ReminderSettingsDefaultWithoutARow) {
    // Having no row is not the same as having reminders turned off: the defaults are on, 10
    // minutes ahead.
    const timetable::ReminderSettings defaults = timetable::reminderSettingsOf(std::nullopt);
    EXPECT_TRUE(defaults.enabled);
    EXPECT_EQ(defaults.minutesBefore, 10);
    EXPECT_EQ(defaults.timezone, QStringLiteral("Africa/Accra"));
    // Both false and 0 are real choices here. Treating them as missing values would turn the
    // reminders back on or put the 10 minutes back.
    const timetable::ReminderSettings saved = timetable::reminderSettingsOf(
        row({{"enabled", false}, {"minutes_before", 0}, {"timezone", "Europe/London"}}));
    EXPECT_FALSE(saved.enabled);
    EXPECT_EQ(saved.minutesBefore, 0);
    EXPECT_EQ(timetable::reminderLine(0), QStringLiteral("Remind 0 minutes before the lesson"));
}

TEST(TimetableRulesTest, CardTextsFallBackWhenAJoinedRowIsMissing) {
    // Three ways a joined row can look: a name with spaces round it, a null join and a name made
    // only of spaces. The first is trimmed, while the other two give the caller's fallback text.
    const QJsonObject period = row({{"subjects", row({{"name", "  Science  "}})},
                                    {"classes", QJsonValue()},
                                    {"school_users", row({{"full_name", " "}})},
                                    {"start_time", "08:00:00"}});
    EXPECT_EQ(timetable::embeddedName(period, QStringLiteral("subjects"), QStringLiteral("name"),
                                      QStringLiteral("Subject")),
              QStringLiteral("Science"));
    EXPECT_EQ(timetable::embeddedName(period, QStringLiteral("classes"), QStringLiteral("name"),
                                      QStringLiteral("Class")),
              QStringLiteral("Class"));
    EXPECT_EQ(timetable::embeddedName(period, QStringLiteral("school_users"),
                                      QStringLiteral("full_name"), QStringLiteral("Unassigned")),
              QStringLiteral("Unassigned"));
    EXPECT_EQ(timetable::shortTime(period.value(QStringLiteral("start_time"))),
              QStringLiteral("08:00"));
    // A text shorter than five characters is shown as it stands, neither padded nor rejected,
    // whereas parseTime gives no time for such a text.
    EXPECT_EQ(timetable::shortTime(QStringLiteral("8:0")), QStringLiteral("8:0"));
}

} // namespace
} // namespace velmora::test
