/*
 * Arranges items in rows of equal cells, with the column count chosen from the width available.
 * arrange() does the work both for measuring, through heightForWidth(), and for placing, through
 * setGeometry(), so the height reported matches the rows laid out at that width. Hidden items are
 * passed over and leave no gap. The layout owns its items until takeAt() hands them out.
 */
#include "app/widgets/column_grid_layout.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace velmora::app {

ColumnGridLayout::ColumnGridLayout(Columns columns, int spacing, Ratio ratio, QWidget* parent)
    : QLayout(parent)
    , m_columns(std::move(columns))
    , m_spacing(spacing)
    , m_ratio(std::move(ratio)) {
    setContentsMargins(0, 0, 0, 0);
}

ColumnGridLayout::~ColumnGridLayout() {
    qDeleteAll(m_items);
}

// The first step that matches wins, so steps must run from widest to narrowest: with {900, 3} and
// {600, 2}, a width of 700 gives 2 and 500 gives otherwise.
ColumnGridLayout::Columns
ColumnGridLayout::thresholds(std::initializer_list<std::pair<int, int>> minWidthToColumns,
                             int otherwise) {
    std::vector<std::pair<int, int>> steps(minWidthToColumns);
    return [steps, otherwise](int width) {
        for (const auto& [minWidth, columns] : steps) {
            if (width >= minWidth)
                return columns;
        }
        return otherwise;
    };
}

int ColumnGridLayout::columnsAt(int width) const {
    // At least one, since arrange() divides by the count and steps by it.
    return std::max(1, m_columns ? m_columns(width) : 1);
}

void ColumnGridLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

// The caller owns the item taken. An index out of range gives null, which ends the usual loop that
// empties a layout.
QLayoutItem* ColumnGridLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize ColumnGridLayout::minimumSize() const {
    int width = 0;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            width = std::max(width, item->minimumSize().width());
    }
    const QMargins margins = contentsMargins();
    // Wide enough for the widest item in a single column. The height is left to heightForWidth().
    return {width + margins.left() + margins.right(), 0};
}

QSize ColumnGridLayout::sizeHint() const {
    int width = 0;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            width = std::max(width, item->sizeHint().width());
    }
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

int ColumnGridLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

void ColumnGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Places the visible items (when apply) and answers the height they take, margins included.
int ColumnGridLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columns = columnsAt(area.width());
    // A width of 620 with 3 columns and spacing 10 gives cells of 200, at 0, 210 and 420. Division
    // rounds down, so a few pixels can stay free at the right.
    const int cellWidth = std::max(0, (area.width() - (columns - 1) * m_spacing) / columns);
    const qreal ratio = m_ratio ? m_ratio(columns) : 0;
    const int ratioHeight = ratio > 0 ? qRound(cellWidth / ratio) : 0;

    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            shown.push_back(item);
    }
    int y = area.y();
    for (size_t first = 0; first < shown.size(); first += columns) {
        const size_t end = std::min(shown.size(), first + columns);
        // The ratio sets only the least height: cells 200 wide at ratio 2 start at 100, and an
        // item needing 130 raises its whole row to 130.
        int rowHeight = ratioHeight;
        for (size_t index = first; index < end; ++index) {
            QLayoutItem* item = shown[index];
            const int needed = item->hasHeightForWidth() ? item->heightForWidth(cellWidth)
                                                         : item->sizeHint().height();
            rowHeight = std::max({rowHeight, needed, item->minimumSize().height()});
        }
        if (apply) {
            for (size_t index = first; index < end; ++index) {
                const int column = static_cast<int>(index - first);
                shown[index]->setGeometry(
                    QRect(area.x() + column * (cellWidth + m_spacing), y, cellWidth, rowHeight));
            }
        }
        // Spacing goes between rows only, not after the last.
        y += rowHeight + (end < shown.size() ? m_spacing : 0);
    }
    return y - area.y() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace velmora::app
