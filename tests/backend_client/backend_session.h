#pragma once

#include "platform/backend/client_options.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::test {

// Options for a client of the test backend that keeps its session in store.
backend::ClientOptions testClientOptions(storage::SecureStore* store);

struct PlainReply {
    int status = 0;
    QByteArray location;
    QByteArray body;
};
// A request outside the client, redirects not followed: the browser's part in the flows.
PlainReply browserGet(const QUrl& url);
PlainReply browserPostForm(const QUrl& url, const QList<QPair<QString, QString>>& fields);

// Signs the client in as a new confirmed account that is a member of a new sample school.
// Returns the school id.
QString signInSampleMember(backend::BackendClient& client, const QString& password);

} // namespace velmora::test
