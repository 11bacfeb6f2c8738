/*
 * Connects the backend client to a chosen server and plays the browser's side of a flow with plain
 * HTTP requests. The setup calls all end in useBackendAt, which blocks until the client is
 * initialized. The browser calls share one request helper that reports a redirect instead of
 * following it, and a page whose scripts must run is fetched first and then handed to node.
 */
#include "tests/support/backend_session.h"

#include "platform/backend/backend_client.h"
#include "platform/http/http_errors.h"
#include "platform/http/http_request.h"
#include "platform/storage/secure_store.h"
#include "tests/support/local_http_server.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/test_paths.h"

#include <QProcess>
#include <memory>
#include <vector>

namespace velmora::test {

backend::BackendClient& useBackendAt(const QUrl& baseUrl, const QString& publishableKey,
                                     storage::SecureStore* store, backend::UrlLauncher launcher) {
    // Stores outlive the clients that were handed them.
    static std::vector<std::unique_ptr<storage::SecureStore>> stores;
    // Each call without a store gets a fresh, empty one. The raw pointer stays valid as the static
    // vector grows, because only the unique_ptrs move, not the stores.
    if (!store) {
        stores.push_back(std::make_unique<storage::MemorySecureStore>());
        store = stores.back().get();
    }
    backend::ClientOptions options;
    options.baseUrl = baseUrl;
    options.publishableKey = publishableKey;
    options.secureStore = store;
    options.urlLauncher = std::move(launcher);
    options.requestTimeout = std::chrono::seconds(10);
    return *runTask(backend::BackendClient::initialize(options));
}

backend::BackendClient& useTestBackend(storage::SecureStore* store, backend::UrlLauncher launcher) {
    const TestBackend& running = TestBackend::get();
    return useBackendAt(QUrl(running.url), running.publishableKey, store, std::move(launcher));
}

QUrl unreachableBackend() {
    return LocalHttpServer::unreachableUrl();
}

static PlainReply browserSend(const QUrl& url, const QByteArray& method, const QByteArray& body) {
    http::HttpRequest request{url, std::chrono::seconds(20)};
    request.method = method;
    request.body = body;
    request.followRedirects = false;
    if (!body.isEmpty())
        request.addHeader("Content-Type", "application/x-www-form-urlencoded");
    try {
        const http::HttpResponse response = runTask(http::send(request));
        return {response.status, response.header("location"), response.body};
    } catch (const http::HttpError&) {
        // A failed request becomes a default reply with status 0, so callers test the status and
        // need no try block.
        return {};
    }
}

PlainReply browserGet(const QUrl& url) {
    return browserSend(url, "GET", {});
}

PlainReply browserPostForm(const QUrl& url, const QList<QPair<QString, QString>>& fields) {
    QByteArray form;
    // Names and values are encoded separately, so an "&" or "=" inside a value cannot split a
    // field: a=1&2 is sent as a=1%262.
    for (const auto& [name, value] : fields)
        form += (form.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' +
                QUrl::toPercentEncoding(value);
    return browserSend(url, "POST", form);
}

QUrl redirectTarget(const QUrl& address, const QByteArray& method, const QByteArray& formBody) {
    return QUrl(QString::fromUtf8(browserSend(address, method, formBody).location));
}

QUrl browserHandsOn(const QUrl& address, const QUrl& servedBy) {
    // Only the path of address is carried over to servedBy. The script still receives the whole
    // address, fragment included.
    const QUrl page = servedBy.isEmpty() ? address : servedBy.resolved(QUrl(address.path()));
    const PlainReply served = browserGet(page.adjusted(QUrl::RemoveFragment));
    if (served.status != 200)
        return {};
    QProcess node;
    node.start(QStringLiteral("node"), {sourcePath(QStringLiteral("tests/support/page_script.js")),
                                        QString::fromUtf8(address.toEncoded())});
    node.write(served.body);
    node.closeWriteChannel();
    // A node that cannot start, runs past 30 seconds or exits with an error gives the empty URL.
    if (!node.waitForFinished(30000) || node.exitCode() != 0)
        return {};
    return QUrl(QString::fromUtf8(node.readAllStandardOutput()), QUrl::StrictMode);
}

} // namespace velmora::test
