#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;

namespace velmora::http {

// One request to a web address. The deadline covers the whole exchange, redirects included; the
// body cap stops a transfer as soon as the answer grows past it.
struct HttpRequest {
    QUrl url;
    std::chrono::milliseconds timeout{15000};
    qint64 maxBodyBytes = 4 * 1024 * 1024;
    QList<QPair<QByteArray, QByteArray>> headers{}; // e.g. {"Accept", "application/json"}
    QByteArray method = "GET";
    QByteArray body{};
    bool followRedirects = true; // never from https to http

    void addHeader(const QByteArray& name, const QByteArray& value) {
        headers.append(qMakePair(name, value));
    }
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QUrl finalUrl; // after redirects
    QByteArray reasonPhrase{};
    QHash<QByteArray, QByteArray> headers{}; // names in lower case

    bool ok() const { return status >= 200 && status < 300; }
    QByteArray header(const QByteArray& lowerCaseName) const {
        return headers.value(lowerCaseName);
    }
};

// Sends a request and waits for the whole answer: the one way the application talks HTTP. Any
// HTTP status is an answer; no answer (unreachable host, broken transfer, a deadline or body cap
// passed, an address that is not http or https) throws HttpError. The request runs on network,
// or on the calling thread's shared manager when none is given; a request whose manager is
// destroyed meanwhile fails as unreachable.
QCoro::Task<HttpResponse> send(HttpRequest request, QNetworkAccessManager* network = nullptr);

// How many requests send() has started, in every thread, whose caller has not had their answer
// (or failure) yet.
int requestsUnderWay();

} // namespace velmora::http
