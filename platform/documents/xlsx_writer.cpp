/*
 * Builds a workbook through libxlsxwriter, which writes to a file, so the bytes pass through a
 * temporary folder. Callers add sheets, fill them and then save once. The workbook handle is
 * non-null only while the workbook is open. Closing it frees the library's sheets and formats, so
 * no sheet writer may be used after save(). Sheet writers refer back to their owner for cached
 * formats and must not outlive it.
 */
#include "platform/documents/xlsx_writer.h"

#include "platform/documents/xlsxwriter_api.h"

#include <QFile>
#include <QTemporaryDir>

namespace velmora::documents {

// Turns the library's error codes into exceptions, with the failed step named before the library's
// own message.
static void check(lxw_error error, const char* what) {
    if (error != LXW_NO_ERROR)
        throw DocumentWriteError(std::string(what) + ": " + xlsxWriterApi().strerror(error));
}

XlsxWriter::XlsxWriter()
    : m_folder(std::make_unique<QTemporaryDir>()) {
    if (!m_folder->isValid())
        throw DocumentWriteError("no temporary folder for the workbook");
    m_path = m_folder->filePath(QStringLiteral("workbook.xlsx"));
    // The library takes a plain char path, so the name is converted to the encoding the file
    // system uses.
    const QByteArray path = QFile::encodeName(m_path);
    m_workbook = xlsxWriterApi().workbookNew(path.constData());
    if (!m_workbook)
        throw DocumentWriteError("the workbook could not be created");
}

// Closes a workbook that was never saved, which frees it. The result is ignored, since a
// destructor must not throw. The folder is a member, so it still exists while the library writes
// into it and is removed afterwards.
XlsxWriter::~XlsxWriter() {
    if (m_workbook)
        xlsxWriterApi().workbookClose(m_workbook);
}

XlsxSheetWriter& XlsxWriter::addSheet(const QString& name) {
    if (!m_workbook)
        throw DocumentWriteError("the workbook is already saved");
    const QByteArray utf8 = name.toUtf8();
    // Validating first gives the reason for a bad name; adding the sheet would only return null.
    check(xlsxWriterApi().workbookValidateSheetName(m_workbook, utf8.constData()), "sheet name");
    lxw_worksheet* sheet = xlsxWriterApi().workbookAddWorksheet(m_workbook, utf8.constData());
    if (!sheet)
        throw DocumentWriteError("the sheet could not be added");
    // Holding the writers by pointer keeps earlier returned references valid when the vector
    // grows. The constructor is private, which rules out make_unique.
    m_sheets.push_back(std::unique_ptr<XlsxSheetWriter>(new XlsxSheetWriter(*this, sheet)));
    return *m_sheets.back();
}

QByteArray XlsxWriter::save() {
    if (!m_workbook)
        throw DocumentWriteError("the workbook is already saved");
    const lxw_error closed = xlsxWriterApi().workbookClose(m_workbook);
    // The library frees the workbook even when closing fails. The handle must be cleared before
    // check() can throw, or the destructor would close it a second time.
    m_workbook = nullptr;
    check(closed, "saving the workbook");
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentWriteError("the saved workbook could not be read back");
    QByteArray bytes = file.readAll();
    file.close();
    file.remove();
    return bytes;
}

// Leaves font colour and size at their defaults and shares the cache with the full version.
lxw_format* XlsxWriter::format(bool bold, const QColor& fill, const QString& numberFormat) {
    XlsxCellStyle style;
    style.bold = bold;
    style.fill = fill;
    style.numberFormat = numberFormat;
    return format(style);
}

lxw_format* XlsxWriter::format(const XlsxCellStyle& style) {
    // Each style field applied below must be part of this key, or two different styles would share
    // one format. The default header style gives "1|#d9e1f2|||0".
    const QString key =
        QStringLiteral("%1|%2|%3|%4|%5")
            .arg(style.bold)
            .arg(style.fill.isValid() ? style.fill.name() : QString(), style.numberFormat,
                 style.fontColor.isValid() ? style.fontColor.name() : QString())
            .arg(style.fontSize);
    if (lxw_format* known = m_formats.value(key))
        return known;
    const XlsxWriterApi& api = xlsxWriterApi();
    lxw_format* created = api.workbookAddFormat(m_workbook);
    if (style.bold)
        api.formatSetBold(created);
    if (style.fill.isValid()) {
        api.formatSetPattern(created, LXW_PATTERN_SOLID);
        // rgb() carries alpha in its top byte, while the library expects 0xRRGGBB: 0xFFD9E1F2
        // becomes 0xD9E1F2.
        api.formatSetBgColor(created, style.fill.rgb() & 0xFFFFFF);
    }
    if (style.fontColor.isValid())
        api.formatSetFontColor(created, style.fontColor.rgb() & 0xFFFFFF);
    if (style.fontSize > 0)
        api.formatSetFontSize(created, style.fontSize);
    if (!style.numberFormat.isEmpty())
        api.formatSetNumFormat(created, style.numberFormat.toUtf8().constData());
    m_formats.insert(key, created);
    return created;
}

void XlsxSheetWriter::setColumnWidth(int column, double characters) {
    // The library sets a range of columns; the same first and last index limits it to one.
    check(xlsxWriterApi().worksheetSetColumn(m_sheet, lxw_col_t(column), lxw_col_t(column),
                                             characters, nullptr),
          "column width");
}

void XlsxSheetWriter::writeHeader(int row, const QStringList& headers, const QColor& fill) {
    // Fetched once, since all headers share the format.
    lxw_format* style = m_owner.format(true, fill, {});
    for (int column = 0; column < headers.size(); ++column)
        check(xlsxWriterApi().worksheetWriteString(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                                   headers.at(column).toUtf8().constData(), style),
              "header cell");
}

void XlsxSheetWriter::writeText(int row, int column, const QString& text) {
    check(xlsxWriterApi().worksheetWriteString(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                               text.toUtf8().constData(), nullptr),
          "text cell");
}

void XlsxSheetWriter::writeNumber(int row, int column, double number, const QString& numberFormat) {
    // A null format leaves the cell General and adds nothing to the workbook.
    lxw_format* style = numberFormat.isEmpty() ? nullptr : m_owner.format(false, {}, numberFormat);
    check(xlsxWriterApi().worksheetWriteNumber(m_sheet, lxw_row_t(row), lxw_col_t(column), number,
                                               style),
          "number cell");
}

void XlsxSheetWriter::writeDate(int row, int column, QDate date, const QString& dateFormat) {
    // The time fields stay zero. The file stores a date as a serial number, so the format passed
    // below is what makes it show as a date.
    lxw_datetime value{date.year(), date.month(), date.day(), 0, 0, 0};
    check(xlsxWriterApi().worksheetWriteDatetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &value,
                                                 m_owner.format(false, {}, dateFormat)),
          "date cell");
}

