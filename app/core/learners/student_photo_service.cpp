/*
 * Stores learner photos in the bucket, turns stored references into addresses that can be loaded,
 * and deletes photos. The path that an upload returns is what callers keep and hand back later for
 * signing or deletion. A reference may also be a complete address already, which is shown as it
 * stands and never deleted here. Uploading reports its failures by exception, whereas signing and
 * deleting absorb them.
 */
#include "app/core/learners/student_photo_service.h"

#include "app/core/common/image_upload_rules.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/ui/image_preparation.h"

namespace velmora::app::learners {

namespace {

bool isReadyAddress(const QString& reference, bool includeData) {
    return reference.startsWith(QLatin1String("http://")) ||
           reference.startsWith(QLatin1String("https://")) ||
           (includeData && reference.startsWith(QLatin1String("data:image/")));
}

} // namespace

StudentPhotoService::StudentPhotoService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QString> StudentPhotoService::upload(ui::PickedImage file, QString schoolId,
                                                 QString studentId) {
    if (file.bytes.isEmpty())
        throw FormatError(QStringLiteral("The selected photo is empty."));
    // A file of exactly maxImageBytes is still accepted.
    if (file.bytes.size() > maxImageBytes)
        throw FormatError(QStringLiteral("Student photos must be 2 MB or smaller."));
    const QString extension = imageExtension(file.fileName);
    // For school "s1", learner "l7", time 1700000000000 and extension "png" the path is
    // "s1/l7/1700000000000.png". The time gives a replacement its own path, so the old photo stays
    // until it is deleted.
    const QString path = schoolId + QLatin1Char('/') + studentId + QLatin1Char('/') +
                         QString::number(Clock::msecsSinceEpoch()) + QLatin1Char('.') + extension;
    backend::FileOptions options;
    options.contentType = imageContentType(extension);
    options.cacheControl = QStringLiteral("3600");
    // Two uploads for one learner in the same millisecond with the same extension share a path;
    // the later one then overwrites.
    options.upsert = true;
    const QByteArray bytes = file.bytes;
    co_await m_client.storage().from(bucket).upload(path, bytes, options);
    co_return path;
}

QCoro::Task<std::optional<QString>>
StudentPhotoService::signedUrl(std::optional<QString> reference) {
    const QString trimmed = reference.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    if (isReadyAddress(trimmed, true))
        co_return trimmed;
    try {
        const QString url = co_await m_client.storage().from(bucket).createSignedUrl(trimmed, 3600);
        if (url.isEmpty())
            co_return std::nullopt;
        co_return url;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> StudentPhotoService::deletePhoto(std::optional<QString> reference,
                                                   QString schoolId) {
    const QString trimmed = reference.value_or(QString()).trimmed();
    // The slash belongs to the test: with it, school "s1" does not match "s10/l7/1.png". An empty
    // school id is refused because the prefix would shrink to a bare slash.
    if (trimmed.isEmpty() || isReadyAddress(trimmed, false) || schoolId.isEmpty() ||
        !trimmed.startsWith(schoolId + QLatin1Char('/')))
        co_return;
    try {
        const QStringList paths{trimmed};
        co_await m_client.storage().from(bucket).remove(paths);
    } catch (const std::exception&) {
        // A photo that cannot be removed stays in the bucket; the caller's change stands.
    }
}

} // namespace velmora::app::learners
