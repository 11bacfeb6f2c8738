/*
 * Keeps a sheet's cells as a sorted list without duplicates instead of a full grid; the
 * constructor sets up that order, and lookups rely on it through the same comparison.
 */
#include "platform/documents/xlsx_sheet.h"

#include <algorithm>

namespace velmora::documents {

static bool before(const XlsxSheet::Entry& a, const XlsxSheet::Entry& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
}

XlsxSheet::XlsxSheet(QString name, std::vector<Entry> entries)
    : m_name(std::move(name))
    , m_entries(std::move(entries)) {
    // Stability keeps equal positions in input order, so the later entry comes last and wins
    // below.
    std::stable_sort(m_entries.begin(), m_entries.end(), before);
    // A position written twice keeps its last value.
    std::vector<Entry> unique;
    unique.reserve(m_entries.size());
    for (Entry& entry : m_entries) {
        if (!unique.empty() && unique.back().row == entry.row &&
            unique.back().column == entry.column)
            unique.back() = std::move(entry);
        else
            unique.push_back(std::move(entry));
    }
    m_entries = std::move(unique);
    for (const Entry& entry : m_entries) {
        m_rowCount = std::max(m_rowCount, entry.row + 1);
        m_columnCount = std::max(m_columnCount, entry.column + 1);
    }
}

XlsxCell XlsxSheet::cell(int row, int column) const {
    const Entry probe{row, column, {}};
    // The search gives the first entry not before the probe, which may be another position, hence
    // the equality test.
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), probe, before);
    if (found != m_entries.end() && found->row == row && found->column == column)
        return found->cell;
    return {};
}

} // namespace velmora::documents
