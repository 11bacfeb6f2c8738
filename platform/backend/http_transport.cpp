/*
 * Sends one prepared request for the backend client and turns HTTP-layer failures into the
 * application's own error types. The constructor fixes the key, deadline and size cap, and send()
 * stamps them on each request before passing it on. An answer of whatever status returns to the
 * caller; failures to get a whole answer are thrown.
 */
#include "platform/backend/http_transport.h"

#include "platform/base/errors.h"
#include "platform/http/http_errors.h"

#include <QNetworkAccessManager>

namespace velmora::backend {

// The manager gets no parent, so this class owns it and the destructor has to delete it.
HttpTransport::HttpTransport(QString publishableKey, std::chrono::milliseconds timeout,
                             qint64 maxBodyBytes)
    : m_publishableKey(std::move(publishableKey))
    , m_timeout(timeout)
    , m_maxBodyBytes(maxBodyBytes)
    , m_network(new QNetworkAccessManager()) {}

HttpTransport::~HttpTransport() {
    delete m_network;
}

// Both parameters are taken by value because a coroutine must keep its own copies while it is
// suspended.
QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request, QString bearer) {
    request.timeout = m_timeout;
    request.maxBodyBytes = m_maxBodyBytes;
    request.followRedirects = false;
    request.headers.prepend(
        {"Authorization", "Bearer " + (bearer.isEmpty() ? m_publishableKey : bearer).toUtf8()});
    request.headers.prepend({"apikey", m_publishableKey.toUtf8()});
    // Taken before the request is moved away. Query and user info are dropped, so filter values do
    // not end up in error texts.
    const QString address =
        request.url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
    // The transport may go while waiting.
    const std::chrono::milliseconds timeout = m_timeout;
    const qint64 maxBodyBytes = m_maxBodyBytes;
    try {
        co_return co_await http::send(std::move(request), m_network);
    } catch (const http::HttpError& error) {
        switch (error.kind) {
        case http::HttpError::Kind::timedOut:
            // Milliseconds are divided as a double, so 1500 reads as 1.5 seconds.
            throw TimeoutError(QStringLiteral("No answer from %1 within %2 seconds")
                                   .arg(address)
                                   .arg(static_cast<double>(timeout.count()) / 1000.0));
        case http::HttpError::Kind::bodyTooLarge:
            throw NetworkError(QStringLiteral("The answer from %1 is larger than %2 bytes")
                                   .arg(address)
                                   .arg(maxBodyBytes));
        case http::HttpError::Kind::unreachable:
            break;
        }
        throw NetworkError(QString::fromUtf8(error.what()) + QStringLiteral(", uri=") + address);
    }
}

} // namespace velmora::backend
