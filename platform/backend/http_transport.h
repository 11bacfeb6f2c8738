#pragma once

#include "platform/http/http_request.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>

class QNetworkAccessManager;

namespace velmora::backend {

using http::HttpRequest;
using http::HttpResponse;

// Sends one request of the backend protocol with the publishable key and a bearer token, through
// the HTTP layer with the client's deadline and body cap; redirects are not followed. Answers
// every HTTP status; throws NetworkError when the server cannot be reached or the answer breaks
// off or passes the cap, and TimeoutError after the deadline.
class HttpTransport {
public:
    HttpTransport(QString publishableKey, std::chrono::milliseconds timeout, qint64 maxBodyBytes);
    ~HttpTransport();

    // bearer: the access token, or empty for the publishable key itself.
    QCoro::Task<HttpResponse> send(HttpRequest request, QString bearer);

private:
    QString m_publishableKey;
    std::chrono::milliseconds m_timeout;
    qint64 m_maxBodyBytes;
    // Its own manager: destroying the client ends the requests still in flight.
    QNetworkAccessManager* m_network;
};

} // namespace velmora::backend
