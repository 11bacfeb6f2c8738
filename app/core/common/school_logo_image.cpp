/*
 * Decides whether a stored logo address may be requested and, if so, fetches it. A blank,
 * malformed or refused address ends in a null image before any request is made.
 */
#include "app/core/common/school_logo_image.h"

#include "app/core/common/row_values.h"
#include "app/core/config/app_config.h"
#include "platform/documents/remote_image.h"

namespace velmora::app {

bool SchoolLogoImage::mayFetch(const QUrl& address, const QUrl& storage) {
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && storage.isValid() &&
           address.scheme().compare(storage.scheme(), Qt::CaseInsensitive) == 0 &&
           address.host().compare(storage.host(), Qt::CaseInsensitive) == 0 &&
           address.port(80) == storage.port(80);
}

QCoro::Task<QImage> SchoolLogoImage::load(QJsonValue logoUrl, QUrl storage,
                                          std::chrono::milliseconds within) {
    const QString stored = textOf(logoUrl).trimmed();
    if (stored.isEmpty())
        co_return QImage();
    const QUrl address(stored, QUrl::StrictMode);
    const QUrl origin = storage.isEmpty() ? QUrl(AppConfig::backendUrl()) : storage;
    if (!mayFetch(address, origin))
        co_return QImage();
    co_return co_await documents::fetchImage(address, within);
}

} // namespace velmora::app
