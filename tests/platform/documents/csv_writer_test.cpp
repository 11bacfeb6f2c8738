/*
 * Checks the exact bytes the CSV writer produces, from the byte order mark to the CRLF line ends,
 * and that the import parser turns them back into the same rows.
 */
#include "app/core/import/tabular_parser.h"
#include "platform/documents/csv_writer.h"

#include <gtest/gtest.h>

using velmora::documents::CsvWriter;

TEST(CsvWriterTest, QuotesWhatNeedsQuotingAndDefusesFormulas) {
    const QByteArray csv = CsvWriter::write({{"Name", "House", "Votes"},
                                             {"Ama, Jr.", "say \"yes\"", "12"},
                                             {"two\nlines", "=HYPERLINK(\"x\")", "-3"},
                                             {QStringLiteral("Ɛsi"), "@cmd", "+233 24"}});
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // The mark's three bytes are skipped first. A leading apostrophe defuses the fields opening
    // with =, @ and +, while -3, a plain number, stays bare. The apostrophe goes inside the
    // quotes.
    EXPECT_EQ(QString::fromUtf8(csv.mid(3)),
              QStringLiteral("Name,House,Votes\r\n"
                             "\"Ama, Jr.\",\"say \"\"yes\"\"\",12\r\n"
                             "\"two\nlines\",\"'=HYPERLINK(\"\"x\"\")\",-3\r\n"
                             "Ɛsi,'@cmd,'+233 24\r\n"));
}

TEST(CsvWriterTest, ReadsBackThroughTheImportParser) {
    const QList<QStringList> rows{{"a", "b"}, {"x, y", "line\nbreak"}, {"\"q\"", "plain"}};
    EXPECT_EQ(velmora::app::TabularParser::parse(QString::fromUtf8(CsvWriter::write(rows))), rows);
}
