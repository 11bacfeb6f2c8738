// The support desk's codes and labels, and what lists, sheets and message cards make of a row.
#include "app/core/support/support_records.h"
#include "tests/support/local_zone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using namespace app::support;

// Text that does not parse gives an empty object, the same as "{}", so a slip in a fixture shows
// up as default values and not as a parse error.
QJsonObject row(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// Joining code and label into one text lets a single list comparison check the codes, their labels
// and their order together.
QStringList labels(const QList<CodeLabel>& codes) {
    QStringList out;
    for (const CodeLabel& entry : codes)
        out.append(entry.code + '=' + entry.label);
    return out;
}

TEST(SupportRecordsTest, CodesAndLabelsInTheOrderTheyAreOffered) {
    EXPECT_EQ(labels(statuses()), QStringList({"open=Open", "in_progress=In progress",
                                               "waiting_on_school=Waiting on school",
                                               "resolved=Resolved", "closed=Closed"}));
    EXPECT_EQ(labels(priorities()), QStringList({"normal=Normal", "urgent=Urgent"}));
    EXPECT_EQ(
        labels(categories()),
        QStringList({"login=Login", "admissions=Admissions", "students=Students",
                     "teachers=Teachers", "assessments=Assessments", "marks=Marks",
                     "results=Results", "attendance=Attendance", "reports=Reports", "fees=Fees",
                     "payroll=Payroll", "library=Library", "portal=Parent portal", "other=Other"}));
    EXPECT_EQ(labelOf(categories(), "portal"), "Parent portal");
    EXPECT_EQ(labelOf(statuses(), "archived"), "archived") << "an unknown code shows as itself";
}

// An absent field takes its default in the accessor, while statusText does so for an empty code,
// which is why "" is shown as "open". Other codes only have their underscores turned into spaces.
TEST(SupportRecordsTest, MissingCodesTakeTheirDefaults) {
    const QJsonObject bare = row("{}");
    EXPECT_EQ(statusOf(bare), "open");
    EXPECT_EQ(priorityOf(bare), "normal");
    EXPECT_EQ(categoryOf(bare), "other");
    const struct {
        QString status;
        QString shown;
    } cases[] = {{"waiting_on_school", "waiting on school"},
                 {"in_progress", "in progress"},
                 {"", "open"},
                 {"closed", "closed"}};
    for (const auto& c : cases)
        EXPECT_EQ(statusText(c.status), c.shown) << c.status.toStdString();
}

TEST(SupportRecordsTest, TitlesAndOrigins) {
    // This row holds both the school's present name and an older snapshot, so the origin shows
    // which of the two wins: "Hill School", the linked one.
    const QJsonObject full = row(R"({"ticket_number": "VEL-000012", "subject": "Marks vanish",
        "schools": {"name": "Hill School"}, "creator": {"full_name": "Ama Owusu"},
        "school_name_snapshot": "Old Hill"})");
    const QJsonObject snapshotOnly =
        row(R"({"school_name_snapshot": "Old Hill", "schools": null})");
    EXPECT_EQ(ticketTitle(full), "VEL-000012 • Marks vanish");
    // With number and subject both absent the separator goes as well, so no lone bullet is left.
    EXPECT_EQ(ticketTitle(row("{}")), "");
    EXPECT_EQ(sheetTitle(full), "VEL-000012");
    EXPECT_EQ(sheetTitle(row("{}")), "Support");
    // The second argument decides whether the snapshot may stand in for a missing school. For the
    // row without a linked school, true gives "Old Hill" and false the general word "School"; a
    // missing creator is "User" in both.
    EXPECT_EQ(ticketOrigin(full, true), "Hill School • Ama Owusu");
    EXPECT_EQ(ticketOrigin(snapshotOnly, true), "Old Hill • User");
    EXPECT_EQ(ticketOrigin(snapshotOnly, false), "School • User")
        << "the list ignores the snapshot";
}

