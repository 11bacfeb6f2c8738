#pragma once

#include "platform/documents/xlsx_writer.h"

#include <QList>
#include <QStringList>

namespace velmora::app::statistics {

// What the two district workbooks share: their header look, column widths and cells.
namespace ges_workbook {

// Bold white 11-point text on the return's dark blue.
documents::XlsxCellStyle headerStyle();
// The widths of the columns from A on, in characters.
void setWidths(documents::XlsxSheetWriter& sheet, const QList<double>& widths);
// The header texts from column A on in the header style (rows are 0-based).
void writeHeader(documents::XlsxSheetWriter& sheet, int row, const QStringList& headers);

} // namespace ges_workbook

} // namespace velmora::app::statistics
