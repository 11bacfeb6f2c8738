/*
 * Downloads a picture and decodes it, giving a null image instead of an error when the request or
 * the decoding fails. fetchImage passes the body of a successful response to decodeDocumentImage,
 * which also works on bytes already in hand.
 */
#include "platform/documents/remote_image.h"

#include "platform/http/http_errors.h"
#include "platform/http/http_request.h"

#include <QBuffer>
#include <QImageReader>

namespace velmora::documents {

QCoro::Task<QImage> fetchImage(QUrl url, std::chrono::milliseconds timeout) {
    http::HttpRequest request{std::move(url), timeout, maxRemoteImageBytes};
    try {
        const http::HttpResponse response = co_await http::send(std::move(request));
        co_return response.ok() ? decodeDocumentImage(response.body) : QImage();
    } catch (const http::HttpError&) {
        co_return QImage();
    }
}

QImage decodeDocumentImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A photo stored with an orientation tag stands as the tag says, as a browser shows it.
    reader.setAutoTransform(true);
    // The format is detected from the bytes, not a file name, and checked before read() so no
    // other format is decoded.
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "webp")
        return QImage();
    return reader.read();
}

} // namespace velmora::documents
