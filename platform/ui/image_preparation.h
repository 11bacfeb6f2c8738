#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace velmora::ui {

struct ImagePickError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class ImageSource { gallery, camera };

struct ImagePickOptions {
    std::optional<int> maxWidth;
    std::optional<int> maxHeight;
    std::optional<int> quality; // 0-100, for JPEG and WebP when they are encoded again
    ImageSource source = ImageSource::gallery;
};

struct PickedImage {
    QString fileName;
    QString mimeType; // image/png, image/jpeg or image/webp
    QByteArray bytes;
};

// Turns a picked file into what the caller receives. An image larger than the maximum size is
// scaled down to fit inside it (keeping its proportions) and encoded again in its own format;
// a JPEG is also encoded again when a quality below 100 is asked for and that makes it smaller.
// An image tagged with an orientation is turned as the tag says and encoded again, untagged.
// Otherwise the bytes stay as they were. An empty file passes unchanged (the caller words that);
// other content than PNG, JPEG or WebP throws ImagePickError.
PickedImage prepareImage(const QString& fileName, const QByteArray& bytes,
                         const ImagePickOptions& options);

} // namespace velmora::ui
