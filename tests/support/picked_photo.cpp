/*
 * Encodes a small one-colour image as PNG bytes in memory, and swaps the app's photo source for a
 * scripted picker from an object's construction until its destruction, which sets the source to
 * null.
 */
#include "tests/support/picked_photo.h"

#include "app/widgets/photo_source.h"

#include <QBuffer>
#include <QImage>

namespace velmora::test {

ui::PickedImage pngPhoto(const QString& fileName) {
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {fileName, QStringLiteral("image/png"), bytes};
}

ScriptedPhotoSource::ScriptedPhotoSource() {
    app::setPhotoSource(&picker);
}

ScriptedPhotoSource::~ScriptedPhotoSource() {
    app::setPhotoSource(nullptr);
}

} // namespace velmora::test
