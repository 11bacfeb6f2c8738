#pragma once

#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::support {

// What a school user fills in to raise a ticket.
struct NewTicket {
    QString category;
    QString currentRoute;
    QString description;
    QJsonObject diagnostics;
    QString priority;
    QString schoolName;
    QString subject;
};

// The support desk's tickets and threads. Which tickets, messages and changes a caller may have
// is the server's to decide: the client picks the operator's view from the role alone.
class SupportService {
public:
    explicit SupportService(backend::BackendClient& client = sharedClient());

    // The caller's own tickets, most recently active first, at most 50; none when signed out.
    QCoro::Task<QJsonArray> myTickets();
    // Every school's tickets, at most 250; "all" leaves a column unfiltered.
    QCoro::Task<QJsonArray> platformTickets(QString status = QStringLiteral("all"),
                                            QString priority = QStringLiteral("all"));
    // The new ticket's row; fails with "Support ticket could not be created." without one.
    QCoro::Task<QJsonObject> createTicket(NewTicket ticket);
    // The ticket's thread, newest first.
    QCoro::Task<QJsonArray> messages(QString ticketId);
    QCoro::Task<void> postMessage(QString ticketId, QString message, bool internalNote);
    // No assignee leaves the ticket unassigned.
    QCoro::Task<void> updateTicket(QString ticketId, std::optional<QString> assignedTo,
                                   QString priority, QString status);
    QCoro::Task<void> reopen(QString ticketId);
    // The operators who can hold tickets, by full name from Z to A.
    QCoro::Task<QJsonArray> platformAdmins();

    // The diagnostics of a ticket raised now, with the signed-in account's e-mail address.
    QJsonObject diagnostics(const QString& route, const QString& role,
                            const QString& schoolName) const;

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::support
