/*
 * Feeds TabularWorkbook::decode with raw bytes and an extension and compares the rows, or the
 * sentence of the FormatError, with what is expected. Most workbooks are built from hand-written
 * sheet XML by the shared fixtures, so that a test can hold cells, sizes and damage that an
 * ordinary writer would not produce. The cases follow the decoder's limits: file size, declared
 * and real expanded size, the number of populated sheets, and the extent of the grid. Others fix
 * how typed cells become text.
 */
#include "app/core/import/tabular_import.h"
#include "app/core/import/tabular_workbook.h"
#include "platform/base/errors.h"
#include "platform/documents/zip_archive.h"
#include "tests/app/core/import/workbook_fixtures.h"

#include <gtest/gtest.h>

using velmora::FormatError;
using velmora::app::TabularImport;
using velmora::app::TabularParser;
using velmora::app::TabularRows;
using velmora::app::TabularWorkbook;
using namespace velmora::test;

namespace {

const QString tooLarge =
    QStringLiteral("The expanded workbook is too large. Split it into smaller imports.");
const QString unreadable = QStringLiteral(
    "The workbook could not be read. Save a valid XLSX or UTF-8 CSV file and try again.");

// Returns a marker when decode succeeds, so that a missing failure shows up as a plain mismatch
// against the expected sentence. Only FormatError is caught; another exception type fails the
// test.
QString failure(const QByteArray& bytes, const QString& extension) {
    try {
        TabularWorkbook::decode(bytes, extension);
    } catch (const FormatError& error) {
        return error.message();
    }
    return QStringLiteral("(no failure)");
}

QByteArray sheetsWorkbook(const QList<SheetXml>& sheets) {
    WorkbookXml workbook;
    workbook.sheets = sheets;
    return craftedWorkbook(workbook);
}

// The braces fill WorkbookXml by position: sheets, shared strings, styles, the 1904 flag and extra
// entries.
QByteArray oneSheet(const QString& sheetData, const QString& styles = {}, bool date1904 = false) {
    return craftedWorkbook({{{QStringLiteral("Marks"), sheetData}}, {}, styles, date1904, {}});
}

// Styles whose cell formats 1.. are: built-in date 14, custom dd/mm/yyyy, built-in date-time 22,
// built-in time 21, a plain two-decimal number.
const QString styles = QStringLiteral(
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy;@\"/></numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
    "<xf numFmtId=\"22\"/><xf numFmtId=\"21\"/><xf numFmtId=\"2\"/></cellXfs></styleSheet>");

} // namespace

TEST(TabularWorkbookTest, RefusesFilesOverFiveMebibytesBeforeLookingAtTheirKind) {
    QByteArray exact = "a\n";
    // Two bytes of header line plus the filler give exactly maxFileBytes, which is still accepted;
    // the single data value is therefore two bytes shorter than the limit.
    exact.append(QByteArray(TabularWorkbook::maxFileBytes - exact.size(), 'x'));
    const TabularRows rows = TabularWorkbook::decode(exact, QStringLiteral("csv"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).at(0).size(), TabularWorkbook::maxFileBytes - 2);

    const QByteArray over = exact + 'x';
    const QString sentence = QStringLiteral("Choose a CSV or XLSX file smaller than 5 MB.");
    EXPECT_EQ(failure(over, QStringLiteral("csv")), sentence);
    // These bytes are no workbook at all, yet the size sentence is expected and not the unreadable
    // one, which shows that the size is checked first.
    EXPECT_EQ(failure(over, QStringLiteral("xlsx")), sentence);
}

