/*
 * Provides the two clients: one forwards to send() on its own manager, the other answers from a
 * table.
 */
#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"

#include <QNetworkAccessManager>

namespace velmora::http {

NetworkHttpClient::NetworkHttpClient(QObject* parent)
    : HttpClient(parent)
    , m_network(new QNetworkAccessManager(this)) {}

QCoro::Task<HttpResponse> NetworkHttpClient::get(HttpRequest request) {
    // Overrides whatever method the caller set.
    request.method = "GET";
    co_return co_await send(std::move(request), m_network);
}

QCoro::Task<HttpResponse> ScriptedHttpClient::get(HttpRequest request) {
    // Recorded before the checks, so failed requests are listed too.
    requests.append(request);
    const auto found = responses.constFind(request.url);
    if (found == responses.constEnd())
        throw HttpError(HttpError::Kind::unreachable, "Host unreachable");
    // As in send(), a body exactly at the cap passes.
    if (found->body.size() > request.maxBodyBytes)
        throw HttpError(HttpError::Kind::bodyTooLarge, "The response is too large.");
    co_return *found;
}

} // namespace velmora::http
