#pragma once

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;
class QTemporaryDir;

namespace velmora::documents {

struct DocumentWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class XlsxWriter;

// The look of one cell; the defaults are the workbook's own.
struct XlsxCellStyle {
    bool bold = false;
    QColor fontColor;     // invalid: automatic
    double fontSize = 0;  // 0: the workbook's size
    QColor fill;          // invalid: none
    QString numberFormat; // a format code such as "@" or "dd mmm yyyy"; empty: none set
};

// One worksheet of a workbook being written; rows and columns are 0-based.
class XlsxSheetWriter {
public:
    void setColumnWidth(int column, double characters);
    // Bold text on a filled background, one header per column from column 0.
    void writeHeader(int row, const QStringList& headers, const QColor& fill = QColor(0xD9E1F2));
    void writeText(int row, int column, const QString& text);
    // numberFormat is a spreadsheet format code such as "#,##0.00"; empty means General.
    void writeNumber(int row, int column, double number, const QString& numberFormat = {});
    void writeDate(int row, int column, QDate date,
                   const QString& dateFormat = QStringLiteral("yyyy-mm-dd"));
    void writeBoolean(int row, int column, bool value);
    // The same cells in a style of their own; a blank cell holds only its style.
    void writeText(int row, int column, const QString& text, const XlsxCellStyle& style);
    void writeNumber(int row, int column, double number, const XlsxCellStyle& style);
    void writeDate(int row, int column, QDate date, const XlsxCellStyle& style);
    void writeBlank(int row, int column, const XlsxCellStyle& style);
    // Keeps the first row in view while the rest scrolls.
    void freezeHeaderRow();
    // Makes this the sheet that shows when the workbook opens.
    void activate();

private:
    friend class XlsxWriter;
    XlsxSheetWriter(XlsxWriter& owner, lxw_worksheet* sheet)
        : m_owner(owner)
        , m_sheet(sheet) {}
    XlsxWriter& m_owner;
    lxw_worksheet* m_sheet;
};

// Writes an XLSX workbook; sheets appear in the order they are added.
class XlsxWriter {
public:
    XlsxWriter();
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // The name must be unique, at most 31 characters and free of []:*?/\ characters.
    XlsxSheetWriter& addSheet(const QString& name);
    // Finishes the workbook and returns its bytes; the writer cannot be used afterwards.
    QByteArray save();

private:
    friend class XlsxSheetWriter;
    lxw_format* format(bool bold, const QColor& fill, const QString& numberFormat);
    lxw_format* format(const XlsxCellStyle& style);

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
    lxw_workbook* m_workbook = nullptr;
    std::vector<std::unique_ptr<XlsxSheetWriter>> m_sheets;
    QHash<QString, lxw_format*> m_formats;
};

} // namespace velmora::documents
