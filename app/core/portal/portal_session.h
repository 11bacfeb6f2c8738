#pragma once

#include "app/core/common/shared_client.h"

#include <QObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::portal {

// The session the portal sign-in page watches: whether one exists, its e-mail, and each time a
// session starts or is renewed (a sign-in, the restored session, a token refresh), for as long as
// this object lives.
class PortalSession : public QObject {
    Q_OBJECT
public:
    // Watches the process-wide client; a build without a backend has no session to watch.
    explicit PortalSession(QObject* parent);
    PortalSession(QObject* parent, backend::BackendClient& client);

    bool exists() const;
    // The signed-in account's e-mail, trimmed and lower case; none without a session or e-mail.
    std::optional<QString> email() const;

signals:
    void started();

private:
    void watch(backend::BackendClient& client);

    backend::BackendClient* m_client = nullptr;
};

} // namespace velmora::app::portal
