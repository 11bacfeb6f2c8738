/*
 * Checks an image's format and size before decoding it, then decodes and encodes again only if it
 * must shrink, turn or be recompressed. Its format is kept throughout, and the original bytes are
 * returned whenever no change is needed.
 */
#include "platform/ui/image_preparation.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>

namespace velmora::ui {

namespace {

QString mimeTypeOf(const QByteArray& format) {
    if (format == "png")
        return QStringLiteral("image/png");
    if (format == "jpeg")
        return QStringLiteral("image/jpeg");
    if (format == "webp")
        return QStringLiteral("image/webp");
    return {};
}

// A missing limit falls back to the image's own side: 4000x3000 with only maxWidth 1000 gives
// 1000x750. Images already within the limits are never enlarged.
QSize fittedSize(QSize size, const ImagePickOptions& options) {
    const int maxWidth = options.maxWidth.value_or(size.width());
    const int maxHeight = options.maxHeight.value_or(size.height());
    if (size.width() <= maxWidth && size.height() <= maxHeight)
        return size;
    // Limits below 1 count as 1, and a side rounded down to 0 is raised to 1: 5000x2 within a
    // width of 100 would otherwise be 100x0, an empty image.
    return size.scaled(std::max(1, maxWidth), std::max(1, maxHeight), Qt::KeepAspectRatio)
        .expandedTo(QSize(1, 1));
}

QByteArray encode(const QImage& image, const QByteArray& format, std::optional<int> quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality && format != "png")
        writer.setQuality(std::clamp(*quality, 0, 100));
    if (!writer.write(image))
        throw ImagePickError("The selected image could not be prepared.");
    return bytes;
}

} // namespace

PickedImage prepareImage(const QString& fileName, const QByteArray& bytes,
                         const ImagePickOptions& options) {
    if (bytes.isEmpty())
        return {fileName, QString(), bytes};

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Detected from the content, as the buffer has no file name: a JPEG named photo.png is
    // reported as image/jpeg and keeps its name.
    const QByteArray format = reader.format();
    const QString mimeType = mimeTypeOf(format);
    if (mimeType.isEmpty())
        throw ImagePickError("The selected file is not a PNG, JPEG or WebP image.");

    QSize size = reader.size();
    if (!size.isValid())
        throw ImagePickError("The selected image could not be read.");
    // A photo turned by its orientation tag (as a phone tags the photos it takes) is measured as
    // it will be shown, and stored turned so, without the tag: not every reader of a stored photo
    // turns it.
    const bool turned = reader.transformation() != QImageIOHandler::TransformationNone;
    // The reader gives the size as stored, before turning. Every quarter turn, mirrored or not,
    // carries this bit, so a stored 4000x3000 is measured as 3000x4000; a half turn keeps its
    // sides.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    const QSize target = fittedSize(size, options);
    const bool shrink = target != size;
    const bool recompress = format == "jpeg" && options.quality && *options.quality < 100;
    if (!shrink && !recompress && !turned)
        return {fileName, mimeType, bytes};

    QImage image = reader.read();
    if (image.isNull())
        throw ImagePickError("The selected image could not be read.");
    // The target already has the right proportions, so ignoring them here gives exactly that size,
    // including a side raised to 1.
    if (shrink)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray encoded = encode(image, format, options.quality);
    // Recompression alone must pay off: a 500 KB JPEG that comes out at 520 KB is returned as it
    // was. A shrunk or turned image is kept even if it grew.
    if (!shrink && !turned && encoded.size() >= bytes.size())
        return {fileName, mimeType, bytes};
    return {fileName, mimeType, encoded};
}

} // namespace velmora::ui
