#pragma once

#include "platform/backend/client_options.h"

#include <QString>
#include <QUrl>

namespace velmora::storage {
class SecureStore;
}
namespace velmora::backend {
class BackendClient;
}

namespace velmora::test {

// Makes the process-wide backend client talk to baseUrl, signed out, with its own in-memory
// secure store unless one is given (not owned). Every page and service of the test uses it.
backend::BackendClient& useBackendAt(const QUrl& baseUrl,
                                     const QString& publishableKey = QStringLiteral("test-key"),
                                     storage::SecureStore* store = nullptr,
                                     backend::UrlLauncher launcher = {});
// The same against the running test backend.
backend::BackendClient& useTestBackend(storage::SecureStore* store = nullptr,
                                       backend::UrlLauncher launcher = {});
// A local address where nothing listens: a backend that is down.
QUrl unreachableBackend();

// Opens an e-mailed or consent-page address without following its redirect and answers where it
// sends the browser (the Location header), or an empty URL.
QUrl redirectTarget(const QUrl& address, const QByteArray& method = "GET",
                    const QByteArray& formBody = {});

} // namespace velmora::test
