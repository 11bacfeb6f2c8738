#include "platform/http/http_request.h"

#include "platform/http/http_errors.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <atomic>

namespace velmora::http {

namespace {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::atomic<int> underWay{0};

// Counts a request from its start until send() hands its answer or failure to the caller.
struct UnderWay {
    UnderWay() { ++underWay; }
    ~UnderWay() { --underWay; }
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;
};

// One manager per thread, created on first use and kept for the life of the process.
QNetworkAccessManager& sharedNetwork() {
    thread_local QNetworkAccessManager* network = new QNetworkAccessManager();
    return *network;
}

QNetworkReply* start(QNetworkAccessManager& network, const HttpRequest& request) {
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                        : QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (request.method == "GET")
        return network.get(networkRequest);
    if (request.method == "HEAD")
        return network.head(networkRequest);
    return network.sendCustomRequest(networkRequest, request.method, request.body);
}

// Errors that mean the answer is missing or incomplete; the others stand for HTTP statuses
// (404 is ContentNotFoundError, 400 ProtocolInvalidOperationError), which are answers.
bool transferFailed(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && (error < QNetworkReply::ContentAccessDenied ||
                                               error == QNetworkReply::ProtocolUnknownError ||
                                               error == QNetworkReply::ProtocolFailure);
}

} // namespace

int requestsUnderWay() {
    return underWay.load();
}

QCoro::Task<HttpResponse> send(HttpRequest request, QNetworkAccessManager* network) {
    // Only web addresses: a file: or qrc: address from outside input must not read local files.
    if (!isWebAddress(request.url))
        throw HttpError(HttpError::Kind::unreachable,
                        "Only http and https addresses can be fetched.");

    const UnderWay counted;
    QNetworkReply* reply = start(network ? *network : sharedNetwork(), request);
    const QPointer<QNetworkReply> alive(reply); // gone when its manager was destroyed meanwhile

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
    if (timedOut || reply->error() == QNetworkReply::TimeoutError)
        throw HttpError(HttpError::Kind::timedOut, "The request timed out.");

    // A broken connection or transfer is no answer, even after the status line arrived (the body
    // would be incomplete).
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || transferFailed(reply->error()))
        throw HttpError(HttpError::Kind::unreachable, reply->errorString().toStdString());

    HttpResponse response{status.toInt(), body, reply->url()};
    response.reasonPhrase =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.insert(name.toLower(), value);
    co_return response;
}

} // namespace velmora::http
