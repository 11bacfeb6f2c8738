/*
 * Turns each portal question into one remote procedure call: the arguments go into a JSON object
 * under the procedure's parameter names, the reply is awaited, and the small helpers check its
 * shape before it is handed on. Nothing is cached, so every call asks the server again. The access
 * calls look for a session first and answer none without one, while the learner, term and report
 * calls go out without that check. Failures of the call itself are not caught here.
 */
#include "app/core/portal/portal_service.h"

#include "app/core/common/name_order.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QJsonArray>

namespace velmora::app::portal {

namespace {

const QString kUnexpected = QStringLiteral("The portal returned an unexpected response.");

// An absent code is sent as an explicit null, so the parameter is still present in the arguments.
QJsonValue codeValue(const std::optional<QString>& schoolCode) {
    return schoolCode ? QJsonValue(*schoolCode) : QJsonValue(QJsonValue::Null);
}

QJsonObject objectOf(const QJsonValue& value) {
    if (!value.isObject())
        throw FormatError(kUnexpected);
    return value.toObject();
}

// A null or missing reply means no rows, but one element that is not an object fails the whole
// list, so callers never get a partly read one.
QList<QJsonObject> objectsOf(const QJsonValue& value) {
    QList<QJsonObject> rows;
    if (value.isNull() || value.isUndefined())
        return rows;
    if (!value.isArray())
        throw FormatError(kUnexpected);
    for (const QJsonValue& row : value.toArray())
        rows.append(objectOf(row));
    return rows;
}

bool absent(const QJsonValue& value) {
    return value.isNull() || value.isUndefined();
}

} // namespace

// Only a reference is kept, so the client must outlive this service and any call still waiting on
// it.
PortalService::PortalService(backend::BackendClient& client)
    : m_client(client) {}

bool PortalService::signedIn() const {
    return m_client.auth().currentSession().has_value();
}

// The code is taken by value because the coroutine may be suspended while the caller's own string
// goes away. The same holds for the text parameters of the calls below.
QCoro::Task<std::optional<QJsonObject>>
PortalService::claimAccess(std::optional<QString> schoolCode) {
    if (!signedIn())
        co_return std::nullopt;
    const QJsonObject args{{QStringLiteral("p_school_code"), codeValue(schoolCode)}};
    const QJsonValue reply = co_await m_client.rpc(QStringLiteral("claim_portal_access"), args);
    if (absent(reply))
        co_return std::nullopt;
    if (reply.isArray()) {
        const QJsonArray rows = reply.toArray();
        // An empty array is the ordinary "nothing to claim" and must be caught before first(),
        // which needs an element.
        if (rows.isEmpty())
            co_return std::nullopt;
        co_return objectOf(rows.first());
    }
    co_return objectOf(reply);
}

// Calls the same procedure as claimAccess but is lenient about the reply: where that one throws
// FormatError, say for a plain string or an array of numbers, this one answers none. An exception
// from the call itself still reaches the caller.
QCoro::Task<std::optional<QJsonObject>>
PortalService::claimedAccess(std::optional<QString> schoolCode) {
    if (!signedIn())
        co_return std::nullopt;
    const QJsonObject args{{QStringLiteral("p_school_code"), codeValue(schoolCode)}};
    const QJsonValue reply = co_await m_client.rpc(QStringLiteral("claim_portal_access"), args);
    const QJsonValue row = reply.isArray() ? reply.toArray().at(0) : reply; // Undefined when empty
    if (!row.isObject())
        co_return std::nullopt;
    co_return row.toObject();
}

QCoro::Task<std::optional<QJsonObject>> PortalService::myAccess(std::optional<QString> schoolCode) {
    if (!signedIn())
        co_return std::nullopt;
    const QJsonObject args{{QStringLiteral("p_school_code"), codeValue(schoolCode)}};
    const QJsonValue reply = co_await m_client.rpc(QStringLiteral("velmora_portal_account"), args);
    if (absent(reply))
        co_return std::nullopt;
    // Unlike the claims, this takes no array: a reply wrapped in one fails with FormatError, even
    // if it holds a single row.
    co_return objectOf(reply);
}

QCoro::Task<QList<QJsonObject>> PortalService::linkedStudents(std::optional<QString> schoolCode) {
    const QJsonObject args{{QStringLiteral("p_school_code"), codeValue(schoolCode)}};
    QList<QJsonObject> learners =
        objectsOf(co_await m_client.rpc(QStringLiteral("velmora_portal_learners"), args));
    // The order matters beyond display, because readPortal falls back to the first learner of this
    // list.
    sortByName(learners, [](const QJsonObject& row) {
        return row.value(QStringLiteral("full_name")).toString();
    });
    co_return learners;
}

// Rows stay in the order received, which preferredTerm relies on when it picks the first matching
// term.
QCoro::Task<QList<QJsonObject>> PortalService::termsForStudent(QString studentId) {
    const QJsonObject args{{QStringLiteral("p_student_id"), studentId}};
    co_return objectsOf(co_await m_client.rpc(QStringLiteral("velmora_portal_terms"), args));
}

// A single object is required, so a null reply is an error here, whereas the list calls read it as
// empty.
QCoro::Task<QJsonObject> PortalService::overview(std::optional<QString> schoolCode,
                                                 QString studentId, QString termId) {
    const QJsonObject args{{QStringLiteral("p_student_id"), studentId},
                           {QStringLiteral("p_term_id"), termId},
                           {QStringLiteral("p_school_code"), codeValue(schoolCode)}};
    co_return objectOf(co_await m_client.rpc(QStringLiteral("velmora_portal_overview"), args));
}

QCoro::Task<QList<QJsonObject>> PortalService::announcements(std::optional<QString> schoolCode,
                                                             QString studentId) {
    const QJsonObject args{{QStringLiteral("p_student_id"), studentId},
                           {QStringLiteral("p_school_code"), codeValue(schoolCode)}};
    co_return objectsOf(
        co_await m_client.rpc(QStringLiteral("velmora_portal_announcements"), args));
}

// Takes the same three arguments as overview. portalReportCard adds the signed photo link to this
// object before the PDF is built.
QCoro::Task<QJsonObject> PortalService::publishedReport(std::optional<QString> schoolCode,
                                                        QString studentId, QString termId) {
    const QJsonObject args{{QStringLiteral("p_student_id"), studentId},
                           {QStringLiteral("p_term_id"), termId},
                           {QStringLiteral("p_school_code"), codeValue(schoolCode)}};
    co_return objectOf(co_await m_client.rpc(QStringLiteral("velmora_portal_report"), args));
}

} // namespace velmora::app::portal
