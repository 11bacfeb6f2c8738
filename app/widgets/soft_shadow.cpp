/*
 * Makes blurred shadow images cheaply by drawing and blurring the shape at reduced size.
 * shadowRect() fixes the margin for both the rendering and the caller's later placement, so the
 * two agree.
 */
#include "app/widgets/soft_shadow.h"

#include <QPainter>
#include <QPainterPath>

// Qt's own fast exponential blur, exported by QtWidgets.
void qt_blurImage(QImage& blurImage, qreal radius, bool quality, int transposed = 0);

namespace velmora::app {

QImage blurredImage(QImage image, qreal radius) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qt_blurImage(image, radius, true);
    return image;
}

QImage roundedShadow(QSize size, qreal cornerRadius, const QColor& color, qreal blurRadius) {
    const QRectF full = shadowRect(QRectF(QPointF(0, 0), QSizeF(size)), blurRadius);
    // A 100 × 60 box with a blur of 20 covers 140 × 100 and gives a 35 × 25 image; the minimum of
    // 1 keeps tiny shadows from becoming null images.
    QImage image(qMax(1, qCeil(full.width() * softScale)),
                 qMax(1, qCeil(full.height() * softScale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(softScale, softScale);
        QPainterPath path;
        // The full area starts at minus blurRadius, so negating its corner moves the box in by the
        // margin.
        path.addRoundedRect(QRectF(-full.topLeft(), QSizeF(size)), cornerRadius, cornerRadius);
        painter.fillPath(path, color);
    }
    return blurredImage(std::move(image), blurRadius * softScale);
}

QRectF shadowRect(const QRectF& boxRect, qreal blurRadius) {
    return boxRect.adjusted(-blurRadius, -blurRadius, blurRadius, blurRadius);
}

} // namespace velmora::app
