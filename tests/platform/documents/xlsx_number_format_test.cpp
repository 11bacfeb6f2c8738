/*
 * Checks the two steps that turn a stored number into a cell value: the format's id and code
 * decide the kind, and the kind then decides whether the number is read as a date, a time, both or
 * a plain number.
 */
#include "platform/documents/xlsx_number_format.h"

#include <gtest/gtest.h>

using namespace velmora::documents;

TEST(XlsxNumberFormatTest, ClassifiesFormatsByTheirDateAndTimeLetters) {
    using Kind = NumberFormatKind;
    // The low ids are built-in formats, decided without a code; 164 is where custom ones start,
    // decided by their code. Letters inside quotes or brackets such as "Day" and [Red] do not
    // count, and m means months beside d or y but minutes beside h or s.
    const std::vector<std::tuple<int, QString, Kind>> cases = {
        {0, "", Kind::Number},
        {2, "", Kind::Number},
        {14, "", Kind::Date},
        {21, "", Kind::Time},
        {22, "", Kind::DateTime},
        {47, "", Kind::Time},
        {164, "General", Kind::Number},
        {164, "#,##0.00;[Red]-#,##0.00", Kind::Number},
        {164, "0.00E+00", Kind::Number},
        {164, "\"Day\" 0", Kind::Number},
        {164, "dd/mm/yyyy;@", Kind::Date},
        {164, "mmm-yy", Kind::Date},
        {164, "[$-409]d mmmm yyyy", Kind::Date},
        {164, "h:mm AM/PM", Kind::Time},
        {164, "[h]:mm:ss", Kind::Time},
        {164, "mm:ss", Kind::Time},
        {164, "yyyy-mm-dd hh:mm", Kind::DateTime},
    };
    for (const auto& [id, code, kind] : cases)
        EXPECT_EQ(numberFormatKind(id, code), kind) << id << " " << code.toStdString();
}

TEST(XlsxNumberFormatTest, TurnsSerialNumbersIntoCalendarValues) {
    // The last argument picks the 1904 calendar, which starts 1462 days later: 45292 - 43830 =
    // 1462, so both give the same day.
    EXPECT_EQ(numberCell("45292", 45292, NumberFormatKind::Date, false),
              XlsxCell::date(QDate(2024, 1, 1)));
    EXPECT_EQ(numberCell("43830", 43830, NumberFormatKind::Date, true),
              XlsxCell::date(QDate(2024, 1, 1)));
    EXPECT_EQ(numberCell("1", 1, NumberFormatKind::Date, false), XlsxCell::date(QDate(1900, 1, 1)));
    // By plain counting 1 March 1900 would be day 60. Serial dates also count a 29 February 1900,
    // which makes it 61.
    EXPECT_EQ(numberCell("61", 61, NumberFormatKind::Date, false),
              XlsxCell::date(QDate(1900, 3, 1)));
    EXPECT_EQ(numberCell("45292.5", 45292.5, NumberFormatKind::DateTime, false),
              XlsxCell::dateTime(QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC)));
    // This is a thousandth of a second short of 24 hours, so it rounds up and wraps to midnight.
    EXPECT_EQ(numberCell("0.99999999", 0.99999999, NumberFormatKind::Time, false),
              XlsxCell::time(QTime(0, 0)));
    // Numbers outside the range of dates stay plain numbers, whole or decimal, despite their date
    // format.
    EXPECT_EQ(numberCell("-5", -5, NumberFormatKind::Date, false), XlsxCell::integer(-5));
    EXPECT_EQ(numberCell("1e300", 1e300, NumberFormatKind::Date, false), XlsxCell::decimal(1e300));
    EXPECT_EQ(plainNumberCell("12", 12), XlsxCell::integer(12));
    EXPECT_EQ(plainNumberCell("12.0", 12), XlsxCell::integer(12));
    EXPECT_EQ(plainNumberCell("0.25", 0.25), XlsxCell::decimal(0.25));
}
