/*
 * Writes one sample workbook and reads it back in two ways: through a Python script, which shows
 * that the file means the same to another program, and through the project's own reader, which
 * shows that the two halves agree. Two further tests cover the reader's limit on expanded data and
 * the sheet names the writer refuses.
 */
#include "platform/documents/read_errors.h"
#include "platform/documents/xlsx_reader.h"
#include "platform/documents/xlsx_writer.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora::documents;

namespace {

// Both reading tests compare with the literal values set here, so a change to a cell has to be
// made there too. Rows and columns count from 0. The name in row 2 is left out on purpose, to show
// that an unwritten cell reads back as empty.
QByteArray sampleWorkbook() {
    XlsxWriter writer;
    XlsxSheetWriter& list = writer.addSheet(QStringLiteral("Class list"));
    list.writeHeader(0, {"Code", "Name", "Score", "Born", "Paid"});
    list.setColumnWidth(1, 30);
    list.freezeHeaderRow();
    list.writeText(1, 0, "S001");
    list.writeText(1, 1, QStringLiteral("Ɛfua Ŋkansa-Ɔsei"));
    list.writeNumber(1, 2, 87.5, "0.00");
    // No format is given here, so the default has to appear, yyyy-mm-dd; the date in the next row
    // brings its own.
    list.writeDate(1, 3, QDate(2014, 3, 6));
    list.writeBoolean(1, 4, true);
    list.writeText(2, 0, "S002");
    list.writeNumber(2, 2, 12);
    list.writeDate(2, 3, QDate(1999, 12, 31), "dd/mm/yyyy");
    list.writeBoolean(2, 4, false);
    XlsxSheetWriter& summary = writer.addSheet(QStringLiteral("Summary"));
    summary.writeText(0, 0, "Learners");
    summary.writeNumber(0, 1, 2);
    summary.activate();
    return writer.save();
}

// Saves the workbook, has the script read it and parses the JSON it prints. A script that fails
// gives an empty object along with its error text, and the caller's checks then fail as well.
QJsonObject readIndependently(const QByteArray& workbook) {
    QTemporaryDir folder;
    const QString path = folder.filePath("book.xlsx");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(workbook);
    file.close();
    QProcess python;
    // The system's own interpreter is preferred to whichever python3 comes first on the path.
    const QString interpreter = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    python.start(interpreter, {velmora::test::sourcePath(QStringLiteral(
                                   "tests/platform/documents/read_with_openpyxl.py")),
                               path});
    python.waitForFinished(30000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace

TEST(XlsxRoundTripTest, AnIndependentReaderSeesWhatTheWriterWrote) {
    const QJsonObject book = readIndependently(sampleWorkbook());
    EXPECT_EQ(book["active"].toString(), "Summary");
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject list = sheets[0].toObject();
    EXPECT_EQ(list["name"].toString(), "Class list");
    EXPECT_EQ(sheets[1].toObject()["name"].toString(), "Summary");
    // The freeze is named by the first cell that still scrolls, so A2 means that row 1 stays in
    // place.
    EXPECT_EQ(list["freeze"].toString(), "A2");
    EXPECT_NEAR(list["widths"].toObject()["B"].toDouble(), 30, 1);

    // Keyed by cell reference, in which columns become letters and rows count from 1: the writer's
    // (1, 2) is C2.
    QHash<QString, QJsonObject> cells;
    for (const QJsonValue& cell : list["cells"].toArray())
        cells.insert(cell["ref"].toString(), cell.toObject());
    EXPECT_TRUE(cells["A1"]["bold"].toBool());
    // The last six digits are the colour itself; whatever stands before them, such as an alpha
    // value, is ignored.
    EXPECT_EQ(cells["A1"]["fill"].toString().right(6), "D9E1F2");
    EXPECT_FALSE(cells["A2"]["bold"].toBool());
    EXPECT_EQ(cells["B2"]["value"].toString(), QStringLiteral("Ɛfua Ŋkansa-Ɔsei"));
    EXPECT_EQ(cells["C2"]["value"].toObject()["number"].toDouble(), 87.5);
    EXPECT_EQ(cells["C2"]["format"].toString(), "0.00");
    EXPECT_EQ(cells["D2"]["value"].toObject()["date"].toString(), "2014-03-06");
    EXPECT_EQ(cells["D2"]["format"].toString(), "yyyy-mm-dd");
    EXPECT_EQ(cells["D3"]["value"].toObject()["date"].toString(), "1999-12-31");
    EXPECT_TRUE(cells["E2"]["value"].toObject()["bool"].toBool());
}

TEST(XlsxRoundTripTest, OurReaderGetsEveryCellBack) {
    // The limit of 20971520 bytes is 20 MiB, far more than this small workbook needs.
    const QList<XlsxSheet> sheets = XlsxReader::read(sampleWorkbook(), {20971520});
    ASSERT_EQ(sheets.size(), 2);
    const XlsxSheet& list = sheets[0];
    EXPECT_EQ(list.name(), "Class list");
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.columnCount(), 5);
    EXPECT_EQ(list.cell(0, 1), XlsxCell::text("Name"));
    EXPECT_EQ(list.cell(1, 1), XlsxCell::text(QStringLiteral("Ɛfua Ŋkansa-Ɔsei")));
    EXPECT_EQ(list.cell(1, 2), XlsxCell::decimal(87.5));
    // Written without a format, 12 comes back as an integer, while 87.5 above is a decimal.
    EXPECT_EQ(list.cell(2, 2), XlsxCell::integer(12));
    EXPECT_EQ(list.cell(1, 3), XlsxCell::date(QDate(2014, 3, 6)));
    EXPECT_EQ(list.cell(2, 3), XlsxCell::date(QDate(1999, 12, 31)));
    EXPECT_EQ(list.cell(1, 4), XlsxCell::boolean(true));
    EXPECT_EQ(list.cell(2, 4), XlsxCell::boolean(false));
    EXPECT_EQ(list.cell(2, 1), XlsxCell());
    EXPECT_EQ(sheets[1].cell(0, 1), XlsxCell::integer(2));
}

TEST(XlsxRoundTripTest, ExpansionStopsAtTheReadersLimit) {
    XlsxWriter writer;
    XlsxSheetWriter& sheet = writer.addSheet("Big");
    // Each text has at least 30 characters, so 2000 of them come to 60000 or more. That passes the
    // 16384 bytes allowed in the second read but stays within the 1 MiB of the first.
    for (int row = 0; row < 2000; ++row)
        sheet.writeText(row, 0, QStringLiteral("row %1 with some text to expand").arg(row));
    const QByteArray bytes = writer.save();
    EXPECT_NO_THROW(XlsxReader::read(bytes, {1 << 20}));
    EXPECT_THROW(XlsxReader::read(bytes, {16 * 1024}), ExpansionLimitError);
}

TEST(XlsxRoundTripTest, RefusesBadSheetNames) {
    // The three names fail for different reasons: a duplicate, a character that sheet names may
    // not hold, and 32 characters where Excel allows 31.
    XlsxWriter writer;
    writer.addSheet("One");
    EXPECT_THROW(writer.addSheet("One"), DocumentWriteError);
    EXPECT_THROW(writer.addSheet("a/b"), DocumentWriteError);
    EXPECT_THROW(writer.addSheet(QString(32, u'x')), DocumentWriteError);
}
