#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;

namespace velmora::http {

struct HttpRequest {
    QUrl url;
    std::chrono::milliseconds timeout{15000}; // for the whole exchange, redirects included
    qint64 maxBodyBytes = 4 * 1024 * 1024;
    QList<QPair<QByteArray, QByteArray>> headers{}; // e.g. {"Accept", "application/json"}
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QUrl finalUrl; // after redirects
    bool ok() const { return status >= 200 && status < 300; }
};

// Plain GET requests to web addresses (update feed, logos, installer checks). Any status is an
// answer; no answer throws HttpError.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<HttpResponse> get(HttpRequest request) = 0;
};

// Over QNetworkAccessManager; follows redirects, but never from https to http.
class NetworkHttpClient : public HttpClient {
    Q_OBJECT
public:
    explicit NetworkHttpClient(QObject* parent = nullptr);
    QCoro::Task<HttpResponse> get(HttpRequest request) override;

private:
    QNetworkAccessManager* m_network;
};

// Answers from a table of addresses filled by the test; an unknown address fails as
// unreachable. Records every request.
class ScriptedHttpClient : public HttpClient {
    Q_OBJECT
public:
    using HttpClient::HttpClient;
    QCoro::Task<HttpResponse> get(HttpRequest request) override;

    QHash<QUrl, HttpResponse> responses;
    QList<HttpRequest> requests;
};

} // namespace velmora::http
