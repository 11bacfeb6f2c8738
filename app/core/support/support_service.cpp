/*
 * Reads and changes the support desk's tickets and message threads through one backend client.
 * Reads build a query on a table and hand back its rows as JSON, while changes go through named
 * server functions instead of direct table writes. Both ticket lists share one ordering helper. A
 * new ticket carries a diagnostics object, which a synchronous method here can build beforehand.
 * The service holds nothing but a reference to the client, so the client must outlive it and its
 * running tasks.
 */
#include "app/core/support/support_service.h"

#include "app/core/common/service_support.h"
#include "app/core/support/support_records.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"

namespace velmora::app::support {

namespace {

// A ticket has two foreign keys to school_users, so each join names the key it follows; without
// that, creator and assignee could not be told apart. The word before each colon is the key the
// joined name arrives under.
const QString ticketColumns = QStringLiteral(
    "id,ticket_number,school_id,created_by,assigned_to,category,subject,priority,status,"
    "current_route,created_at,last_activity_at,resolved_at,closed_at,schools(name),"
    "creator:school_users!support_tickets_created_by_fkey(full_name),"
    "assignee:school_users!support_tickets_assigned_to_fkey(full_name)");

// Beyond the columns above, the queue reads description, role_snapshot, school_name_snapshot and
// diagnostics. The two lists are separate texts, so a column both views need has to be added to
// both.
const QString queueColumns = QStringLiteral(
    "id,ticket_number,school_id,created_by,assigned_to,category,subject,description,priority,"
    "status,current_route,role_snapshot,school_name_snapshot,diagnostics,created_at,"
    "last_activity_at,resolved_at,closed_at,schools(name),"
    "creator:school_users!support_tickets_created_by_fkey(full_name),"
    "assignee:school_users!support_tickets_assigned_to_fkey(full_name)");

const QString messageColumns =
    QStringLiteral("id,ticket_id,sender_user_id,sender_role,message,internal_note,created_at,"
                   "sender:school_users!support_messages_sender_user_id_fkey(full_name)");

// The filter value that stands for no filter. The default arguments in the header spell it out
// again, so the two must stay equal.
const QString all = QStringLiteral("all");

// Latest activity first. Tickets of one moment would otherwise come in whatever order the
// database finds their rows, another at the next read, and a list read again would not keep its
// place: the newest number goes first among them.
backend::QueryBuilder& newestActivityFirst(backend::QueryBuilder& query) {
    // The builder is handed back by reference, so callers keep it in a named local that lives
    // until the query has run. The order of the two calls matters: the ticket number decides only
    // between equal activity times.
    return query.order(QStringLiteral("last_activity_at"), false)
        .order(QStringLiteral("ticket_number"), false);
}

} // namespace

SupportService::SupportService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> SupportService::myTickets() {
    const QString userId = currentUserId(m_client);
    // Without a user id there is nobody to match created_by with, so the ticket query is not sent
    // at all.
    if (userId.isEmpty())
        co_return QJsonArray();
    backend::QueryBuilder query = m_client.from(QStringLiteral("support_tickets"))
                                      .select(ticketColumns)
                                      .eq(QStringLiteral("created_by"), userId);
    // The limit applies to the sorted rows: of 60 tickets, the 50 with the latest activity come
    // back and the other 10 are left out.
    co_return co_await newestActivityFirst(query).limit(50).execute();
}

// The arguments are taken by value because the coroutine may still need them after it suspends,
// when a caller's own strings could be gone.
QCoro::Task<QJsonArray> SupportService::platformTickets(QString status, QString priority) {
    backend::QueryBuilder query =
        m_client.from(QStringLiteral("support_tickets")).select(queueColumns);
    // The two filters are independent and narrow together: "open" with "all" filters by status
    // alone. The results of these calls are not used, so the code relies on eq() changing the
    // builder in place.
    if (status != all)
        query.eq(QStringLiteral("status"), status);
    if (priority != all)
        query.eq(QStringLiteral("priority"), priority);
    co_return co_await newestActivityFirst(query).limit(250).execute();
}

QCoro::Task<QJsonObject> SupportService::createTicket(NewTicket ticket) {
    const QJsonValue answer =
        co_await m_client.rpc(QStringLiteral("create_support_ticket"),
                              {{QStringLiteral("p_category"), ticket.category},
                               {QStringLiteral("p_subject"), ticket.subject.trimmed()},
                               {QStringLiteral("p_description"), ticket.description.trimmed()},
                               {QStringLiteral("p_priority"), ticket.priority},
                               {QStringLiteral("p_current_route"), ticket.currentRoute},
                               {QStringLiteral("p_school_name"), ticket.schoolName},
                               {QStringLiteral("p_diagnostics"), ticket.diagnostics}});
    // The answer may be a list or a single object, and createdTicket() evens out the two. An empty
    // list holds no row and ends in the error below.
    const std::optional<QJsonObject> row = createdTicket(answer);
    if (row)
        co_return *row;
    throw FormatError(QStringLiteral("Support ticket could not be created."));
}

QCoro::Task<QJsonArray> SupportService::messages(QString ticketId) {
    co_return co_await m_client.from(QStringLiteral("support_messages"))
        .select(messageColumns)
        .eq(QStringLiteral("ticket_id"), ticketId)
        .order(QStringLiteral("created_at"), false)
        .execute();
}

QCoro::Task<void> SupportService::postMessage(QString ticketId, QString message,
                                              bool internalNote) {
    co_await m_client.rpc(QStringLiteral("post_support_message"),
                          {{QStringLiteral("p_ticket_id"), ticketId},
                           {QStringLiteral("p_message"), message.trimmed()},
                           {QStringLiteral("p_internal_note"), internalNote}});
}

// Each call sends status, priority and assignee together, so a caller changing one must pass the
// ticket's present values for the other two. Priority comes before status and both are plain
// texts, so a swapped pair would still compile.
QCoro::Task<void> SupportService::updateTicket(QString ticketId, std::optional<QString> assignedTo,
                                               QString priority, QString status) {
    // A missing assignee is sent as an explicit null, so the parameter is present in each call.
    co_await m_client.rpc(QStringLiteral("update_support_ticket"),
                          {{QStringLiteral("p_ticket_id"), ticketId},
                           {QStringLiteral("p_status"), status},
                           {QStringLiteral("p_priority"), priority},
                           {QStringLiteral("p_assigned_to"),
                            assignedTo ? QJsonValue(*assignedTo) : QJsonValue(QJsonValue::Null)}});
}

QCoro::Task<void> SupportService::reopen(QString ticketId) {
    co_await m_client.rpc(QStringLiteral("reopen_support_ticket"),
                          {{QStringLiteral("p_ticket_id"), ticketId}});
}

QCoro::Task<QJsonArray> SupportService::platformAdmins() {
    co_return co_await m_client.from(QStringLiteral("school_users"))
        .select(QStringLiteral("id,full_name,role"))
        .eq(QStringLiteral("role"), QStringLiteral("platform_admin"))
        .order(QStringLiteral("full_name"), false)
        .execute();
}

QJsonObject SupportService::diagnostics(const QString& route, const QString& role,
                                        const QString& schoolName) const {
    const std::optional<backend::Session> session = m_client.auth().currentSession();
    // Without a session the address is none rather than an empty text, which keeps the two cases
    // apart.
    const std::optional<QString> email =
        session ? std::optional<QString>(session->user.email) : std::nullopt;
    // The namespace must be spelled out: inside the class the bare name finds this method, not the
    // free function with five arguments.
    return support::diagnostics(route, role, schoolName, email, Clock::now());
}

} // namespace velmora::app::support
