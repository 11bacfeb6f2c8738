// How the examination schedule reads stored times and dates, what its dialog refuses, and the
// printed timetable read back.
#include "app/core/exams/exam_schedule_pdf.h"
#include "app/core/exams/exam_schedule_rules.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

namespace rules = app::exams::exam_schedule;
using rules::ClockTime;

// Malformed text gives an empty object here, not an error, so check the literal first when a field
// seems to be missing.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(ExamScheduleRulesTest, StoredTimesReadOnlyInTheirStoredForm) {
    struct Case {
        QJsonValue stored;
        // Empty when the stored value is not read as a time.
        std::optional<ClockTime> time;
    };
    // The shape is what counts: two-digit hours and a colon, with or without seconds, and outer
    // spaces ignored. "8:30" fails for want of its leading zero, and the number 830 because it is
    // not text. "ab:cd:00" has the right shape, and its unreadable parts become 0, giving 0:00.
    const std::vector<Case> cases{
        {QStringLiteral("08:30:00"), ClockTime{8, 30}},
        {QStringLiteral("23:59"), ClockTime{23, 59}},
        {QStringLiteral(" 10:05:00 "), ClockTime{10, 5}},
        {QStringLiteral("8:30"), std::nullopt},
        {QStringLiteral("8:30:00"), std::nullopt},
        {QStringLiteral("0830"), std::nullopt},
        {QStringLiteral("ab:cd:00"), ClockTime{0, 0}},
        {QJsonValue(), std::nullopt},
        {QJsonValue(830), std::nullopt},
    };
    for (const Case& item : cases)
        EXPECT_EQ(rules::parseTime(item.stored), item.time)
            << item.stored.toVariant().toString().toStdString();

    // Writing always pads to two digits and adds seconds, so 14 and 5 become "14:05:00", a form
    // that parseTime() reads back.
    EXPECT_EQ(rules::timeValue({8, 0}), QStringLiteral("08:00:00"));
    EXPECT_EQ(rules::timeValue({14, 5}), QStringLiteral("14:05:00"));
    // What does not read is shown as stored.
    EXPECT_EQ(rules::shownTime(QJsonValue(QStringLiteral("8:30"))), QStringLiteral("8:30"));
    // This has the stored shape, but no clock shows 25:99, so it is displayed unchanged.
    EXPECT_EQ(rules::shownTime(QJsonValue(QStringLiteral("25:99:00"))), QStringLiteral("25:99:00"));
    // Compares the display of a stored value with that of a ClockTime, so the test requires the
    // two to agree without fixing the display format.
    EXPECT_EQ(rules::shownTime(QJsonValue(QStringLiteral("08:30:00"))), rules::shownTime({8, 30}));
}

TEST(ExamScheduleRulesTest, DatesShowWithTheirWeekdayOrAsStored) {
    EXPECT_EQ(rules::shownDate(QStringLiteral("2026-12-01")), QStringLiteral("Tue, 1 Dec 2026"));
    // Only the date part of a timestamp is used; the time and the zone do not affect the day
    // shown.
    EXPECT_EQ(rules::shownDate(QStringLiteral("2026-12-01T09:00:00Z")),
              QStringLiteral("Tue, 1 Dec 2026"));
    // Text that is no date is passed through, and null gives an empty string.
    EXPECT_EQ(rules::shownDate(QStringLiteral("next week")), QStringLiteral("next week"));
    EXPECT_EQ(rules::shownDate(QJsonValue()), QString());
}

TEST(ExamScheduleRulesTest, TheDialogRefusesABlankVenueBeforeTheTimes) {
    struct Case {
        QString venue;
        ClockTime start;
        ClockTime end;
        std::optional<QString> refusal;
    };
    // The first case breaks both rules, with a blank venue and an end before the start, and must
    // report the venue. Equal times are refused and one minute is enough. From 9:30 to 8:45 the
    // minutes grow although the time goes back, so comparing minutes alone would let it through.
    const std::vector<Case> cases{
        {QStringLiteral("   "), {10, 0}, {9, 0}, rules::venueRequired},
        {QStringLiteral("Hall"), {9, 0}, {9, 0}, rules::endBeforeStart},
        {QStringLiteral("Hall"), {9, 30}, {8, 45}, rules::endBeforeStart},
        {QStringLiteral("Hall"), {9, 0}, {9, 1}, std::nullopt},
    };
    for (const Case& item : cases)
        EXPECT_EQ(rules::refusalOf(item.venue, item.start, item.end), item.refusal)
            << item.venue.toStdString();
}

