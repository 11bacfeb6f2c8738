#include "widgets/soft_shadow.h"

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
    const int margin = qCeil(blurRadius);
    QImage image(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(margin, margin, size.width(), size.height()), cornerRadius,
                            cornerRadius);
        painter.fillPath(path, color);
    }
    return blurredImage(std::move(image), blurRadius);
}

} // namespace velmora::app
