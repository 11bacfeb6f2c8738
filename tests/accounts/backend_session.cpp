/*
 * Points the process-wide backend client at a chosen address for a test, and supplies the
 * addresses and redirect targets such tests need. Asynchronous work is run to its end before each
 * function returns, so tests read as plain sequences of calls.
 */
#include "tests/accounts/backend_session.h"

#include "platform/backend/backend_client.h"
#include "platform/storage/secure_store.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <memory>
#include <vector>

namespace velmora::test {

backend::BackendClient& useBackendAt(const QUrl& baseUrl, const QString& publishableKey,
                                     storage::SecureStore* store, backend::UrlLauncher launcher) {
    // Stores outlive the clients that were handed them.
    static std::vector<std::unique_ptr<storage::SecureStore>> stores;
    if (!store) {
        // The list is static, so a store made here lasts until the process ends, even after a
        // later call has set up the client anew.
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
    QTcpServer probe;
    // Without a port given, the system picks a free one. Closing the probe leaves that port with
    // no listener, so a connection to it is refused.
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

QUrl redirectTarget(const QUrl& address, const QByteArray& method, const QByteArray& formBody) {
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    // Qt would otherwise follow the redirect, and the reply would be that of the page it leads to,
    // without the Location header wanted here.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!formBody.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = network.sendCustomRequest(request, method, formBody);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The reply's signal comes from the event loop, so connecting after the request was sent
    // misses nothing.
    loop.exec();
    const QUrl target = QUrl(QString::fromUtf8(reply->rawHeader("Location")));
    reply->deleteLater();
    return target;
}

} // namespace velmora::test
