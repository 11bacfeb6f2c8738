/*
 * Gives district workbooks one header look and one way to size columns, with the position in each
 * list serving as the column index, so a list starts at column A and cannot skip a column.
 */
#include "app/core/statistics/ges_workbook_parts.h"

namespace velmora::app::statistics::ges_workbook {

documents::XlsxCellStyle headerStyle() {
    documents::XlsxCellStyle style;
    style.bold = true;
    style.fontColor = QColor(0xFF, 0xFF, 0xFF);
    style.fontSize = 11;
    style.fill = QColor(0x17, 0x4A, 0x87);
    return style;
}

void setWidths(documents::XlsxSheetWriter& sheet, const QList<double>& widths) {
    // Columns past the end of the list are left as they were, and an empty list changes nothing.
    for (qsizetype column = 0; column < widths.size(); ++column)
        sheet.setColumnWidth(static_cast<int>(column), widths[column]);
}

void writeHeader(documents::XlsxSheetWriter& sheet, int row, const QStringList& headers) {
    const documents::XlsxCellStyle style = headerStyle();
    for (qsizetype column = 0; column < headers.size(); ++column)
        sheet.writeText(row, static_cast<int>(column), headers[column], style);
}

} // namespace velmora::app::statistics::ges_workbook
