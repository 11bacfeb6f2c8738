#pragma once

#include "platform/backend/client_options.h"

#include <QByteArray>
#include <QList>
#include <QPair>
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

// The browser's part in the flows: a request outside the client, redirects not followed.
struct PlainReply {
    int status = 0;
    QByteArray location;
    QByteArray body;
};
PlainReply browserGet(const QUrl& url);
PlainReply browserPostForm(const QUrl& url, const QList<QPair<QString, QString>>& fields);
// Where an e-mailed or consent-page address sends the browser (its Location header), or an
// empty URL.
QUrl redirectTarget(const QUrl& address, const QByteArray& method = "GET",
                    const QByteArray& formBody = {});
// Where the page at address sends a browser that opens it with its scripts on (the fragment
// stays in the browser, as a browser keeps it), or an empty URL. The page is fetched from
// servedBy when it is given: the local backend standing in for a website this machine cannot
// reach, as tools/run makes it.
QUrl browserHandsOn(const QUrl& address, const QUrl& servedBy = {});

} // namespace velmora::test
