#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::school {

// Reads the signed-in staff member's school again each time the backend refuses one of the
// process-wide client's requests, and publishes it through AdminService: a school suspended while
// its staff work shows its suspended view at their next refused change. Refusals that come while
// a read runs are answered by one more read after it.
class SchoolStatusWatch : public QObject {
    Q_OBJECT
public:
    explicit SchoolStatusWatch(QObject* parent);

private:
    QCoro::Task<void> readAgain();

    QPointer<backend::BackendClient> m_client;
    bool m_reading = false;
    bool m_readAgain = false;
};

} // namespace velmora::app::school