TEST(TabularWorkbookTest, ChoosesTheReaderByTheExtension) {
    const QByteArray workbook = oneSheet(inlineRow(1, {"student_code"}) + inlineRow(2, {"S1"}));
    EXPECT_EQ(TabularWorkbook::decode(workbook, QStringLiteral("XLSX")),
              (TabularRows{{"student_code"}, {"S1"}}));
    // Only the part after the last dot counts, and its case is kept, so decode itself has to
    // ignore case. A name without a dot comes back whole, and decode then reads the file as text,
    // as it does for the other unknown extensions below.
    EXPECT_EQ(TabularImport::extensionOf(QStringLiteral("marks.term1.XLSX")), "XLSX");
    EXPECT_EQ(TabularImport::extensionOf(QStringLiteral("marks")), "marks");

    const QByteArray text = "student_code\nS1\n";
    for (const char* extension : {"csv", "tsv", "txt", "marks", ""})
        EXPECT_EQ(TabularWorkbook::decode(text, QString::fromLatin1(extension)),
                  (TabularRows{{"student_code"}, {"S1"}}))
            << extension;
    EXPECT_EQ(failure(text, QStringLiteral("xlsx")), unreadable);
}

TEST(TabularWorkbookTest, RejectsMalformedUtf8WithTheDecodersSentence) {
    // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte. The next input ends
    // after two bytes of a three-byte sequence, so a cut at the end of the file must be noticed
    // too.
    const QString sentence = failure(QByteArray("code\n\xC3\x28\n"), QStringLiteral("csv"));
    EXPECT_EQ(sentence, "The file is not valid UTF-8 text. Save it as UTF-8 CSV and try again.");
    EXPECT_EQ(failure(QByteArray("code\n\xE2\x82"), QStringLiteral("csv")), sentence);
    EXPECT_EQ(TabularWorkbook::decode(QByteArray("\xEF\xBB\xBF") + "code\nɛ\n", "csv"),
              (TabularRows{{"code"}, {QStringLiteral("ɛ")}}));
}

TEST(TabularWorkbookTest, SumsTheDeclaredSizesBeforeReading) {
    const QString pad = QStringLiteral("docProps/padding.bin");
    const QString data = inlineRow(1, {"a"}) + inlineRow(2, {"1"});
    const QByteArray base = craftedWorkbook({{{"Sheet1", data}}, {}, {}, false, {{pad, "x"}}});
    // The padding entry really holds one byte, so subtracting one leaves the total of the other
    // entries. The lambda then declares the padding as whatever is needed to reach the wanted
    // total.
    const quint64 others = velmora::documents::ZipArchive::declaredUncompressedSize(base) - 1;
    const auto declaring = [&](quint64 total) {
        return withDeclaredSize(base, pad, quint32(total - others));
    };
    EXPECT_EQ(velmora::documents::ZipArchive::declaredUncompressedSize(declaring(20971520)),
              20971520u);
    // The limit is 20 * 1024 * 1024 = 20971520 bytes, inclusive: this total still decodes, and one
    // byte more is refused. The false size sits on an entry that holds no sheet data, so the rows
    // are unaffected.
    EXPECT_EQ(TabularWorkbook::decode(declaring(20971520), "xlsx"), (TabularRows{{"a"}, {"1"}}));
    EXPECT_EQ(failure(declaring(20971521), "xlsx"), tooLarge);
}

TEST(TabularWorkbookTest, StopsAWorkbookWhoseDeclaredSizesLie) {
    // 21 MiB of sheet XML that the directory claims to be 2 KiB.
    WorkbookXml workbook;
    workbook.sheets = {{"Marks", inlineRow(1, {"a"}) + inlineRow(2, {"1"})}};
    workbook.firstSheetPaddingMiB = 21;
    const QByteArray honest = craftedWorkbook(workbook);
    const QByteArray lying = withDeclaredSize(honest, "xl/worksheets/sheet1.xml", 2048);
    // Confirms that the declared total is below the limit. The refusal that follows can then only
    // come from counting the bytes that are really expanded.
    ASSERT_LT(velmora::documents::ZipArchive::declaredUncompressedSize(lying), 20971520u);
    EXPECT_EQ(failure(lying, "xlsx"), tooLarge);
}

