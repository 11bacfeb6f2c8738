/*
 * Checks the text side of the import in two stages: parse splits text into trimmed rows, and
 * records turns those rows into values keyed by normalised header names. Both stages are run from
 * tables in which a case expects either data or the exact sentence of a FormatError. A separate
 * test pins the white space set and the header normalisation that both stages are expected to
 * follow.
 */
#include "app/core/import/tabular_parser.h"
#include "platform/base/errors.h"

#include <gtest/gtest.h>
#include <variant>

using velmora::FormatError;
using velmora::app::TabularParser;
using velmora::app::TabularRecord;
using velmora::app::TabularRows;

namespace {

using Outcome = std::variant<TabularRows, QString>; // rows, or the sentence of the failure

// Turns a FormatError into a value, so that successes and failures can share one table. An
// exception of another type still escapes and fails the test.
Outcome parseOutcome(const QString& text) {
    try {
        return TabularParser::parse(text);
    } catch (const FormatError& error) {
        return error.message();
    }
}

struct ParseCase {
    const char* name;
    QString text;
    Outcome expected;
};

const QString quoteSentence =
    QStringLiteral("Quotation marks must surround the complete import value.");
const QString afterQuoteSentence = QStringLiteral("Unexpected text after a quoted import value.");

// The quotation cases separate two sentences. In the second quote pair case the value reads "x"""
// "y": the doubled mark gives one literal mark, the next one closes the value, and the mark before
// y then fails with the sentence about surrounding the complete value. A letter in that place gets
// the sentence about unexpected text instead. Spaces there are dropped without a failure.
std::vector<ParseCase> parseCases() {
    // The first line alone decides the delimiter: with a tab there, "x,y" stays one value, while a
    // tab that first appears on line two is plain data. A row vanishes when all its values are
    // empty after trimming, even if they were quoted, so text made only of such rows fails just as
    // empty text does.
    return {
        {"plain comma rows", "a,b\n1,2", TabularRows{{"a", "b"}, {"1", "2"}}},
        {"doubled quotation marks give one", "a\n\"say \"\"hi\"\"\"",
         TabularRows{{"a"}, {"say \"hi\""}}},
        {"quoted value keeps its delimiters", "a,b\n\"x, y\",z",
         TabularRows{{"a", "b"}, {"x, y", "z"}}},
        {"spaces inside quotes are trimmed", "a\n\"  padded  \"", TabularRows{{"a"}, {"padded"}}},
        {"spaces before the opening quote stay and fall away", "a,b\n  \"q\",1",
         TabularRows{{"a", "b"}, {"q", "1"}}},
        {"quote after unquoted text fails", "a\nab\"c\"", quoteSentence},
        {"second quote pair after a closed quote fails", "a\n\"x\"\"\" \"y\"", quoteSentence},
        {"letter after the closing quote fails", "a\n\"x\"y", afterQuoteSentence},
        {"spaces after the closing quote are dropped", "a,b\n\"x\"   ,2",
         TabularRows{{"a", "b"}, {"x", "2"}}},
        {"unclosed quotation mark fails", "a\n\"open",
         QStringLiteral("An import value has an unclosed quotation mark.")},
        {"tab on the first line makes the file tab separated", "a\tb\nx,y\tz",
         TabularRows{{"a", "b"}, {"x,y", "z"}}},
        {"tab first on the second line leaves commas", "a,b\nx\ty,z",
         TabularRows{{"a", "b"}, {"x\ty", "z"}}},
        {"LF, CR LF and lone CR end rows", "a\n1\r\n2\r3", TabularRows{{"a"}, {"1"}, {"2"}, {"3"}}},
        {"quoted value spans lines", "a,b\n\"line1\nline2\",x",
         TabularRows{{"a", "b"}, {"line1\nline2", "x"}}},
        {"byte-order mark does not reach the first header",
         QString(QChar(0xFEFF)) + "code,name\n1,2", TabularRows{{"code", "name"}, {"1", "2"}}},
        {"quoted byte-order mark is removed too", QString("\"") + QChar(0xFEFF) + "code\"\n1",
         TabularRows{{"code"}, {"1"}}},
        {"blank and delimiter-only lines vanish", "a,b\n\n,,\n\"\",\"\"\n1,2\n   \n",
         TabularRows{{"a", "b"}, {"1", "2"}}},
        {"unicode white space is trimmed", QString("a\n") + QChar(0x00A0) + "x" + QChar(0x3000),
         TabularRows{{"a"}, {"x"}}},
        {"rows may differ in length", "a,b,c\n1\n1,2,3,4",
         TabularRows{{"a", "b", "c"}, {"1"}, {"1", "2", "3", "4"}}},
        {"nothing but blank lines fails", "\n , \n\r\n",
         QStringLiteral("Choose a file containing a header and data rows.")},
        {"empty text fails", "",
         QStringLiteral("Choose a file containing a header and data rows.")},
    };
}

} // namespace

