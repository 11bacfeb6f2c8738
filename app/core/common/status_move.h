#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app {

// A status move of one row (submit, approve, publish, cancel, reopen …): one backend procedure
// that takes the row's id, checks the row's status and the caller's right, and makes the whole
// change. Its refusals reach the user as the procedure wrote them.
struct StatusMove {
    QString procedure;   // e.g. "publish_exam_paper"
    QString idParameter; // e.g. "p_paper_id"
    // When set, a caller who is not an administrator is refused with it before any request.
    QString adminRefusal = {};
};

//   co_await moveStatus(m_client, {QStringLiteral("cancel_exam_session"),
//                                  QStringLiteral("p_session_id")}, sessionId);
QCoro::Task<void> moveStatus(backend::BackendClient& client, StatusMove move, QString rowId);

} // namespace velmora::app
