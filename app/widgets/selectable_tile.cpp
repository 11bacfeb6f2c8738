/*
 * Builds a clickable list tile whose selection tint is painted over the themed frame. The
 * constructor picks the tint's starting strength and, if it differs from the wanted one, starts an
 * animation that feeds m_highlight and asks for repaints. Mouse and keyboard input both end in the
 * callback, which leaves m_selected as it was constructed.
 */
#include "app/widgets/selectable_tile.h"

#include "app/theme/app_colors.h"
#include "app/theme/styles.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace velmora::app {

namespace {

constexpr qreal kRadius = 16;

// colour with its alpha scaled by share.
QColor faded(quint32 argb, qreal share) {
    QColor colour = colors::argb(argb);
    colour.setAlphaF(colour.alphaF() * share);
    return colour;
}

} // namespace

SelectableTile::SelectableTile(std::function<void()> onPick, bool selected, bool wasSelected,
                               QWidget* parent)
    : QFrame(parent)
    , m_onPick(std::move(onPick))
    , m_selected(selected)
    , m_highlight(wasSelected ? 1.0 : 0.0) {
    theme::setSurface(this, theme::Surface::Tile);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const qreal target = selected ? 1.0 : 0.0;
    // Both values are exactly 0.0 or 1.0 here, so a plain comparison is enough to skip the fade.
    if (m_highlight == target)
        return;
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(fadeMs);
    fade->setStartValue(m_highlight);
    fade->setEndValue(target);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_highlight = value.toReal();
        update();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SelectableTile::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_highlight <= 0 && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in on each side keeps the 1-pixel outline crisp and inside the tile.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (m_highlight > 0) {
        painter.fillPath(shape, faded(colors::primaryTint, m_highlight));
        painter.setPen(QPen(faded(colors::focusRing, m_highlight), 1));
        painter.drawPath(shape);
    }
    // The keyboard's focus: a ring as the buttons have.
    if (hasFocus()) {
        // A 2-pixel pen reaches 1 pixel to either side of its path, hence the inset of 1 and the
        // radius of 15 instead of 16.
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
        painter.setPen(QPen(colors::argb(colors::focusRing), 2));
        painter.drawPath(ring);
    }
}

void SelectableTile::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes the tile the mouse grabber, so the release arrives here even after
    // the pointer has left it.
    event->accept();
}

void SelectableTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onPick();
}

void SelectableTile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space)
        m_onPick();
    else
        QFrame::keyPressEvent(event);
}

} // namespace velmora::app
