#include "app/core/school/school_status_watch.h"

#include "app/core/common/shared_client.h"
#include "app/core/school/admin_service.h"
#include "platform/backend/backend_client.h"

#include <QDebug>

namespace velmora::app::school {

SchoolStatusWatch::SchoolStatusWatch(QObject* parent)
    : QObject(parent)
    , m_client(hasSharedClient() ? &sharedClient() : nullptr) {
    if (m_client)
        connect(m_client, &backend::BackendClient::refused, this, [this] { readAgain(); });
}

QCoro::Task<void> SchoolStatusWatch::readAgain() {
    if (m_reading) {
        m_readAgain = true;
        co_return;
    }
    QPointer<SchoolStatusWatch> self(this);
    m_reading = true;
    // One more read at most: the read's own refusal must not start reads without end.
    int rounds = 0;
    do {
        m_readAgain = false;
        if (!m_client)
            break;
        try {
            co_await AdminService(*m_client).school();
        } catch (const std::exception& error) {
            // An operator has no school of its own; anyone else's next refusal tries again.
            qDebug().noquote() << QStringLiteral("School status could not be read again: ") +
                                      QString::fromUtf8(error.what());
        }
        if (!self)
            co_return;
    } while (m_readAgain && ++rounds < 2);
    m_reading = false;
}

} // namespace velmora::app::school