TEST(SupportRecordsTest, MessageTitles) {
    const struct {
        const char* json;
        QString title;
        bool note;
    } cases[] = {
        {R"({"internal_note": true, "sender": {"full_name": "Ops"}})", "Internal note", true},
        {R"({"internal_note": "true", "sender_role": "platform_admin"})", "Velmora Support", false},
        {R"({"sender": {"full_name": "Ama Owusu"}, "sender_role": "teacher"})", "Ama Owusu", false},
        {R"({"sender": null, "sender_role": "platform_admin"})", "Velmora Support", false},
        {R"({"sender_role": "teacher"})", "School user", false},
    };
    // The title is settled in steps: a note first, even when its sender has a name, then the
    // sender's name, then the platform_admin role, and "School user" for the rest. The flag must
    // be a real boolean: the text "true" does not make a note, so the second case is titled by its
    // role.
    for (const auto& c : cases) {
        EXPECT_EQ(messageTitle(row(c.json)), c.title) << c.json;
        EXPECT_EQ(isInternalNote(row(c.json)), c.note) << c.json;
    }
}

TEST(SupportRecordsTest, TimesInLocalTime) {
    // The server sends instants in UTC; the sheet shows them on the machine's clock.
    const LocalZone zone(LocalZone::aheadOfUtc);
    EXPECT_EQ(timeText(QJsonValue("2026-03-05T08:37:00.000Z")), "5 Mar 2026, 2:07 PM");
    EXPECT_EQ(timeText(QJsonValue("2026-03-04T18:37:09.123Z")), "5 Mar 2026, 12:07 AM")
        << "the local day";
    EXPECT_EQ(timeText(QJsonValue("2026-03-05T08:37:00.123456+00:00")), "5 Mar 2026, 2:07 PM")
        << "the server's microseconds and offset";
    // Text that is no time and a null value both give an empty text, so a bad row shows a blank
    // and not a wrong date.
    EXPECT_EQ(timeText(QJsonValue("yesterday")), "");
    EXPECT_EQ(timeText(QJsonValue()), "");
}

TEST(SupportRecordsTest, TheCreatedRowIsTakenFromEitherShape) {
    const QJsonObject ticket = row(R"({"ticket_number": "VEL-000001"})");
    // The reply may be a list holding the row or the row itself. An empty list, null or a number
    // gives no ticket, which the caller can tell apart from a ticket without fields.
    EXPECT_EQ(createdTicket(QJsonArray{ticket}), ticket);
    EXPECT_EQ(createdTicket(ticket), ticket);
    EXPECT_EQ(createdTicket(QJsonArray()), std::nullopt);
    EXPECT_EQ(createdTicket(QJsonValue()), std::nullopt);
    EXPECT_EQ(createdTicket(QJsonValue(7)), std::nullopt);
}

TEST(SupportRecordsTest, DiagnosticsNameThePlaceAndNothingSecret) {
    // The time is passed in, which makes the text exact: 250 milliseconds must appear as ".250Z".
    const QDateTime now(QDate(2026, 3, 5), QTime(14, 7, 1, 250), QTimeZone::utc());
    const QJsonObject signedIn =
        diagnostics("/marks", "teacher", "Hill School", QStringLiteral("ama@hill.test"), now);
    // Comparing whole objects also fails on an extra key, so nothing can be added to the
    // diagnostics unnoticed.
    EXPECT_EQ(signedIn, row(R"({"route": "/marks", "role": "teacher", "school_name": "Hill School",
        "signed_in_email": "ama@hill.test", "submitted_at": "2026-03-05T14:07:01.250Z",
        "app": "Velmora"})"));
    // Without an email the key is still there and holds null; an absent key would read as
    // undefined, which is not equal to null.
    EXPECT_EQ(diagnostics("/", "staff", "", std::nullopt, now).value("signed_in_email"),
              QJsonValue(QJsonValue::Null));
}

} // namespace
} // namespace velmora::test
