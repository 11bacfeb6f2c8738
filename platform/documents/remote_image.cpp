#include "platform/documents/remote_image.h"

#include <QBuffer>
#include <QCoro/QCoroNetworkReply>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

namespace velmora::documents {

QCoro::Task<QImage> fetchImage(QNetworkAccessManager& network, QUrl url,
                               std::chrono::milliseconds timeout) {
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        co_return QImage();
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QNetworkReply* raw = reply.get();
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [raw](qint64 received, qint64 total) {
                         if (received > maxRemoteImageBytes || total > maxRemoteImageBytes)
                             raw->abort();
                     });
    co_await qCoro(raw).waitForFinished(timeout);
    if (!raw->isFinished() || raw->error() != QNetworkReply::NoError)
        co_return QImage();
    const QByteArray bytes = raw->readAll();
    if (bytes.size() > maxRemoteImageBytes)
        co_return QImage();
    co_return decodeDocumentImage(bytes);
}

QImage decodeDocumentImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "webp")
        return QImage();
    return reader.read();
}

} // namespace velmora::documents
