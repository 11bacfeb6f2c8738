/*
 * Turns a candidate's Base64 text into a square thumbnail widget.
 */
#include "app/features/elections/election_photo.h"

#include "app/widgets/photo_thumb.h"

#include <QImage>

namespace velmora::app {

QWidget* electionPhoto(const QJsonValue& photo, int size) {
    auto* thumb = new PhotoThumb(QSize(size, size), size / 2);
    thumb->setFallbackIcon(QStringLiteral("person_outline"));
    const QString text = photo.isString() ? photo.toString() : QString();
    if (!text.isEmpty()) {
        // Strict decoding rejects malformed text as a whole, where the default mode would skip
        // invalid characters and could pass on damaged bytes.
        const auto decoded = QByteArray::fromBase64Encoding(
            text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            thumb->setImage(QImage::fromData(*decoded));
    }
    return thumb;
}

} // namespace velmora::app
