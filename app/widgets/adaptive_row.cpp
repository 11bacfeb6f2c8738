/*
 * Lays the given parts out in one box layout and turns that layout between horizontal and vertical
 * as the row's width changes. The constructor starts side by side, and each resize measures the
 * parts afresh and passes the verdict to arrange, which acts only on a change. The parts stay in
 * the same layout throughout.
 */
#include "app/widgets/adaptive_row.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <algorithm>

namespace velmora::app {

AdaptiveRow::AdaptiveRow(QList<QWidget*> parts, int breakpoint, Growth growth,
                         Qt::Alignment stackedAlignment, QWidget* parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_breakpoint(breakpoint)
    , m_stackedAlignment(stackedAlignment)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        const bool grows = growth == Growth::Equal || (growth == Growth::Leading && i == 0);
        m_layout->addWidget(m_parts[i], grows ? 1 : 0, i == 0 ? Qt::Alignment() : Qt::AlignVCenter);
    }
    // The stretch after the last part takes up the spare width, so the parts stay at the left.
    if (growth == Growth::None)
        m_layout->addStretch(1);
}

QSize AdaptiveRow::minimumSizeHint() const {
    QSize size = QWidget::minimumSizeHint();
    size.setWidth(partsMinimumWidth(false));
    return size;
}

void AdaptiveRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    arrange(width >= m_breakpoint && width >= partsMinimumWidth(true));
}

// The width the parts need at least: their sum with the spacing when side by side, else the
// widest one.
int AdaptiveRow::partsMinimumWidth(bool sideBySide) const {
    int total = 0;
    int shown = 0;
    for (const QWidget* part : m_parts) {
        // Hidden by the page, not merely not shown yet.
        if (part->isHidden() && part->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        // A minimum width set on the part wins over the one its content asks for.
        const int width =
            part->minimumWidth() > 0 ? part->minimumWidth() : part->minimumSizeHint().width();
        total = sideBySide ? total + width : std::max(total, width);
        ++shown;
    }
    // Two parts of 200 and 120 need 200 + 120 + 12 = 332 pixels side by side, but only 200
    // stacked; hidden parts add no gap.
    if (sideBySide && shown > 1)
        total += m_layout->spacing() * (shown - 1);
    return total;
}

void AdaptiveRow::arrange(bool sideBySide) {
    if (sideBySide == m_sideBySide)
        return;
    m_sideBySide = sideBySide;
    m_layout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Starts at 1: the first part keeps the default alignment both ways.
    for (qsizetype i = 1; i < m_parts.size(); ++i)
        m_layout->setAlignment(m_parts[i], sideBySide ? Qt::AlignVCenter : m_stackedAlignment);
}

} // namespace velmora::app
