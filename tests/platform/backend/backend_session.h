#pragma once

#include "platform/backend/client_options.h"
#include "tests/support/backend_session.h"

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

// Signs the client in as a new confirmed account that is a member of a new sample school.
// Returns the school id.
QString signInSampleMember(backend::BackendClient& client, const QString& password);

} // namespace velmora::test