TEST(TabularParserTest, ParsesTextAsTheCaseTableSays) {
    for (const ParseCase& c : parseCases()) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = parseOutcome(c.text);
        if (std::holds_alternative<QString>(c.expected)) {
            // Asserting the alternative first ends the test here on a mismatch; std::get on the
            // wrong alternative would throw std::bad_variant_access and hide the cause.
            ASSERT_TRUE(std::holds_alternative<QString>(outcome));
            EXPECT_EQ(std::get<QString>(outcome), std::get<QString>(c.expected));
        } else {
            // The streamed message is evaluated only when the assertion fails, and then the
            // outcome does hold a sentence, so std::get<QString> is valid there.
            ASSERT_TRUE(std::holds_alternative<TabularRows>(outcome))
                << std::get<QString>(outcome).toStdString();
            EXPECT_EQ(std::get<TabularRows>(outcome), std::get<TabularRows>(c.expected));
        }
    }
}

TEST(TabularParserTest, TrimsTheWholeImportWhiteSpaceSet) {
    QString spaces;
    for (char16_t u : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005,
                       0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF})
        spaces += QChar(u);
    // The space between x and y survives, since only the two ends are trimmed.
    EXPECT_EQ(TabularParser::trim(spaces + "x y" + spaces), "x y");
    // U+200B, the zero width space, is outside the set and must stay.
    EXPECT_EQ(TabularParser::trim(QString(QChar(0x200B)) + "x"), QString(QChar(0x200B)) + "x");
    // Headers are trimmed and lower-cased, and an inner space becomes an underscore; the next
    // check shows that an inner tab does not.
    EXPECT_EQ(TabularParser::normaliseHeader("  Student Code "), "student_code");
    EXPECT_EQ(TabularParser::normaliseHeader("Full\tName"), "full\tname");
}

namespace {

struct RecordsCase {
    const char* name;
    TabularRows rows;
    QString sentence; // empty: the records below are expected
    QList<TabularRecord> records;
};

const QStringList sbaRequired{"student_code", "score"};
// The order matters here and in the required list, because the failure sentences print the names
// in list order.
const QStringList sbaAllowed{"student_code", "full_name", "score", "activity_title", "max_score"};

TabularRecord record(std::initializer_list<std::pair<QString, QString>> fields) {
    return TabularRecord(QList<std::pair<QString, QString>>(fields));
}

} // namespace

// Rows with two faults pin the order of the checks. With score given twice and an unknown colour
// column, the header sentence wins; with colour and a fourth value in the data row, the columns
// sentence wins.
TEST(TabularParserTest, BuildsRecordsAfterItsChecksInOrder) {
    const QString headerSentence =
        QStringLiteral("Use unique headers including: student_code, score.");
    const QString columnsSentence = QStringLiteral(
        "Supported columns: student_code, full_name, score, activity_title, max_score.");
    // The last case shows how uneven rows are handled: the row with only "7" gets an empty
    // student_code, and the two surplus cells of the next row are ignored because they are empty.
    // One non-empty surplus cell is enough to refuse the import.
    const std::vector<RecordsCase> cases = {
        {"header only",
         {{"student_code", "score"}},
         "The file needs a header and at least one data row.",
         {}},
        {"normalised duplicates",
         {{"Student Code", "student_code", "score"}, {"1", "2", "3"}},
         headerSentence,
         {}},
        {"missing required header",
         {{"student_code", "full_name"}, {"1", "Ama"}},
         headerSentence,
         {}},
        {"duplicate is reported before an unknown column",
         {{"student_code", "score", "score", "colour"}, {"1"}},
         headerSentence,
         {}},
        {"unknown column",
         {{"student_code", "score", "colour"}, {"1", "2", "red"}},
         columnsSentence,
         {}},
        {"empty header cell is outside the allowed names",
         {{"", "student_code", "score"}, {"x", "1", "2"}},
         columnsSentence,
         {}},
        {"unknown column is reported before extra values",
         {{"student_code", "score", "colour"}, {"1", "2", "3", "4"}},
         columnsSentence,
         {}},
        {"extra non-empty value",
         {{"student_code", "score"}, {"1", "2", "3"}},
         "A row contains extra values without matching column headers.",
         {}},
        {"short row and empty surplus cells",
         {{"Score", "Student Code"}, {"7"}, {"8", "S2", "", ""}},
         {},
         {record({{"score", "7"}, {"student_code", ""}}),
          record({{"score", "8"}, {"student_code", "S2"}})}},
    };
    for (const RecordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const auto records = TabularParser::records(c.rows, sbaRequired, sbaAllowed);
            // Catches a missing exception: a case that expects a failure has a sentence, so
            // returning normally fails here. The reverse mistake fails in the handler, where the
            // message is compared with an empty sentence.
            EXPECT_TRUE(c.sentence.isEmpty());
            EXPECT_EQ(records, c.records);
            if (!records.isEmpty()) {
                EXPECT_EQ(records.first().keys(), (QStringList{"score", "student_code"}));
            }
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), c.sentence);
        }
    }
}
