#pragma once

#include "platform/backend/client_options.h"
#include "platform/backend/query_builder.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <memory>

namespace velmora::http {
struct HttpRequest;
struct HttpResponse;
} // namespace velmora::http

namespace velmora::backend {

using http::HttpRequest;
using http::HttpResponse;

class AuthClient;
class FunctionsClient;
class HttpTransport;
class StorageClient;

// The one client of the hosted-backend protocol: REST (PostgREST), RPC, edge functions,
// storage and auth (GoTrue), all against one base URL. Calls run on the UI thread.
class BackendClient : public QObject {
    Q_OBJECT
public:
    explicit BackendClient(ClientOptions options, QObject* parent = nullptr);
    ~BackendClient() override;

    // Creates the process-wide client and restores its session. Calling it again replaces it.
    static QCoro::Task<BackendClient*> initialize(ClientOptions options);
    // The process-wide client; throws PlainError before initialize().
    static BackendClient& instance();
    static bool isInitialized();

    // Restores the persisted session; initialize() calls it for the process-wide client.
    QCoro::Task<void> start();

    QueryBuilder from(const QString& table);
    // POST /rest/v1/rpc/<name>: the procedure's JSON reply (null for void procedures).
    QCoro::Task<QJsonValue> rpc(const QString& name, const QJsonObject& args = {});
    FunctionsClient& functions();
    StorageClient& storage();
    AuthClient& auth();

    const ClientOptions& options() const { return m_options; }

    // Used by the client's own parts: the address of an encoded path below the base URL, and a
    // request sent with the session's access token (refreshed first when it is about to expire).
    // A request the backend refuses for its token (expired, or its session ended elsewhere) is
    // sent once more after one renewal shared by every request that met it; where the auth
    // refuses that renewal the session has ended and the request throws the session-missing
    // error.
    QUrl endpointUrl(const QByteArray& encodedPath, const QByteArray& encodedQuery = {}) const;
    QCoro::Task<HttpResponse> sendWithSession(HttpRequest request);
    HttpTransport& transport();

signals:
    // The backend refused a request of the signed-in user for want of permission (HTTP 403),
    // whichever part of the protocol sent it, or a caller found a change the row rules turned into
    // one of no rows: what the user may do may have changed.
    void refused();

private:
    ClientOptions m_options;
    std::unique_ptr<HttpTransport> m_transport;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<FunctionsClient> m_functions;
    std::unique_ptr<StorageClient> m_storage;
};

} // namespace velmora::backend