void XlsxSheetWriter::writeBoolean(int row, int column, bool value) {
    check(xlsxWriterApi().worksheetWriteBoolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value,
                                                nullptr),
          "boolean cell");
}

// Even a default style gets a format object here, unlike the plain overload, which passes null.
void XlsxSheetWriter::writeText(int row, int column, const QString& text,
                                const XlsxCellStyle& style) {
    check(xlsxWriterApi().worksheetWriteString(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                               text.toUtf8().constData(), m_owner.format(style)),
          "text cell");
}

void XlsxSheetWriter::writeNumber(int row, int column, double number, const XlsxCellStyle& style) {
    check(xlsxWriterApi().worksheetWriteNumber(m_sheet, lxw_row_t(row), lxw_col_t(column), number,
                                               m_owner.format(style)),
          "number cell");
}

void XlsxSheetWriter::writeDate(int row, int column, QDate date, const XlsxCellStyle& style) {
    lxw_datetime value{date.year(), date.month(), date.day(), 0, 0, 0};
    check(xlsxWriterApi().worksheetWriteDatetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &value,
                                                 m_owner.format(style)),
          "date cell");
}

// The library ignores a blank cell without a format, so the style is what makes this cell exist.
void XlsxSheetWriter::writeBlank(int row, int column, const XlsxCellStyle& style) {
    check(xlsxWriterApi().worksheetWriteBlank(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                              m_owner.format(style)),
          "blank cell");
}

void XlsxSheetWriter::freezeHeaderRow() {
    // One row and no columns are frozen, so the split lies just below row index 0.
    xlsxWriterApi().worksheetFreezePanes(m_sheet, 1, 0);
}

void XlsxSheetWriter::activate() {
    xlsxWriterApi().worksheetActivate(m_sheet);
}

} // namespace velmora::documents
