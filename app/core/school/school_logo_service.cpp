/*
 * Stores a school's logo in a storage bucket and removes it again. An upload is checked first,
 * then written under a path that begins with the school id, and the public address comes back for
 * the caller to keep. Removal runs the other way: the kept value is turned back into an object
 * path, and only a path inside the same school's folder is passed on for deletion.
 */
#include "app/core/school/school_logo_service.h"

#include "app/core/common/image_upload_rules.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/ui/image_preparation.h"

namespace velmora::app::school {

SchoolLogoService::SchoolLogoService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QString> SchoolLogoService::upload(ui::PickedImage file, QString schoolId) {
    if (file.bytes.isEmpty())
        throw FormatError(QStringLiteral("The selected logo is empty."));
    if (file.bytes.size() > maxImageBytes)
        throw FormatError(QStringLiteral("School logos must be 2 MB or smaller."));
    const QString extension = imageExtension(file.fileName);
    // For school "s1" and a png at 1700000000000 ms this gives "s1/logo-1700000000000.png". The
    // leading folder must stay the school id, because pathFromStoredValue accepts nothing else.
    const QString path = schoolId + QStringLiteral("/logo-") +
                         QString::number(Clock::msecsSinceEpoch()) + QLatin1Char('.') + extension;
    backend::FileOptions options;
    options.contentType = imageContentType(extension);
    options.cacheControl = QStringLiteral("3600");
    options.upsert = true;
    const QByteArray bytes = file.bytes;
    backend::StorageBucket logos = m_client.storage().from(bucket);
    co_await logos.upload(path, bytes, options);
    co_return logos.getPublicUrl(path);
}

std::optional<QString> SchoolLogoService::pathFromStoredValue(const QString& storedValue,
                                                              const QString& schoolId) {
    if (schoolId.isEmpty())
        return std::nullopt;
    // The slash closes the id: without it school "12" would also match "123/logo-5.png".
    const QString folder = schoolId + QLatin1Char('/');
    if (storedValue.startsWith(folder))
        return storedValue;
    // The marker spells out the bucket name, so it must change together with `bucket`, or full
    // addresses no longer yield a path.
    const QString marker = QStringLiteral("/storage/v1/object/public/school-logos/");
    const qsizetype at = storedValue.lastIndexOf(marker);
    if (at < 0)
        return std::nullopt;
    const QString path = storedValue.mid(at + marker.size());
    if (path.startsWith(folder))
        return path;
    return std::nullopt;
}

QCoro::Task<void> SchoolLogoService::deleteStored(QString storedValue, QString schoolId) {
    const QString trimmed = storedValue.trimmed();
    if (trimmed.isEmpty())
        co_return;
    const std::optional<QString> path = pathFromStoredValue(trimmed, schoolId);
    if (!path)
        co_return;
    try {
        const QStringList paths{*path};
        co_await m_client.storage().from(bucket).remove(paths);
    } catch (const std::exception&) {
        // A logo that cannot be removed stays in the bucket; the school save still stands.
    }
}

} // namespace velmora::app::school