TEST(ExamScheduleRulesTest, TheLoadShowsTheCurrentYearElseTheFirst) {
    // The current year stands second, so taking simply the first entry would fail here.
    const QJsonArray years{json(R"({"id":"a","is_current":false})"),
                           json(R"({"id":"b","is_current":true})")};
    EXPECT_EQ(rules::chosenYearId(years), QStringLiteral("b"));
    // With no year marked as current the first is chosen, and an empty list gives an empty id.
    EXPECT_EQ(rules::chosenYearId(QJsonArray{json(R"({"id":"a"})"), json(R"({"id":"c"})")}),
              QStringLiteral("a"));
    EXPECT_EQ(rules::chosenYearId(QJsonArray()), QString());
}

TEST(ExamScheduleRulesTest, ThePrintedScheduleListsEverySessionOnA4) {
    // The first session is complete apart from padding around its venue and one blank invigilator
    // name. The second has a date and a start time that cannot be read, "someday" and "9:00", and
    // these must appear as stored.
    const QJsonArray sessions{
        json(R"({"exam_date":"2026-12-01","start_time":"08:00:00","end_time":"10:00:00",
                 "venue":" Hall A ","status":"published",
                 "exam_papers":{"paper_code":"MATH-B7","assessment_periods":{
                     "classes":{"name":"Basic 7"},"subjects":{"name":"Mathematics"}}},
                 "exam_session_invigilators":[
                     {"school_users":{"full_name":"Ama Mensah"}},
                     {"school_users":{"full_name":" "}},
                     {"school_users":{"full_name":"Kofi Boateng"}}]})"),
        json(R"({"exam_date":"someday","start_time":"9:00","end_time":"11:00:00",
                 "venue":"Library","exam_papers":{"assessment_periods":{
                     "classes":{"name":"Basic 8"},"subjects":{"name":"Science"}}},
                 "exam_session_invigilators":[]})"),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schedule.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(app::exams::ExamSchedulePdf::build(sessions));
    // The bytes must be on disk before the checks below open the file by its path.
    file.close();

    // A4 in points: 210 by 297 mm at 72 points to the inch, rounded to 595 by 842.
    EXPECT_EQ(pdfPageSize(path), QSize(595, 842));
    const QString text = pdfText(path).simplified();
    // Cells may wrap inside their column, so each is looked for by its words.
    for (const QString& expected :
         {QStringLiteral("EXAMINATION SCHEDULE"),
          QStringLiteral("Velmora school examination timetable"), QStringLiteral("Date"),
          QStringLiteral("Class /"), QStringLiteral("Paper"), QStringLiteral("Time"),
          QStringLiteral("Venue"), QStringLiteral("Invigilators"),
          QStringLiteral("Tue, 1 Dec 2026"), QStringLiteral("Basic 7 /"), QStringLiteral("MATH-B7"),
          QStringLiteral("Hall A"), QStringLiteral("Ama Mensah,"), QStringLiteral("Boateng"),
          QStringLiteral("someday"), QStringLiteral("Basic 8 /"), QStringLiteral("Library"),
          QStringLiteral("9:00 -")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    // The second session has neither paper code nor invigilators: its cells stay empty.
    EXPECT_FALSE(text.contains(QStringLiteral("Not assigned")));
    // The mathematics session comes first in the input, and its subject must come first in the
    // printed text too.
    EXPECT_LT(text.indexOf(QStringLiteral("Mathematics")), text.indexOf(QStringLiteral("Science")));
}

} // namespace
} // namespace velmora::test
