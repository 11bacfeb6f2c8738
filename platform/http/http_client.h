#pragma once

#include "platform/http/http_request.h"

#include <QHash>
#include <QList>
#include <QObject>

class QNetworkAccessManager;

namespace velmora::http {

// GET requests to web addresses behind an interface that tests can replace (update feed,
// installer checks). Any status is an answer; no answer throws HttpError.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<HttpResponse> get(HttpRequest request) = 0;
};

// Over send() with a manager of its own; follows redirects, but never from https to http.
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
