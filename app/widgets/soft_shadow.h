#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace velmora::app {

// A blurred copy of image (premultiplied ARGB), for soft shadows and glows.
QImage blurredImage(QImage image, qreal radius);

// A rounded-rectangle shadow: the box of size, blurred by blurRadius, in color. It covers the
// box and blurRadius on every side; it is rendered at a quarter of that resolution (a blur has
// no fine detail), so draw it scaled into shadowRect().
QImage roundedShadow(QSize size, qreal cornerRadius, const QColor& color, qreal blurRadius);
// Where a shadow of roundedShadow() goes for a box at boxRect.
QRectF shadowRect(const QRectF& boxRect, qreal blurRadius);

// Soft shapes are blurred at this fraction of their size and drawn scaled up.
inline constexpr qreal softScale = 0.25;

} // namespace velmora::app
