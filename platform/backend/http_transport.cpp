#include "platform/backend/http_transport.h"

#include "platform/backend/errors.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace velmora::backend {

namespace {
struct ReplyGuard {
    QPointer<QNetworkReply> pointer;
    ~ReplyGuard() {
        if (pointer)
            pointer->deleteLater();
    }
};
} // namespace

HttpTransport::HttpTransport(QString publishableKey, std::chrono::milliseconds timeout)
    : m_publishableKey(std::move(publishableKey))
    , m_timeout(timeout)
    , m_network(new QNetworkAccessManager()) {}

HttpTransport::~HttpTransport() {
    delete m_network;
}

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request, QString bearer) {
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setRawHeader("apikey", m_publishableKey.toUtf8());
    networkRequest.setRawHeader(
        "Authorization", "Bearer " + (bearer.isEmpty() ? m_publishableKey : bearer).toUtf8());
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply* sent =
        request.method == "HEAD"
            ? m_network->head(networkRequest)
            : m_network->sendCustomRequest(networkRequest, request.method, request.body);
    // The manager deletes its replies when the client goes away mid-request.
    const ReplyGuard reply{sent};
    const QString address =
        request.url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();

    const std::chrono::milliseconds timeout = m_timeout; // the transport may go while waiting
    const bool finished = co_await qCoro(sent).waitForFinished(timeout);
    if (!reply.pointer)
        throw NetworkError(QStringLiteral("The request was cancelled, uri=%1").arg(address));
    if (!finished) {
        reply.pointer->abort();
        throw TimeoutError(QStringLiteral("No answer from %1 within %2 seconds")
                               .arg(address)
                               .arg(static_cast<double>(timeout.count()) / 1000.0));
    }
    const QVariant status = reply.pointer->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply.pointer->error() == QNetworkReply::TimeoutError)
            throw TimeoutError(reply.pointer->errorString() + QStringLiteral(", uri=") + address);
        throw NetworkError(reply.pointer->errorString() + QStringLiteral(", uri=") + address);
    }

    HttpResponse response;
    response.status = status.toInt();
    response.reasonPhrase =
        reply.pointer->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto& [name, value] : reply.pointer->rawHeaderPairs())
        response.headers.insert(name.toLower(), value);
    response.body = reply.pointer->readAll();
    co_return response;
}

} // namespace velmora::backend
