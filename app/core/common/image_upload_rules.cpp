/*
 * Maps a picked file's name to one of three stored extensions, and such an extension to its
 * content type; both fall back to JPEG, so neither refuses an input.
 */
#include "app/core/common/image_upload_rules.h"

namespace velmora::app {

QString imageExtension(const QString& fileName) {
    const QString name = fileName.trimmed().toLower();
    // The last dot decides: "a.png.webp" gives "webp", and a trailing dot leaves an empty
    // extension, which ends as "jpg".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("jpg");
    const QString extension = name.mid(dot + 1);
    if (extension == QLatin1String("png") || extension == QLatin1String("webp"))
        return extension;
    return QStringLiteral("jpg");
}

QString imageContentType(const QString& extension) {
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

} // namespace velmora::app
