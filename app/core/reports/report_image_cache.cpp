/*
 * Loads images by address and keeps the results for reuse. load looks among the kept images first,
 * then makes room, and only then has fetch decode an embedded image or download one. A null image
 * is kept like any other result, so an address that failed is not tried again while it is held.
 */
#include "app/core/reports/report_image_cache.h"

#include "app/core/common/row_values.h"
#include "platform/documents/remote_image.h"

#include <QUrl>

namespace velmora::app::reports {

QCoro::Task<QImage> ReportImageCache::load(QJsonValue address) {
    const QString key = textOf(address).trimmed();
    if (key.isEmpty())
        co_return QImage();
    const auto known = m_images.constFind(key);
    if (known != m_images.constEnd())
        co_return *known;
    // The oldest address has to leave both containers, because m_order decides what is removed
    // next and m_images answers the lookups.
    if (m_order.size() >= capacity)
        m_images.remove(m_order.takeFirst());
    const QImage image = co_await fetch(key);
    m_order.append(key);
    m_images.insert(key, image);
    co_return image;
}

QCoro::Task<QImage> ReportImageCache::fetch(QString address) {
    if (address.startsWith(QLatin1String("data:image/"))) {
        const qsizetype comma = address.indexOf(QLatin1Char(','));
        if (comma < 0)
            co_return QImage();
        // Decoding stops at the first character that is not Base64, which gives no image instead
        // of a damaged one. The size limit is applied to the decoded bytes, not to the longer
        // text.
        const auto decoded = QByteArray::fromBase64Encoding(
            address.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty() ||
            decoded.decoded.size() > documents::maxRemoteImageBytes)
            co_return QImage();
        co_return documents::decodeDocumentImage(decoded.decoded);
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        co_return QImage();
    co_return co_await documents::fetchImage(url, fetchTimeout);
}

} // namespace velmora::app::reports
