#include "app/widgets/velmora_logo.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

namespace velmora::app {

VelmoraLogo::VelmoraLogo(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size) {
    setFixedSize(qCeil(size), qCeil(size));
}

void VelmoraLogo::paintEvent(QPaintEvent*) {
    QPixmap icon;
    if (!QPixmapCache::find(iconPath(), &icon)) {
        icon.load(iconPath());
        QPixmapCache::insert(iconPath(), icon);
    }
    if (icon.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QSizeF fitted = QSizeF(icon.size()).scaled(QSizeF(m_size, m_size), Qt::KeepAspectRatio);
    const QRectF target(QPointF((m_size - fitted.width()) / 2, (m_size - fitted.height()) / 2),
                        fitted);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, m_size, m_size), cornerRadius(), cornerRadius());
    painter.setClipPath(clip);
    painter.drawPixmap(target, icon, QRectF(icon.rect()));
}

} // namespace velmora::app
