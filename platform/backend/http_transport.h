#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;

namespace velmora::backend {

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    void addHeader(const QByteArray& name, const QByteArray& value) {
        headers.append(qMakePair(name, value));
    }
};

struct HttpResponse {
    int status = 0;
    QByteArray reasonPhrase;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    bool ok() const { return status >= 200 && status < 300; }
    QByteArray header(const QByteArray& lowerCaseName) const {
        return headers.value(lowerCaseName);
    }
};

// Sends one HTTP request with the publishable key and a bearer token. Answers every HTTP status;
// throws NetworkError when the server cannot be reached and TimeoutError after the time-out.
class HttpTransport {
public:
    HttpTransport(QString publishableKey, std::chrono::milliseconds timeout);
    ~HttpTransport();

    // bearer: the access token, or empty for the publishable key itself.
    QCoro::Task<HttpResponse> send(HttpRequest request, QString bearer);

private:
    QString m_publishableKey;
    std::chrono::milliseconds m_timeout;
    QNetworkAccessManager* m_network;
};

} // namespace velmora::backend
