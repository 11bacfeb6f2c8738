/*
 * Flips the direction of one box layout between stacked and side by side as resize events arrive,
 * comparing the measured width with the threshold and telling the listener only when the result
 * changes.
 */
#include "app/widgets/responsive_row.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace velmora::app {

ResponsiveRow::ResponsiveRow(int threshold, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_threshold(threshold)
    , m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

void ResponsiveRow::addPart(QWidget* part, int stretch, Qt::Alignment alignment) {
    m_layout->addWidget(part, stretch, alignment);
}

void ResponsiveRow::onArrangementChanged(std::function<void(bool sideBySide)> listener) {
    m_listener = std::move(listener);
    // A listener hears the current arrangement at once, so it starts in step; before the first
    // resize that is stacked.
    if (m_listener)
        m_listener(m_sideBySide);
}

void ResponsiveRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange((m_measure ? m_measure() : event->size().width()) >= m_threshold);
}

void ResponsiveRow::arrange(bool sideBySide) {
    if (sideBySide == m_sideBySide)
        return;
    m_sideBySide = sideBySide;
    m_layout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (m_listener)
        m_listener(sideBySide);
}

} // namespace velmora::app
