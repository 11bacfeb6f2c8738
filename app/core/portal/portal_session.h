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
    explicit PortalSession(QObject* parent, backend::BackendClient& client = sharedClient());

    bool exists() const;
    // The signed-in account's e-mail, trimmed and lower case; none without a session or e-mail.
    std::optional<QString> email() const;

signals:
    void started();

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::portal
