/*
 * Draws a label inside a faint capsule outline, taking both colours from one tone: the theme
 * colours the text, while paintEvent() uses the stored tone for the outline.
 */
#include "app/widgets/status_pill.h"

#include <QPainter>

namespace velmora::app {

StatusPill::StatusPill(const QString& text, theme::Tone tone, QWidget* parent)
    : QLabel(text, parent)
    , m_tone(tone) {
    theme::setTextRole(this, theme::TextRole::Overline);
    theme::setTone(this, tone);
    setContentsMargins(10, 3, 10, 3);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusPill::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = theme::toneColour(m_tone);
    outline.setAlphaF(0.35f);
    painter.setPen(QPen(outline, 1));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height makes the ends full semicircles.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // QLabel opens its own painter on this widget, so this one must be finished first.
    painter.end();
    QLabel::paintEvent(event);
}

} // namespace velmora::app
