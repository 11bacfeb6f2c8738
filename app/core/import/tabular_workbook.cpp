/*
 * Decodes a chosen file into rows of text, so that workbooks and text files reach the import in
 * the same form. The size of the raw bytes is checked first, then the extension alone chooses
 * between the text parser and the workbook reader. A workbook's expanded size is limited both
 * before and during reading, and it must have exactly one populated sheet. Failures of the
 * workbook reader are turned into FormatErrors with a sentence for the user.
 */
#include "app/core/import/tabular_workbook.h"

#include "platform/base/errors.h"
#include "platform/documents/read_errors.h"
#include "platform/documents/utf8_text.h"
#include "platform/documents/xlsx_reader.h"
#include "platform/documents/zip_archive.h"

#include <QLocale>

namespace velmora::app {

using documents::XlsxCell;
using velmora::FormatError;

namespace {

const QString tooLarge =
    QStringLiteral("The expanded workbook is too large. Split it into smaller imports.");

// An empty result makes the cell count as unfilled in sheetRows. A single formula stops the
// import, because its error is not caught on the way through the sheet.
QString cellText(const XlsxCell& cell) {
    switch (cell.kind) {
    case XlsxCell::Kind::Empty:
        return {};
    case XlsxCell::Kind::Date:
        return cell.value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case XlsxCell::Kind::DateTime:
        // The time of day is dropped: 14:30 on 5 March 2024 gives "2024-03-05".
        return cell.value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    case XlsxCell::Kind::Formula:
        throw FormatError(
            QStringLiteral("Replace spreadsheet formulas with values before importing."));
    case XlsxCell::Kind::Integer:
        return QString::number(cell.value.toLongLong());
    case XlsxCell::Kind::Decimal:
        // Writes the fewest digits that read back as the same double, so 0.1 gives "0.1" and not a
        // long tail of digits.
        return QString::number(cell.value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case XlsxCell::Kind::Boolean:
        return cell.value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case XlsxCell::Kind::Time:
        return cell.value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case XlsxCell::Kind::Text:
        return TabularParser::trim(cell.value.toString());
    }
    return {};
}

TabularRows sheetRows(const documents::XlsxSheet& sheet) {
    // Each row of the grid is as wide as the sheet; rows without a non-empty cell are dropped,
    // and rows without any cell never have to be built.
    TabularRows rows;
    const auto& entries = sheet.entries();
    // The inner loop moves i past all entries of one row, which is why this loop has no step of
    // its own. It relies on the entries of a row standing together; a row split in two would come
    // out as two rows.
    for (size_t i = 0; i < entries.size();) {
        const int row = entries[i].row;
        // Columns without an entry stay empty: in a sheet four columns wide, entries in columns 0
        // and 2 leave 1 and 3 blank.
        QStringList cells(sheet.columnCount());
        bool filled = false;
        for (; i < entries.size() && entries[i].row == row; ++i) {
            QString text = cellText(entries[i].cell);
            filled = filled || !text.isEmpty();
            cells[entries[i].column] = std::move(text);
        }
        if (filled)
            rows.append(std::move(cells));
    }
    return rows;
}

TabularRows readWorkbook(const QByteArray& bytes) {
    // This is only the size the archive states for itself, so the reader below is given the same
    // limit.
    if (documents::ZipArchive::declaredUncompressedSize(bytes) > TabularWorkbook::maxExpandedBytes)
        throw FormatError(tooLarge);
    const QList<documents::XlsxSheet> sheets =
        documents::XlsxReader::read(bytes, {TabularWorkbook::maxExpandedBytes});
    // Points into sheets, which is not changed after this, so it stays valid until the rows are
    // built.
    const documents::XlsxSheet* populated = nullptr;
    int populatedCount = 0;
    for (const documents::XlsxSheet& sheet : sheets) {
        if (sheet.isPopulated()) {
            populated = &sheet;
            ++populatedCount;
        }
    }
    // No populated sheet and several are refused alike; past this check populated cannot be null.
    if (populatedCount != 1)
        throw FormatError(QStringLiteral("Use one populated worksheet per import file."));
    return sheetRows(*populated);
}

} // namespace

TabularRows TabularWorkbook::decode(const QByteArray& bytes, const QString& extension) {
    // A file of exactly maxFileBytes still passes.
    if (bytes.size() > maxFileBytes)
        throw FormatError(QStringLiteral("Choose a CSV or XLSX file smaller than 5 MB."));
    // Any extension other than xlsx, in whatever case, is read as text. This stands outside the
    // try below, so errors from the text path reach the caller as they were thrown.
    if (extension.toLower() != u"xlsx")
        return TabularParser::parse(documents::decodeUtf8Strict(bytes));
    try {
        // Handlers are tried in order. FormatErrors pass first and unchanged, because they already
        // carry a precise sentence, such as the one about formulas; the general handler comes last
        // so that it does not replace them.
        return readWorkbook(bytes);
    } catch (const FormatError&) {
        throw;
    } catch (const documents::ExpansionLimitError&) {
        throw FormatError(tooLarge);
    } catch (const std::exception&) {
        throw FormatError(QStringLiteral(
            "The workbook could not be read. Save a valid XLSX or UTF-8 CSV file and try "
            "again."));
    }
}

} // namespace velmora::app
