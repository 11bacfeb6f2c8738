// The notifications page's texts as tables: the unread line, the kinds, the date line, and the
// newest school updates.
#include "app/core/notifications/notification_rules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

namespace rules = app::notifications;

// A null read_at and a missing one both mean unread, so two of these three rows count.
TEST(NotificationRulesTest, TheUnreadLineCountsRowsWithoutReadAt) {
    const QJsonArray rows{
        QJsonObject{{QStringLiteral("read_at"), QJsonValue()}},
        QJsonObject{{QStringLiteral("read_at"), QStringLiteral("2026-03-05T14:07:00Z")}},
        QJsonObject{}};
    EXPECT_EQ(rules::unreadCount(rows), 2);
    struct Case {
        int unread;
        const char* line;
    };
    // Zero has a sentence of its own, and the singular is used for exactly one.
    for (const Case& item : std::vector<Case>{{0, "You are all caught up."},
                                              {1, "1 unread notification"},
                                              {2, "2 unread notifications"}})
        EXPECT_EQ(rules::unreadLine(item.unread), QString::fromUtf8(item.line)) << item.unread;
}

TEST(NotificationRulesTest, UnknownKindsAndMissingTitlesHaveTheirDefaults) {
    struct Case {
        QJsonValue kind;
        const char* shown;
    };
    // The four known kinds pass through unchanged; an unknown word and a null both fall back to
    // "info", so a row still gets a kind that can be shown.
    for (const Case& item : std::vector<Case>{{QStringLiteral("success"), "success"},
                                              {QStringLiteral("review"), "review"},
                                              {QStringLiteral("announcement"), "announcement"},
                                              {QStringLiteral("warning"), "warning"},
                                              {QStringLiteral("celebration"), "info"},
                                              {QJsonValue(), "info"}})
        EXPECT_EQ(rules::kindOf({{QStringLiteral("kind"), item.kind}}),
                  QString::fromUtf8(item.shown));
    EXPECT_EQ(rules::titleOf({}), QStringLiteral("Notification"));
}

// The times sit where a twelve-hour clock goes wrong: hour 0 and hour 12 both show as 12, with AM
// and PM telling them apart, and 14:07 becomes 14 - 12 = 2:07 PM. The day comes before the month,
// both without leading zeros.
TEST(NotificationRulesTest, TheDateLineUsesATwelveHourClock) {
    struct Case {
        QTime time;
        const char* line;
    };
    const QDate day(2026, 3, 5);
    for (const Case& item : std::vector<Case>{{QTime(14, 7), "5/3/2026 \u00b7 2:07 PM"},
                                              {QTime(0, 5), "5/3/2026 \u00b7 12:05 AM"},
                                              {QTime(12, 30), "5/3/2026 \u00b7 12:30 PM"},
                                              {QTime(23, 59), "5/3/2026 \u00b7 11:59 PM"},
                                              {QTime(11, 59), "5/3/2026 \u00b7 11:59 AM"}})
        EXPECT_EQ(rules::dateLabel(QDateTime(day, item.time)), QString::fromUtf8(item.line))
            << item.line;
    // A row without a created_at, or with one that is no date, gives no label at all instead of an
    // invented date.
    EXPECT_EQ(rules::dateLabel(QJsonObject{}), std::nullopt);
    EXPECT_EQ(rules::dateLabel(QJsonObject{{QStringLiteral("created_at"), QStringLiteral("soon")}}),
              std::nullopt);
}

TEST(NotificationRulesTest, TheUpdatesCardShowsTheTenNewestNewestFirst) {
    QJsonArray notices; // oldest first, as the feed answers
    // With 25 notices, n1 the oldest, the ten newest are n16 to n25. Reversed for display, they
    // begin with n25 and end with n16, which checks both the choice and the order.
    for (int index = 1; index <= 25; ++index)
        notices.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("n%1").arg(index)}});
    const QJsonArray shown = rules::newestUpdates(notices);
    ASSERT_EQ(shown.size(), 10);
    EXPECT_EQ(shown.first().toObject().value(QStringLiteral("title")).toString(),
              QStringLiteral("n25"));
    EXPECT_EQ(shown.last().toObject().value(QStringLiteral("title")).toString(),
              QStringLiteral("n16"));
    EXPECT_TRUE(rules::newestUpdates({}).isEmpty());
}

} // namespace
} // namespace velmora::test
