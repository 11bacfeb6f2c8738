// The guarded CSV form, cell by cell and read back by an independent reader.
#include "app/core/elections/guarded_csv.h"
#include "tests/app/core/elections/csv_reader.h"

#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::elections::guardedCsv;
using app::elections::guardedCsvCell;

// Each row gives the exact cell, outer quotes included. An apostrophe is expected where the first
// character after any blanks is =, +, - or @, and where the text begins with a tab or carriage
// return. The blanks themselves stay in the cell, after the apostrophe.
TEST(GuardedCsvTest, CellsAreQuotedAndFormulaStartsKeptAsText) {
    struct Case {
        QJsonValue value;
        QString cell;
        const char* why;
    };
    // Null and an empty text share the cell "", so the two can't be told apart once exported.
    const Case cases[] = {
        {QStringLiteral("=SUM(A1:A3)"), QStringLiteral("\"'=SUM(A1:A3)\""), "an equals sign"},
        {QStringLiteral("+233201234567"), QStringLiteral("\"'+233201234567\""), "a plus sign"},
        {QStringLiteral("-"), QStringLiteral("\"'-\""), "a minus sign alone"},
        {QStringLiteral("@cmd"), QStringLiteral("\"'@cmd\""), "an at sign"},
        {QStringLiteral("  -2+3"), QStringLiteral("\"'  -2+3\""), "blanks before a minus sign"},
        {QString(QChar(0x00A0)) + QStringLiteral("=1"), QStringLiteral("\"'\u00A0=1\""),
         "a no-break space before an equals sign"},
        {QString(QChar(0x3000)) + QStringLiteral("+1"), QStringLiteral("\"'\u3000+1\""),
         "an ideographic space before a plus sign"},
        {QStringLiteral("\tname"), QStringLiteral("\"'\tname\""), "a leading tab"},
        {QStringLiteral("\rname"), QStringLiteral("\"'\rname\""), "a leading carriage return"},
        {QStringLiteral("a=b-c"), QStringLiteral("\"a=b-c\""), "signs only after other characters"},
        {QStringLiteral("first\n=second"), QStringLiteral("\"first\n=second\""),
         "a formula on a later line"},
        {QStringLiteral("=\"quoted\""), QStringLiteral("\"'=\"\"quoted\"\"\""),
         "a guarded text with quotes: apostrophe first, then quotes doubled"},
        {QStringLiteral("Ama \"Ɔsei\" Mɛnsah"), QStringLiteral("\"Ama \"\"Ɔsei\"\" Mɛnsah\""),
         "quotes inside a name"},
        {QJsonValue(), QStringLiteral("\"\""), "null"},
        {QString(), QStringLiteral("\"\""), "an empty text"},
        {12, QStringLiteral("\"12\""), "a number"},
        {-3, QStringLiteral("\"'-3\""), "a negative number is guarded like any text"},
        {true, QStringLiteral("\"true\""), "a boolean"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the reason names the row, since
    // tabs and odd blanks are hard to see in the printed values.
    for (const Case& c : cases)
        EXPECT_EQ(guardedCsvCell(c.value), c.cell) << c.why;
}

TEST(GuardedCsvTest, DocumentHasMarkCrLfAndNoFinalLineBreak) {
    // Even without rows the result isn't empty: callers get the three bytes EF BB BF.
    EXPECT_EQ(guardedCsv({}), QByteArray("\xEF\xBB\xBF")) << "no rows: only the byte-order mark";
    // Two rows are the fewest that show CR LF standing between rows and not after the last one.
    const QByteArray bytes =
        guardedCsv({QJsonArray{QStringLiteral("Name"), QStringLiteral("Code")},
                    QJsonArray{QStringLiteral("Ŋkansa Ɛfua"), QStringLiteral("=7K3M9")}});
    // The escaped quote right after \xBF also ends that hex escape; a hex digit in its place would
    // be read as part of it.
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF\"Name\",\"Code\"\r\n\"Ŋkansa Ɛfua\",\"'=7K3M9\""));
}

// The round trip undoes the quoting but not the guard: the reader hands back the added
// apostrophes, so guarded cells differ from what went in.
TEST(GuardedCsvTest, AnIndependentReaderGetsTheValuesBack) {
    // Each data row holds something that could break the parsing: a comma inside a cell, inner
    // quotes, a CR LF that must not end its row, and a null beside a tab.
    const QList<QJsonArray> rows{
        QJsonArray{QStringLiteral("Name"), QStringLiteral("Note")},
        QJsonArray{QStringLiteral("Ɔsei, Kwame"), QStringLiteral("=HYPERLINK(\"x\")")},
        QJsonArray{QStringLiteral("Ŋkansa"), QStringLiteral("line one\r\nline two")},
        QJsonArray{QJsonValue(), QStringLiteral("\t-1")},
    };
    const QJsonArray read = readCsvIndependently(guardedCsv(rows));
    // Null comes back as an empty text, and the doubled quotes around x are single again.
    const QJsonArray expected{
        QJsonArray{"Name", "Note"},
        QJsonArray{"Ɔsei, Kwame", "'=HYPERLINK(\"x\")"},
        QJsonArray{"Ŋkansa", "line one\r\nline two"},
        QJsonArray{"", "'\t-1"},
    };
    EXPECT_EQ(read, expected);
}

} // namespace
} // namespace velmora::test
