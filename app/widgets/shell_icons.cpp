/*
 * Paints simple line icons at run time instead of loading image files. Each icon function hands
 * its strokes to one helper, which prepares the pixmap and pen, so coordinates throughout are
 * pixels of the same square canvas.
 */
#include "widgets/shell_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace velmora::app::shell_icons {

namespace {

constexpr int canvas = 48;

// Draws on a 48 × 48 canvas with a round 4-pixel pen.
QIcon drawn(const QColor& colour, const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(canvas, canvas);
    // A new pixmap holds undefined pixels, so it must be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    return QIcon(pixmap);
}

} // namespace

QIcon menu(const QColor& colour) {
    return drawn(colour, [](QPainter& p) {
        for (int y : {14, 24, 34})
            p.drawLine(10, y, 38, y);
    });
}

QIcon bell(const QColor& colour) {
    return drawn(colour, [](QPainter& p) {
        QPainterPath body;
        body.moveTo(12, 34);
        body.lineTo(14, 30);
        body.lineTo(14, 21);
        body.cubicTo(14, 8, 34, 8, 34, 21);
        body.lineTo(34, 30);
        body.lineTo(36, 34);
        body.closeSubpath();
        p.drawPath(body);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: this runs
        // from the left through the bottom to the right, the lower half of the circle.
        p.drawArc(QRectF(20, 34, 8, 8), 180 * 16, 180 * 16);
    });
}

QIcon person(const QColor& colour) {
    return drawn(colour, [](QPainter& p) {
        p.drawEllipse(QRectF(17, 8, 14, 14));
        // The upper half of an ellipse centred on (24, 38), so the shoulders end at y = 38.
        p.drawArc(QRectF(10, 26, 28, 24), 0, 180 * 16);
    });
}

QIcon signOut(const QColor& colour) {
    return drawn(colour, [](QPainter& p) {
        p.drawPolyline(QPolygonF({{24, 10}, {10, 10}, {10, 38}, {24, 38}}));
        p.drawLine(20, 24, 40, 24);
        p.drawPolyline(QPolygonF({{33, 17}, {40, 24}, {33, 31}}));
    });
}

QIcon help(const QColor& colour) {
    return drawn(colour, [](QPainter& p) {
        // Starts at the bottom, (24, 24), where the stem begins, and turns through the right and
        // the top to the left.
        p.drawArc(QRectF(16, 8, 16, 16), -90 * 16, 270 * 16);
        p.drawLine(24, 24, 24, 30);
        // The round cap turns a single point into a dot 4 pixels wide.
        p.drawPoint(24, 38);
    });
}

QIcon block(const QColor& colour) {
    return drawn(colour, [](QPainter& p) {
        p.drawEllipse(QRectF(8, 8, 32, 32));
        p.drawLine(13, 35, 35, 13);
    });
}

} // namespace velmora::app::shell_icons
