#include "app/core/elections/candidate_photo.h"

#include "platform/base/errors.h"

#include <QBuffer>

namespace velmora::app::elections {

namespace {
constexpr int kSide = 384;
constexpr int kQuality = 65;
constexpr qsizetype kMaxBytes = 135000;
} // namespace

QByteArray scaledCandidatePhoto(const QImage& picture) {
    QImage image = picture;
    if (image.width() > kSide || image.height() > kSide)
        image = image.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "JPEG", kQuality))
        throw FormatError(
            QStringLiteral("This photo could not be read. Choose a JPEG or PNG image."));
    return bytes;
}

QString candidatePhotoBase64(const QByteArray& jpeg) {
    if (jpeg.size() > kMaxBytes)
        throw FormatError(
            QStringLiteral("Choose a smaller photo (maximum about 130 KB after resizing)."));
    return QString::fromLatin1(jpeg.toBase64());
}

} // namespace velmora::app::elections
