#pragma once

#include <QString>

namespace velmora::app {

// Largest logo or photo the stores accept: 2 MiB.
inline constexpr qsizetype maxImageBytes = 2097152;

// The stored extension of a picked image's file name: "png", "webp", or "jpg" for everything
// else (jpeg, unknown extensions, no dot).
QString imageExtension(const QString& fileName);
// "image/png", "image/webp" or "image/jpeg" for a stored extension.
QString imageContentType(const QString& extension);

} // namespace velmora::app
