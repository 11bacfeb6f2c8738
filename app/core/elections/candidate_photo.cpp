/*
 * Fits a chosen picture into a small JPEG and turns such JPEG bytes into Base64 text. The two
 * functions are separate steps: the first does not check how many bytes it produced, and the
 * second refuses bytes above the limit.
 */
#include "app/core/elections/candidate_photo.h"

#include "platform/base/errors.h"

#include <QBuffer>
#include <QPainter>

namespace velmora::app::elections {

namespace {
constexpr int kSide = 384;
constexpr int kQuality = 65;
constexpr qsizetype kMaxBytes = 135000;
} // namespace

QByteArray scaledCandidatePhoto(const QImage& picture) {
    QImage image = picture;
    // Smaller pictures keep their size. A 768 x 512 picture becomes 384 x 256.
    if (image.width() > kSide || image.height() > kSide)
        image = image.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: see-through parts become white, as on a printed page.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        image = opaque;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null picture passes both steps above untouched and is refused here.
    if (image.isNull() || !image.save(&buffer, "JPEG", kQuality))
        throw FormatError(
            QStringLiteral("This photo could not be read. Choose a JPEG or PNG image."));
    return bytes;
}

QString candidatePhotoBase64(const QByteArray& jpeg) {
    // The limit is on the JPEG bytes, not the text: exactly 135,000 bytes pass and become 180,000
    // characters.
    if (jpeg.size() > kMaxBytes)
        throw FormatError(
            QStringLiteral("Choose a smaller photo (maximum about 130 KB after resizing)."));
    return QString::fromLatin1(jpeg.toBase64());
}

} // namespace velmora::app::elections
