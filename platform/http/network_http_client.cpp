#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace velmora::http {

namespace {
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

NetworkHttpClient::NetworkHttpClient(QObject* parent)
    : HttpClient(parent)
    , m_network(new QNetworkAccessManager(this)) {}

QCoro::Task<HttpResponse> NetworkHttpClient::get(HttpRequest request) {
    // Only web addresses: a file: or qrc: address from outside input must not read local files.
    if (!isWebAddress(request.url))
        throw HttpError(HttpError::Kind::unreachable,
                        "Only http and https addresses can be fetched.");

    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    QNetworkReply* reply = m_network->get(networkRequest);
    const QPointer<QNetworkReply> alive(reply); // gone when the client was destroyed meanwhile

    bool timedOut = false;
    bool tooLarge = false;
    QByteArray body;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    // The body is taken as it arrives, so an endless or lying answer is cut off at the cap.
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [&body, &tooLarge, reply, limit = request.maxBodyBytes] {
                         body += reply->readAll();
                         if (body.size() > limit) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    deadline.start(request.timeout);
    co_await qCoro(reply).waitForFinished();
    deadline.stop();
    if (!alive)
        throw HttpError(HttpError::Kind::unreachable, "The request was cancelled.");
    reply->deleteLater();

    if (!tooLarge && !timedOut)
        body += reply->readAll();
    if (tooLarge || body.size() > request.maxBodyBytes)
        throw HttpError(HttpError::Kind::bodyTooLarge, "The response is too large.");
    if (timedOut)
        throw HttpError(HttpError::Kind::timedOut, "The request timed out.");

    // HTTP error statuses are answers; a broken connection or transfer is not, even after the
    // status line arrived (the body would be incomplete).
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const bool transferFailed =
        error != QNetworkReply::NoError &&
        (error < QNetworkReply::ContentAccessDenied ||
         (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure));
    if (!status.isValid() || transferFailed)
        throw HttpError(HttpError::Kind::unreachable, reply->errorString().toStdString());
    co_return HttpResponse{status.toInt(), body, reply->url()};
}

QCoro::Task<HttpResponse> ScriptedHttpClient::get(HttpRequest request) {
    requests.append(request);
    const auto found = responses.constFind(request.url);
    if (found == responses.constEnd())
        throw HttpError(HttpError::Kind::unreachable, "Host unreachable");
    if (found->body.size() > request.maxBodyBytes)
        throw HttpError(HttpError::Kind::bodyTooLarge, "The response is too large.");
    co_return *found;
}

} // namespace velmora::http
