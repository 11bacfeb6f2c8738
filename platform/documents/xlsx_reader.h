#pragma once

#include "platform/documents/xlsx_sheet.h"

#include <QByteArray>
#include <QList>

namespace velmora::documents {

struct XlsxReadLimits {
    // Bytes that expanding the workbook's parts may produce in all.
    quint64 maxExpandedBytes = 0;
    // Positions a sheet's grid (rows times columns from A1) may span.
    qint64 maxGridCells = 1 << 20;
};

// Reads an XLSX workbook into its sheets in workbook order. A cell is what the sheet gives a
// value or a formula; formatting alone makes none. Throws DocumentReadError for a damaged or
// incomplete workbook, ExpansionLimitError when expansion passes the limit, and FormatError
// when a sheet's grid is larger than the limit allows.
class XlsxReader {
public:
    static QList<XlsxSheet> read(const QByteArray& bytes, const XlsxReadLimits& limits);
};

} // namespace velmora::documents
