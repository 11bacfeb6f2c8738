#pragma once

#include "platform/documents/xlsx_cell.h"

#include <QString>
#include <vector>

namespace velmora::documents {

// A worksheet as the cells the reader found, sorted by row and then column (both 0-based).
// The grid starts at A1 and reaches the last row and column holding a cell; every other
// position of it is empty.
class XlsxSheet {
public:
    struct Entry {
        int row;
        int column;
        XlsxCell cell;
    };

    XlsxSheet() = default;
    XlsxSheet(QString name, std::vector<Entry> entries);

    const QString& name() const { return m_name; }
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }
    bool isPopulated() const { return !m_entries.empty(); }
    const std::vector<Entry>& entries() const { return m_entries; }
    XlsxCell cell(int row, int column) const;

private:
    QString m_name;
    std::vector<Entry> m_entries;
    int m_rowCount = 0;
    int m_columnCount = 0;
};

} // namespace velmora::documents
