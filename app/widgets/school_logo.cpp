/*
 * Draws a square picture with rounded corners, taken from the shared pixmap cache or downloaded
 * when the cache has none. The address carries the branding revision and is also the cache key, so
 * a new revision misses the old entry and is fetched afresh. A null image stands for no logo, a
 * pending download and a failed one alike, and painting then falls back to the application's
 * picture.
 */
#include "app/widgets/school_logo.h"

#include "app/core/common/value_notifier.h"
#include "app/core/school/school_branding_state.h"
#include "app/widgets/velmora_logo.h"
#include "platform/documents/remote_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QtMath>

namespace velmora::app {

namespace {

QString cacheKey(const QUrl& address) {
    return QStringLiteral("school-logo:") + address.toString();
}

} // namespace

QUrl SchoolLogo::brandedAddress(const QString& logoUrl, int revision) {
    const QString stored = logoUrl.trimmed();
    if (stored.isEmpty())
        return {};
    // An address that already has a query is extended with "&": at revision 3, "a.png?v=2" becomes
    // "a.png?v=2&_brand=3" and "a.png" becomes "a.png?_brand=3".
    const QString separator =
        stored.contains(QLatin1Char('?')) ? QStringLiteral("&_brand=") : QStringLiteral("?_brand=");
    return QUrl(stored + separator + QString::number(revision));
}

SchoolLogo::SchoolLogo(const QJsonObject& school, int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_address(brandedAddress(school.value(QStringLiteral("logo_url")).toString(),
                               school::schoolBrandingRevision().value().toInt())) {
    setFixedSize(size, size);
    if (m_address.isEmpty())
        return;
    // Found in the cache when the shell redraws; otherwise fetched once for this address.
    if (!QPixmapCache::find(cacheKey(m_address), &m_image))
        load();
}

QCoro::Task<void> SchoolLogo::load() {
    QPointer<SchoolLogo> self(this);
    const QUrl address = m_address;
    m_loading = true;
    const QImage image = co_await documents::fetchImage(address);
    if (!self)
        co_return;
    m_loading = false;
    // A failed fetch leaves the image as it was and caches nothing, so the next widget for this
    // address tries again.
    if (!image.isNull()) {
        m_image = QPixmap::fromImage(image);
        QPixmapCache::insert(cacheKey(address), m_image);
    }
    update();
}

void SchoolLogo::showPicture(const QImage& picture) {
    m_image = QPixmap::fromImage(picture);
    update();
}

void SchoolLogo::paintEvent(QPaintEvent*) {
    QPixmap picture = m_image;
    if (picture.isNull())
        picture = VelmoraLogo::pictureAt(qCeil(m_size * devicePixelRatioF()));
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    QPainterPath clip;
    clip.addRoundedRect(square, 0.3 * m_size, 0.3 * m_size);
    painter.setClipPath(clip);
    // Fits the whole picture without distortion and centres it: 200 by 100 in a square of 40
    // becomes 40 by 20, starting 10 down.
    const QSizeF fitted = QSizeF(picture.size()).scaled(square.size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((m_size - fitted.width()) / 2, (m_size - fitted.height()) / 2),
                        fitted);
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
}

} // namespace velmora::app