TEST(TabularWorkbookTest, NeedsExactlyOnePopulatedSheet) {
    const QString filled = inlineRow(1, {"code"}) + inlineRow(2, {"S1"});
    // Neither a cell that has only a style nor one with an empty value makes a sheet count as
    // populated.
    const QString styledOnly =
        QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"B1\"><v></v></c></row>");
    const QString oneSentence = QStringLiteral("Use one populated worksheet per import file.");
    EXPECT_EQ(TabularWorkbook::decode(
                  sheetsWorkbook({{"Empty", styledOnly}, {"Data", filled}, {"Later", ""}}), "xlsx"),
              (TabularRows{{"code"}, {"S1"}}));
    EXPECT_EQ(failure(sheetsWorkbook({{"A", filled}, {"B", filled}}), "xlsx"), oneSentence);
    // No populated sheet gets the same sentence as two of them.
    EXPECT_EQ(failure(sheetsWorkbook({{"A", ""}, {"B", styledOnly}}), "xlsx"), oneSentence);
}

TEST(TabularWorkbookTest, TurnsTypedCellsIntoText) {
    struct Case {
        const char* name;
        QString cellXml; // the cell at B2; A1..B1 is a header
        QString text;
        bool date1904 = false;
    };
    // Serial 45292 is 2024-01-01 in the 1900 system, and 45306 is 14 days later. The 1904 system
    // starts 1462 days later, so the same day is 45292 - 1462 = 43830 there. Serial 59 is 28
    // February 1900, the last day before the 29 February that the 1900 system counts although it
    // never existed. A time is a fraction of a day: 0.52083 * 24 = 12.5 hours, or 12:30:00. In the
    // rich text case the runs are joined and the phonetic rPh text is left out.
    const std::vector<Case> cases = {
        {"shared string", "<c r=\"B2\" t=\"s\"><v>0</v></c>", "Kwame"},
        {"inline rich text, trimmed",
         "<c r=\"B2\" t=\"inlineStr\"><is><r><t> Ab</t></r><r><t>ena "
         "</t></r><rPh><t>x</t></rPh></is></c>",
         "Abena"},
        {"integer", "<c r=\"B2\"><v>42</v></c>", "42"},
        {"decimal in shortest form", "<c r=\"B2\"><v>0.1</v></c>", "0.1"},
        {"decimal under a number format", "<c r=\"B2\" s=\"5\"><v>12.5</v></c>", "12.5"},
        {"boolean", "<c r=\"B2\" t=\"b\"><v>1</v></c>", "true"},
        {"built-in date format", "<c r=\"B2\" s=\"1\"><v>45292</v></c>", "2024-01-01"},
        {"custom day-first date format", "<c r=\"B2\" s=\"2\"><v>45306</v></c>", "2024-01-15"},
        {"date and time drops the time", "<c r=\"B2\" s=\"3\"><v>45292.75</v></c>", "2024-01-01"},
        {"1904 date system", "<c r=\"B2\" s=\"1\"><v>43830</v></c>", "2024-01-01", true},
        {"before the 1900 leap-day quirk", "<c r=\"B2\" s=\"1\"><v>59</v></c>", "1900-02-28"},
        {"time of day", "<c r=\"B2\" s=\"4\"><v>0.5208333333333334</v></c>", "12:30:00"},
        {"ISO date cell", "<c r=\"B2\" t=\"d\"><v>2025-09-08T00:00:00</v></c>", "2025-09-08"},
        {"cached formula text is not a value", "<c r=\"B2\" t=\"str\"><v>x</v></c>", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString data = inlineRow(1, {"a", "b"}) + "<row r=\"2\">" + c.cellXml + "</row>";
        // All cases share one shared string and one style sheet. The s attribute is a zero-based
        // index into cellXfs, so s="1" selects number format 14; index 0 is the general format.
        const QByteArray workbook =
            craftedWorkbook({{{"S", data}}, {"Kwame"}, styles, c.date1904, {}});
        try {
            // The cell at A2 is absent from the XML, so the row must start with an empty value to
            // keep B2 in its column.
            EXPECT_EQ(TabularWorkbook::decode(workbook, "xlsx"),
                      (TabularRows{{"a", "b"}, {"", c.text}}));
        } catch (const FormatError& error) {
            ADD_FAILURE() << error.message().toStdString();
        }
    }
}

TEST(TabularWorkbookTest, RefusesFormulas) {
    // The second cell has no formula text and no cached value, so the mere presence of the f
    // element must be enough for a refusal.
    for (const QString& cell : {QStringLiteral("<c r=\"A2\"><f>1+1</f><v>2</v></c>"),
                                QStringLiteral("<c r=\"A2\"><f t=\"shared\" si=\"0\"/></c>")}) {
        const QString data = inlineRow(1, {"a"}) + "<row r=\"2\">" + cell + "</row>";
        EXPECT_EQ(failure(oneSheet(data), "xlsx"),
                  "Replace spreadsheet formulas with values before importing.");
    }
}

TEST(TabularWorkbookTest, GridStartsAtA1AndDropsEmptyRows) {
    // Used area starting in column B, a blank row and a row of empty text in between.
    const QString data = "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>student_code</t></is></c>"
                         "<c r=\"C2\" t=\"inlineStr\"><is><t>score</t></is></c></row>"
                         "<row r=\"4\"><c r=\"B4\" t=\"inlineStr\"><is><t>  </t></is></c></row>"
                         "<row r=\"5\"><c r=\"B5\" t=\"inlineStr\"><is><t>S1</t></is></c><c "
                         "r=\"C5\"><v>7</v></c></row>";
    const TabularRows rows = TabularWorkbook::decode(oneSheet(data), "xlsx");
    // Column A is kept as an empty value although no cell uses it, while rows 1, 3 and 4
    // disappear. Row 4 has a cell, but its text is empty after trimming.
    EXPECT_EQ(rows, (TabularRows{{"", "student_code", "score"}, {"", "S1", "7"}}));
    try {
        // The kept column gives an empty header name, which is not among the allowed ones, so the
        // import is refused in the next stage.
        TabularParser::records(rows, {"student_code", "score"}, {"student_code", "score"});
        ADD_FAILURE() << "the empty header cell was accepted";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), "Supported columns: student_code, score.");
    }

    // A value beyond the header row's last filled column.
    const QString wide =
        inlineRow(1, {"student_code", "score"}) + "<row r=\"2\"><c r=\"C2\"><v>1</v></c></row>";
    // All rows are filled up to the last used column, C, so the header gains an empty third name
    // and the 1 is preceded by two empty values.
    EXPECT_EQ(TabularWorkbook::decode(oneSheet(wide), "xlsx"),
              (TabularRows{{"student_code", "score", ""}, {"", "", "1"}}));
}

