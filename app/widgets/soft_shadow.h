#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace velmora::app {

// A blurred copy of image (premultiplied ARGB), for soft shadows and glows.
QImage blurredImage(QImage image, qreal radius);

// A rounded-rectangle shadow: the box of size, blurred by blurRadius, in color. The image is
// larger than size by blurRadius on every side.
QImage roundedShadow(QSize size, qreal cornerRadius, const QColor& color, qreal blurRadius);

} // namespace velmora::app
