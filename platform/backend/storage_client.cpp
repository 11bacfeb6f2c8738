/*
 * Builds the storage service's REST requests for one bucket and reads its replies. Requests pass
 * through sendChecked, which turns a failed reply into a StorageError, so the code after each wait
 * handles successful replies only. The public URL is the exception: it is put together locally and
 * sends nothing.
 */
#include "platform/backend/storage_client.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/http_transport.h"
#include "platform/backend/reply_errors.h"
#include "platform/base/errors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace velmora::backend {

StorageBucket::StorageBucket(BackendClient* client, QString bucket)
    : m_client(client)
    , m_bucket(std::move(bucket)) {}

// The bucket is encoded whole, while "/" in the path is kept as a separator: bucket "docs" and
// path "a b/c.pdf" give "docs/a%20b/c.pdf". The result is plain ASCII, so the Latin-1 conversions
// lose nothing.
QString StorageBucket::objectPath(const QString& path) const {
    return QString::fromLatin1(QUrl::toPercentEncoding(m_bucket) + '/' +
                               QUrl::toPercentEncoding(path, "/"));
}

// Takes the request by value so that the coroutine owns it while it is suspended.
static QCoro::Task<HttpResponse> sendChecked(BackendClient* client, HttpRequest request) {
    HttpResponse response = co_await client->sendWithSession(std::move(request));
    if (!response.ok())
        throwStorageError(response);
    co_return response;
}

// The reference parameters are read only before the first co_await. A QCoro task starts running at
// once, so they need not outlive that first suspension.
QCoro::Task<QString> StorageBucket::upload(const QString& path, const QByteArray& bytes,
                                           const FileOptions& options) {
    HttpRequest request;
    request.method = "POST";
    request.url = m_client->endpointUrl("/storage/v1/object/" + objectPath(path).toLatin1());
    // The default options send "max-age=3600" and an upsert header of "false".
    request.headers = {
        {"Content-Type", options.contentType.toUtf8()},
        {"cache-control", "max-age=" + options.cacheControl.toUtf8()},
        {"x-upsert", options.upsert ? "true" : "false"},
    };
    request.body = bytes;
    const HttpResponse response = co_await sendChecked(m_client, std::move(request));
    // A reply without a "Key" gives an empty string, not an error.
    co_return decodeBody(response.body).toObject().value(QLatin1String("Key")).toString();
}

QCoro::Task<QByteArray> StorageBucket::download(const QString& path) {
    HttpRequest request;
    request.url = m_client->endpointUrl("/storage/v1/object/" + objectPath(path).toLatin1());
    const HttpResponse response = co_await sendChecked(m_client, std::move(request));
    co_return response.body;
}

QCoro::Task<QJsonArray> StorageBucket::remove(const QStringList& paths) {
    HttpRequest request;
    request.method = "DELETE";
    // The URL names only the bucket; the object paths travel unencoded in the JSON body, as a list
    // under "prefixes".
    request.url = m_client->endpointUrl("/storage/v1/object/" + QUrl::toPercentEncoding(m_bucket));
    request.addHeader("Content-Type", "application/json");
    request.body =
        QJsonDocument(QJsonObject{{QStringLiteral("prefixes"), QJsonArray::fromStringList(paths)}})
            .toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await sendChecked(m_client, std::move(request));
    co_return decodeBody(response.body).toArray();
}

QCoro::Task<QString> StorageBucket::createSignedUrl(const QString& path, int expiresInSeconds) {
    HttpRequest request;
    request.method = "POST";
    request.url = m_client->endpointUrl("/storage/v1/object/sign/" + objectPath(path).toLatin1());
    request.addHeader("Content-Type", "application/json");
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("expiresIn"), expiresInSeconds}})
                       .toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await sendChecked(m_client, std::move(request));
    const QString signedPath =
        decodeBody(response.body).toObject().value(QLatin1String("signedURL")).toString();
    // Without this check an empty path would yield the bare "/storage/v1" address as if it were a
    // signed URL.
    if (signedPath.isEmpty())
        throw StorageError(QStringLiteral("The storage service did not return a signed URL."),
                           response.status);
    // The service's path is appended directly after "/storage/v1", so it has to begin with a
    // slash. m_client is read again after the wait, so this StorageBucket must still exist then.
    co_return m_client->endpointUrl("/storage/v1" + signedPath.toUtf8())
        .toString(QUrl::FullyEncoded);
}

// No request is made, so a URL comes back even for an object that does not exist.
QString StorageBucket::getPublicUrl(const QString& path) const {
    return m_client->endpointUrl("/storage/v1/object/public/" + objectPath(path).toLatin1())
        .toString(QUrl::FullyEncoded);
}

} // namespace velmora::backend
