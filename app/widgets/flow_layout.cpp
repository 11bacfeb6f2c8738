/*
 * Flows items into lines, with one routine, arrange, both measuring and placing them.
 * heightForWidth runs it without placing and setGeometry runs it with placing, so the height
 * reported and the lines drawn follow the same wrapping. The three switches change only how
 * arrange sizes or shifts a line, and each invalidates the layout when its value changes.
 */
#include "app/widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

namespace velmora::app {

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items. takeAt answers null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

void FlowLayout::setOneALine(bool oneALine) {
    if (oneALine == m_oneALine)
        return;
    m_oneALine = oneALine;
    invalidate();
}

void FlowLayout::setCentred(bool centred) {
    if (centred == m_centred)
        return;
    m_centred = centred;
    invalidate();
}

void FlowLayout::setTrailing(bool trailing) {
    if (trailing == m_trailing)
        return;
    m_trailing = trailing;
    invalidate();
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// Wide enough for the widest minimum and tall enough for the tallest, since items can wrap down to
// one a line.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// All items on one line.
QSize FlowLayout::sizeHint() const {
    QSize size(0, 0);
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Spacing goes only between items: widths 40 and 30 with spacing 8 give 78.
        size.setWidth(size.width() + (size.width() > 0 ? m_spacing : 0) + hint.width());
        size.setHeight(std::max(size.height(), hint.height()));
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    std::vector<std::pair<QLayoutItem*, QSize>> line;
    int lineWidth = 0;
    int y = area.y();
    int lineHeight = 0;
    const auto placeLine = [&] {
        // Never negative, so a line wider than the area starts at its left edge. Trailing wins
        // when centred is set too.
        const int spare = std::max(0, area.width() - lineWidth);
        int x = area.x() + (m_trailing ? spare : m_centred ? spare / 2 : 0);
        for (const auto& [item, size] : line) {
            if (place)
                item->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + m_spacing;
        }
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to its width, so it fits on a line of its own.
        QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        if (m_oneALine)
            size.setWidth(area.width());
        // With width 100 and spacing 8, items of 40, 40 and 30 wrap before the third: 88 + 8 + 30
        // is over 100. Full-width items exceed the area from the second on, which gives one a
        // line.
        if (!line.empty() && lineWidth + m_spacing + size.width() > area.width()) {
            placeLine();
            y += lineHeight + m_spacing;
            line.clear();
            lineWidth = 0;
            lineHeight = 0;
        }
        lineWidth += (line.empty() ? 0 : m_spacing) + size.width();
        line.emplace_back(item, size);
        lineHeight = std::max(lineHeight, size.height());
    }
    // The loop places a line only when the next item overflows it, so the last one is placed here.
    placeLine();
    // y started below the top margin, so only the bottom one is added.
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace velmora::app