TEST(TabularWorkbookTest, DamagedWorkbooksGetTheUnreadableSentence) {
    const QByteArray good = oneSheet(inlineRow(1, {"a"}) + inlineRow(2, {"b"}));
    // In order: an archive cut before its directory, a bare end record of an empty archive, a
    // workbook part with unclosed XML, a shared string index with no strings behind it, a cell
    // reference with digit and letter swapped, and a row that is never closed and holds a
    // non-numeric number.
    const QList<QByteArray> damaged = {
        good.left(good.size() / 2),
        QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'),
        zipEntries({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\" r:id=\"x\"/>"}}),
        oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c></row>"),
        oneSheet("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"),
        oneSheet("<row r=\"1\"><c r=\"A1\"><v>one</v></c>"),
    };
    for (const QByteArray& bytes : damaged)
        EXPECT_EQ(failure(bytes, "xlsx"), unreadable);
}

TEST(TabularWorkbookTest, RefusesAGridTooLargeToHold) {
    // XFD is column 16384, so a grid from A1 to this cell would need 1048576 * 16384 cells, about
    // 17 billion, although the file holds only two. The extent has to be checked before the grid
    // is allocated.
    const QString data =
        inlineRow(1, {"a"}) + "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>";
    EXPECT_EQ(failure(oneSheet(data), "xlsx"),
              "The worksheet is too large to read. Split it into smaller imports.");
}
