/*
 * Draws the application icon inside a rounded square, fetching it already scaled from Qt's
 * application-wide pixmap cache, so that logos needing the same pixel size share one picture.
 */
#include "app/widgets/velmora_logo.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QtMath>

namespace velmora::app {

VelmoraLogo::VelmoraLogo(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size) {
    setFixedSize(qCeil(size), qCeil(size));
}

QPixmap VelmoraLogo::pictureAt(int pixels) {
    // The pixel count is part of the key: a logo of size 40 at a device pixel ratio of 1.5 is kept
    // under a key ending in "@60", apart from the 40-pixel one.
    const QString key = iconPath() + QLatin1Char('@') + QString::number(pixels);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        const QImage whole(iconPath());
        if (whole.isNull())
            return {};
        picture = QPixmap::fromImage(
            whole.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

void VelmoraLogo::paintEvent(QPaintEvent*) {
    const QPixmap icon = pictureAt(qCeil(m_size * devicePixelRatioF()));
    if (icon.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // An icon that is not square is centred: 60 by 30 pixels in a logo of size 40 becomes 40 by
    // 20, drawn 10 down.
    const QSizeF fitted = QSizeF(icon.size()).scaled(QSizeF(m_size, m_size), Qt::KeepAspectRatio);
    const QRectF target(QPointF((m_size - fitted.width()) / 2, (m_size - fitted.height()) / 2),
                        fitted);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, m_size, m_size), cornerRadius(), cornerRadius());
    painter.setClipPath(clip);
    painter.drawPixmap(target, icon, QRectF(icon.rect()));
}

} // namespace velmora::app
