#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QUrl>
#include <chrono>

namespace velmora::documents {

// Logos and photos are at most this large.
inline constexpr qint64 maxRemoteImageBytes = 2097152;

// A PNG, JPEG or WebP image, or a null image for anything else.
QImage decodeDocumentImage(const QByteArray& bytes);

// The PNG, JPEG or WebP image at url, or a null image on any failure (no network, an error
// status, a time-out, a body over maxRemoteImageBytes, an unreadable image), so that documents
// and the screens that show logos leave the picture out instead of failing.
QCoro::Task<QImage> fetchImage(QUrl url,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace velmora::documents
