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

// Options for a client of the test backend that keeps its session in store.
backend::ClientOptions testClientOptions(storage::SecureStore* store);
QString uniqueEmail(const QString& prefix);
// The newest e-mail link of a kind sent to an address, read from the backend's outbox.
QString outboxLink(const QString& email, const QString& kind);

struct PlainReply {
    int status = 0;
    QByteArray location;
    QByteArray body;
};
// A request outside the client, redirects not followed (a browser's part in the flows).
PlainReply browserGet(const QUrl& url);
PlainReply browserPostForm(const QUrl& url, const QList<QPair<QString, QString>>& fields);

// Signs up, confirms the e-mail through its link and registers a school; the client ends signed
// in as that school's administrator. Returns the school id.
QString signUpSchoolAdmin(backend::BackendClient& client, const QString& email,
                          const QString& password);

} // namespace velmora::test
