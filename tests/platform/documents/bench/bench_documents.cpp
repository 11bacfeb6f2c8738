// Times the documents layer on large files: an XLSX and a CSV of 5,000 rows by
// 10 columns, written and read, and a 60-page table PDF. Writes the files into the folder given
// so an independent reader can be timed on the same bytes. Not a test.
#include "app/core/import/tabular_workbook.h"
#include "platform/documents/csv_writer.h"
#include "platform/documents/pdf_document.h"
#include "platform/documents/xlsx_reader.h"
#include "platform/documents/xlsx_writer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora::documents;

namespace {

// Counts data rows only: the header takes row 0 and the data rows 1 to 5000, so each file holds
// 5,001 rows.
constexpr int rowCount = 5000;
constexpr int columnCount = 10;

// Even columns hold text with a non-ASCII letter, odd ones a number: row 3, column 1 gives "31".
// The XLSX writer stores the same odd values as real numbers, so both files carry matching
// content.
QString cellText(int row, int column) {
    return column % 2 == 0 ? QStringLiteral("Learner %1 Ɔsei %2").arg(row).arg(column)
                           : QString::number(row * 10 + column);
}

// Takes the middle of the sorted times, so one slow run doesn't shift the figure: index 2 of 5, or
// 1 of 3. It needs at least one run, and an even count would give the upper of the two middle
// values.
double medianMs(const std::function<void()>& work, int runs = 5) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Builds a new workbook on each call, so the time measured covers filling the cells as well as
// saving.
QByteArray writeXlsx() {
    XlsxWriter writer;
    XlsxSheetWriter& sheet = writer.addSheet(QStringLiteral("Bench"));
    QStringList headers;
    for (int column = 0; column < columnCount; ++column)
        headers.append(QStringLiteral("column_%1").arg(column));
    sheet.writeHeader(0, headers);
    sheet.freezeHeaderRow();
    for (int row = 1; row <= rowCount; ++row)
        for (int column = 0; column < columnCount; ++column) {
            if (column % 2 == 0)
                sheet.writeText(row, column, cellText(row, column));
            else
                sheet.writeNumber(row, column, row * 10 + column);
        }
    return writer.save();
}

QList<QStringList> csvRows() {
    QList<QStringList> rows;
    QStringList headers;
    for (int column = 0; column < columnCount; ++column)
        headers.append(QStringLiteral("column_%1").arg(column));
    rows.append(headers);
    for (int row = 1; row <= rowCount; ++row) {
        QStringList cells;
        for (int column = 0; column < columnCount; ++column)
            cells.append(cellText(row, column));
        rows.append(cells);
    }
    return rows;
}

// The page count isn't set here; it follows from how 2,210 rows flow through the table layout.
// Changing the rows, the band or the footer can change what the 60-page figure measures.
QByteArray sixtyPagePdf() {
    PdfDocument document;
    document.addBand(QStringLiteral("Bench table"), QColor(0x1E3A8A),
                     TextStyle{14, true, Qt::white});
    PdfTable table;
    table.headers = {"No.", "Name", "Class", "Score", "Grade"};
    for (int row = 1; row <= 2210; ++row)
        table.rows.append({QString::number(row), QStringLiteral("Learner %1 Ɛfua").arg(row),
                           "Basic 7", QString::number(row % 100), "A"});
    document.addTable(table);
    document.setFooter(PdfDocument::pageOfFooter());
    return document.toPdf();
}

void save(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

} // namespace

int main(int argc, char** argv) {
    // Qt's fonts and painting need an application object, so it exists before any document is
    // made.
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_documents <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QJsonObject results;

    QByteArray xlsx;
    // Each run overwrites the captured bytes, and the last result is what gets saved and then read
    // back below. The writing step must therefore come before the reading ones. Saving stays
    // outside the timed work, so disk time isn't counted.
    results["xlsx_write_ms"] = medianMs([&] { xlsx = writeXlsx(); });
    save(folder + "/bench.xlsx", xlsx);
    results["xlsx_read_ms"] = medianMs([&] { XlsxReader::read(xlsx, {1u << 30}); });
    // Decodes the same bytes through the application's import code, to set beside the time of the
    // reader alone.
    results["xlsx_import_decode_ms"] =
        medianMs([&] { velmora::app::TabularWorkbook::decode(xlsx, "xlsx"); });

    // Built once, outside the timing, so the CSV figure covers only the writer.
    const QList<QStringList> rows = csvRows();
    QByteArray csv;
    results["csv_write_ms"] = medianMs([&] { csv = CsvWriter::write(rows); });
    save(folder + "/bench.csv", csv);
    results["csv_read_ms"] = medianMs([&] { velmora::app::TabularWorkbook::decode(csv, "csv"); });

    QByteArray pdf;
    results["pdf_60_pages_ms"] = medianMs([&] { pdf = sixtyPagePdf(); }, 3);
    save(folder + "/bench.pdf", pdf);

    // QJsonObject keeps its keys sorted, so the single line of output lists the results by name,
    // not in the order they were measured.
    std::printf("%s\n", QJsonDocument(results).toJson(QJsonDocument::Compact).constData());
    return 0;
}
