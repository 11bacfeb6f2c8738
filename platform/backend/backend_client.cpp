/*
 * Owns the transport and the service clients, and sends requests with the current session's token.
 * initialize() creates the process-wide client and restores its session; instance() then hands it
 * out. sendWithSession() takes a token from AuthClient, sends the request, and renews the token
 * and repeats the request once if it was refused.
 */
#include "platform/backend/backend_client.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/functions_client.h"
#include "platform/backend/http_transport.h"
#include "platform/backend/reply_errors.h"
#include "platform/backend/storage_client.h"
#include "platform/base/errors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace velmora::backend {

// A QPointer turns null when the client is destroyed, so instance() throws afterwards instead of
// returning a dangling reference.
static QPointer<BackendClient>& processClient() {
    static QPointer<BackendClient> client;
    return client;
}

BackendClient::BackendClient(ClientOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_transport(std::make_unique<HttpTransport>(
          m_options.publishableKey, m_options.requestTimeout, m_options.maxResponseBytes))
    , m_auth(std::make_unique<AuthClient>(this))
    , m_functions(std::make_unique<FunctionsClient>(this))
    , m_storage(std::make_unique<StorageClient>(this)) {}

BackendClient::~BackendClient() = default;

QCoro::Task<BackendClient*> BackendClient::initialize(ClientOptions options) {
    // Deleted from the event loop, so calls of the old client still on the stack can return first.
    if (processClient())
        processClient()->deleteLater();
    auto* client = new BackendClient(std::move(options));
    // Set before the session is restored, so code that runs during start() can already reach the
    // client through instance().
    processClient() = client;
    co_await client->start();
    co_return client;
}

BackendClient& BackendClient::instance() {
    if (!processClient())
        throw PlainError(QStringLiteral("The backend client has not been initialised."));
    return *processClient();
}

bool BackendClient::isInitialized() {
    return !processClient().isNull();
}

QCoro::Task<void> BackendClient::start() {
    co_await m_auth->restoreSession();
}

QueryBuilder BackendClient::from(const QString& table) {
    return QueryBuilder(this, table);
}

QCoro::Task<QJsonValue> BackendClient::rpc(const QString& name, const QJsonObject& args) {
    HttpRequest request;
    request.method = "POST";
    // The name is encoded as one path segment: "a/b" becomes "a%2Fb" and adds no level to the
    // path.
    request.url = endpointUrl("/rest/v1/rpc/" + QUrl::toPercentEncoding(name));
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    request.body = QJsonDocument(args).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await sendWithSession(std::move(request));
    if (!response.ok())
        throwDatabaseError(response);
    co_return decodeBody(response.body);
}

FunctionsClient& BackendClient::functions() {
    return *m_functions;
}
StorageClient& BackendClient::storage() {
    return *m_storage;
}
AuthClient& BackendClient::auth() {
    return *m_auth;
}
HttpTransport& BackendClient::transport() {
    return *m_transport;
}

// Joins bytes that are already encoded, so callers must escape their parts. The base loses a
// trailing slash because each path brings its own.
QUrl BackendClient::endpointUrl(const QByteArray& encodedPath,
                                const QByteArray& encodedQuery) const {
    QByteArray address = m_options.baseUrl.toEncoded(QUrl::StripTrailingSlash) + encodedPath;
    if (!encodedQuery.isEmpty())
        address += '?' + encodedQuery;
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

namespace {

// The backend's answer to an access token that has expired or whose session has ended (a password
// changed on another device), on REST, procedures, functions and storage alike: it refused the
// request before running anything, so the request may be sent again with a renewed token. The
// answer to a HEAD (a count) carries no body to name the refusal: its 401 is one, since the
// signed-in caller is refused for want of a right with 403.
bool refusesToken(const HttpRequest& request, const HttpResponse& response) {
    // A 401 with another code in its body is not repeated; the caller receives it as it is.
    if (response.status != 401)
        return false;
    if (request.method == "HEAD" && response.body.isEmpty())
        return true;
    return decodeBody(response.body).toObject().value(QLatin1String("code")).toString() ==
           QLatin1String("PGRST301");
}

} // namespace

QCoro::Task<HttpResponse> BackendClient::sendWithSession(HttpRequest request) {
    // The client may be destroyed during any of the awaits, so self is tested before members are
    // used again.
    QPointer<BackendClient> self(this);
    const QString token = co_await m_auth->freshAccessToken();
    if (!self)
        throw NetworkError(QStringLiteral("The backend client was closed."));
    // The request is copied here, because a refusal needs it a second time; the repeat may move
    // it.
    HttpResponse response = co_await m_transport->send(request, token);
    // Without a token there is nothing to renew, so a signed-out caller's 401 stands. The second
    // answer is not tested again, which rules out an endless loop.
    if (self && !token.isEmpty() && refusesToken(request, response)) {
        const QString renewed = co_await m_auth->renewRefusedToken(token);
        if (!self)
            throw NetworkError(QStringLiteral("The backend client was closed."));
        response = co_await m_transport->send(std::move(request), renewed);
    }
    if (self && response.status == 403)
        emit self->refused();
    co_return response;
}

} // namespace velmora::backend
