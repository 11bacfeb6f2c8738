// One poll of device notices as a table: what it shows and what it stores, from the stored
// cursor, the seen list and the backend's rows.
#include "app/core/app/notice_poll.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

namespace poll = app::app::notice_poll;

// Without a type the row carries a JSON null, which stands for a notice of no particular kind.
QJsonObject row(const QString& id, const QString& at, const QJsonValue& type = QJsonValue()) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("type"), type},
            {QStringLiteral("available_at"), at}};
}

// Keeps the order of showing, so the expected lists check the order as well as the ids.
QStringList shownIds(const poll::Outcome& outcome) {
    QStringList ids;
    for (const poll::Notice& notice : outcome.show)
        ids << notice.id;
    return ids;
}

TEST(NoticePollTest, ShowsOnlyUnseenNoticesAfterTheFirstPollAndStoresTheNewestTime) {
    const QJsonArray three{row(QStringLiteral("a"), QStringLiteral("2026-09-14T07:00:00+00:00")),
                           row(QStringLiteral("b"), QStringLiteral("2026-09-14T07:05:00+00:00")),
                           row(QStringLiteral("c"), QStringLiteral("2026-09-14T07:10:00+00:00"))};
    // A cursor of nullopt means that no poll has been stored yet, while a newCursor of nullopt
    // means that the poll gives no new cursor and the stored one stays.
    struct Case {
        const char* what;
        std::optional<QString> cursor;
        QStringList seen;
        QJsonArray rows;
        QStringList shown;
        QStringList stored;
        std::optional<QString> newCursor;
    };
    // New ids go to the front of the seen list one by one and known ids keep their place: with b
    // seen and the rows a, b, c, first a and then c is put in front, giving c, a, b. The first
    // poll fills the list in the same way but shows nothing.
    const std::vector<Case> cases{
        {"the first poll records what exists and shows nothing",
         std::nullopt,
         {},
         three,
         {},
         {"c", "b", "a"},
         QStringLiteral("2026-09-14T07:10:00+00:00")},
        {"the first poll without notices stores the epoch",
         std::nullopt,
         {},
         {},
         {},
         {},
         poll::epochCursor},
        {"a later poll shows what it has not seen",
         poll::epochCursor,
         {QStringLiteral("b")},
         three,
         {"a", "c"},
         {"c", "a", "b"},
         QStringLiteral("2026-09-14T07:10:00+00:00")},
        {"a later poll without notices keeps the cursor",
         QStringLiteral("2026-09-14T07:10:00+00:00"),
         {QStringLiteral("c")},
         {},
         {},
         {"c"},
         std::nullopt},
        {"a notice returned twice is shown once",
         poll::epochCursor,
         {},
         QJsonArray{three.at(0), three.at(0)},
         {"a"},
         {"a"},
         QStringLiteral("2026-09-14T07:00:00+00:00")},
    };
    for (const Case& item : cases) {
        // The reply is worked out from the three arguments alone, so the cases need no set-up and
        // can stand in any order.
        const poll::Outcome outcome = poll::afterReply(item.cursor, item.seen, item.rows);
        EXPECT_EQ(shownIds(outcome), item.shown) << item.what;
        EXPECT_EQ(outcome.stored.seen, item.stored) << item.what;
        EXPECT_EQ(outcome.stored.cursor, item.newCursor) << item.what;
    }
}

TEST(NoticePollTest, TheSeenListKeepsTheNewest300) {
    QStringList seen;
    // Fills the list exactly to its limit, newest first: n300 at the front, n1 at the end.
    for (int index = 300; index >= 1; --index)
        seen << QStringLiteral("n%1").arg(index); // n300 seen most recently, n1 first
    // One more makes 301, so the entry at the end, n1, has to go, while n301 takes the front and
    // is shown.
    const poll::Outcome outcome =
        poll::afterReply(poll::epochCursor, seen,
                         {row(QStringLiteral("n301"), QStringLiteral("2026-09-14T08:00:00Z"))});
    ASSERT_EQ(outcome.stored.seen.size(), 300);
    EXPECT_EQ(outcome.stored.seen.first(), QStringLiteral("n301"));
    EXPECT_FALSE(outcome.stored.seen.contains(QStringLiteral("n1")));
    EXPECT_EQ(shownIds(outcome), QStringList{QStringLiteral("n301")});
}

TEST(NoticePollTest, ANoticeShowsTheTextsAndPayloadOfItsKind) {
    // The third row has no type and gets the same texts and payload as a school update, which
    // makes that the fallback for a notice without a kind. The time strings are arbitrary because
    // texts and payloads do not depend on them.
    const QJsonArray rows{
        row(QStringLiteral("lesson:1:2026-09-14"), QStringLiteral("t1"),
            QStringLiteral("lesson-reminder")),
        row(QStringLiteral("u1"), QStringLiteral("t2"), QStringLiteral("school-update")),
        row(QStringLiteral("u2"), QStringLiteral("t3"))};
    const poll::Outcome outcome = poll::afterReply(poll::epochCursor, {}, rows);
    ASSERT_EQ(outcome.show.size(), 3);
    EXPECT_EQ(poll::titleOf(outcome.show.at(0)), QStringLiteral("Velmora lesson reminder"));
    EXPECT_EQ(poll::bodyOf(outcome.show.at(0)),
              QStringLiteral("You have an upcoming lesson. Open Velmora to view your timetable."));
    EXPECT_EQ(poll::payloadOf(outcome.show.at(0)), QStringLiteral("lesson-reminder"));
    for (const int other : {1, 2}) {
        EXPECT_EQ(poll::titleOf(outcome.show.at(other)), QStringLiteral("Velmora school update"));
        EXPECT_EQ(poll::bodyOf(outcome.show.at(other)),
                  QStringLiteral("Your school has published an update. Open Velmora to view it."));
        EXPECT_EQ(poll::payloadOf(outcome.show.at(other)), QStringLiteral("school-update"));
    }
}

TEST(NoticePollTest, ANoticeKeepsItsNumberInThirtyBits) {
    // The number depends on the id alone, so a notice shown again after a restart carries the one
    // it had. The upper bound is 2^30 - 1, or 1073741823. The two ids below differ in one
    // character; different numbers are checked for this pair and are not promised for every pair,
    // as there are more possible ids than numbers.
    const int number = poll::numberOf(QStringLiteral("lesson:1:2026-09-14"));
    EXPECT_EQ(number, poll::numberOf(QStringLiteral("lesson:1:2026-09-14")));
    EXPECT_NE(number, poll::numberOf(QStringLiteral("lesson:1:2026-09-15")));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 0x3FFFFFFF);
}

} // namespace
} // namespace velmora::test
