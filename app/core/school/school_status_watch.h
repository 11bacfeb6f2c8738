#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::school {

// Reads the signed-in staff member's school again each time the process-wide client reports a
// refusal (a 403 on any road, or a change by id the row rules turned into one of no rows), and
// publishes it through AdminService: a school suspended while its staff work shows its suspended
// view at their next refused change. Refusals that come while a read runs are answered by one
// more read after it.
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
