// A name that holds markup and entities is written into each kind of document character for
// character, and read back the same: in a PDF's text, table and title, a workbook's cells and a
// CSV file's fields.
#include "app/core/import/tabular_parser.h"
#include "platform/documents/csv_writer.h"
#include "platform/documents/pdf_document.h"
#include "platform/documents/xlsx_reader.h"
#include "platform/documents/xlsx_writer.h"
#include "tests/support/pdf_text.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora::documents;

namespace {

// Mixes tags with ready-made entities, so each kind of mistake shows: tags taken as markup would
// vanish, decoding would turn &amp; into &, and escaping once too often would show &amp;amp;.
const QString marked = QStringLiteral("Ama <b>Bold</b> &amp; <img src=x> <a href=x>link</a> &lt;");

TEST(NamesInDocumentsTest, APdfHoldsTheNameAsWrittenInItsTextTableAndTitle) {
    PdfDocument document;
    document.setTitle(marked);
    document.addText(marked);
    PdfTable table;
    table.headers = {QStringLiteral("Learner"), QStringLiteral("Class")};
    table.columnWeights = {3, 1};
    table.rows.append({marked, QStringLiteral("Basic 7")});
    document.addTable(table);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("names.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document.toPdf());
    // Closing flushes the bytes to the disk, where the helpers read them by path.
    file.close();

    // simplified() turns line breaks and runs of spaces into single spaces, so a name wrapped
    // inside its column still matches.
    const QString text = velmora::test::pdfText(path).simplified();
    // Two means once in the paragraph and once in the table row. The title is not page text and is
    // checked in both places that hold it.
    EXPECT_EQ(text.count(marked), 2) << text.toStdString();
    EXPECT_EQ(velmora::test::pdfInfoField(path, QStringLiteral("Title")), marked);
    EXPECT_EQ(velmora::test::pdfMetadataTitle(path), marked);
}

TEST(NamesInDocumentsTest, AWorkbookHoldsTheNameAsWrittenInItsCells) {
    XlsxWriter writer;
    XlsxSheetWriter& sheet = writer.addSheet(QStringLiteral("Learners"));
    sheet.writeHeader(0, {marked});
    sheet.writeText(1, 0, marked);
    // The braces hold the reader's limit on expanded data, here 16 MiB.
    const QList<XlsxSheet> read = XlsxReader::read(writer.save(), {quint64(16) << 20});
    ASSERT_EQ(read.size(), 1);
    // Row 0 was written by writeHeader and row 1 by writeText, so both ways of writing text are
    // covered.
    for (const int row : {0, 1}) {
        EXPECT_EQ(read[0].cell(row, 0).kind, XlsxCell::Kind::Text);
        EXPECT_EQ(read[0].cell(row, 0).value.toString(), marked) << "row " << row;
    }
}

TEST(NamesInDocumentsTest, ACsvFileHoldsTheNameAsWrittenInItsFields) {
    const QByteArray csv = CsvWriter::write({{QStringLiteral("Learner")}, {marked}});
    // The name has no comma, quote or line break, so it needs no quoting and appears unchanged in
    // the raw file.
    EXPECT_TRUE(QString::fromUtf8(csv).contains(marked));
    const QList<QStringList> read = velmora::app::TabularParser::parse(QString::fromUtf8(csv));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1], QStringList{marked}) << read[1].join(u',').toStdString();
}

} // namespace
