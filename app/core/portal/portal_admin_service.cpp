// The administrator's operations of the portal service: the school's accounts, their links,
// rights and SMS contact, and the two invitations.
#include "app/core/common/my_school.h"
#include "app/core/common/name_order.h"
#include "app/core/common/request_key.h"
#include "app/core/config/app_config.h"
#include "app/core/portal/portal_rules.h"
#include "app/core/portal/portal_service.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"
#include "platform/base/errors.h"

#include <QJsonArray>

namespace velmora::app::portal {

namespace {

const QString kTable = QStringLiteral("portal_access");

// An element that is no object becomes an empty object, so the list keeps the length and order of
// the rows.
QList<QJsonObject> objects(const QJsonArray& rows) {
    QList<QJsonObject> list;
    for (const QJsonValue& row : rows)
        list.append(row.toObject());
    return list;
}

// A blank phone is stored as null and not as empty text. The argument must already be trimmed,
// since a string of spaces would be stored as a number.
QJsonValue phoneValue(const QString& trimmed) {
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

} // namespace

QCoro::Task<QList<QJsonObject>> PortalService::adminAccounts() {
    const MySchool school = co_await MySchool::resolve(m_client);
    // The inner join on students applies to the link rows: a link without a readable student is
    // dropped. The links themselves are not joined that way, so an account without learners is
    // still listed, with an empty list.
    const QJsonArray rows =
        co_await school
            .select(kTable,
                    QStringLiteral(
                        "id,email,phone,sms_opt_in,full_name,role,status,can_view_profile,"
                        "can_view_results,can_view_report_cards,can_view_attendance,"
                        "last_login_at,created_at,portal_access_students(student_id,relationship,"
                        "is_primary,students!inner(full_name,student_code))"))
            .order(QStringLiteral("created_at"), false)
            .execute();
    co_return objects(rows);
}

QCoro::Task<QList<QJsonObject>> PortalService::adminStudents() {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QJsonArray rows = co_await school
                                .select(QStringLiteral("students"),
                                        QStringLiteral("id,student_code,full_name,gender,status"))
                                .order(QStringLiteral("full_name"), false)
                                .execute();
    QList<QJsonObject> learners = objects(rows);
    // Sorted again here by the common name rule, so the server's order does not decide the final
    // one. A row whose full_name is missing or not text is sorted under an empty name.
    sortByName(learners, [](const QJsonObject& row) {
        return row.value(QStringLiteral("full_name")).toString();
    });
    co_return learners;
}

// The draft is taken by reference and read again after the school has been resolved, so the caller
// must keep it alive until the task has finished.
QCoro::Task<void> PortalService::createAccount(const PortalAccountDraft& draft) {
    // Name and email are checked before any request, so a refused draft costs no call to the
    // server.
    if (refusedHolderField(draft.fullName, draft.email) != RefusedHolderField::None)
        throw FormatError(holderRefusal);
    const QString name = draft.fullName.trimmed();
    // Lower-casing stores two spellings of an address that differ only in case as the same text.
    const QString email = draft.email.trimmed().toLower();
    const MySchool school = co_await MySchool::resolve(m_client);
    const QString phone = draft.phone.trimmed();
    // The insert below goes through the plain client and not through the school, so the row has to
    // pass through stamped first. Opt-in is stored as true only together with a number: a blank
    // phone with the box ticked gives null and false. A draft that is not active starts as
    // "pending".
    const QJsonObject row = school.stamped({
        {QStringLiteral("email"), email},
        {QStringLiteral("phone"), phoneValue(phone)},
        {QStringLiteral("sms_opt_in"), !phone.isEmpty() && draft.smsOptIn},
        {QStringLiteral("full_name"), name},
        {QStringLiteral("role"), draft.role},
        {QStringLiteral("status"),
         draft.active ? QStringLiteral("active") : QStringLiteral("pending")},
        {QStringLiteral("can_view_profile"), draft.rights.profile},
        {QStringLiteral("can_view_results"), draft.rights.results},
        {QStringLiteral("can_view_report_cards"), draft.rights.reportCards},
        {QStringLiteral("can_view_attendance"), draft.rights.attendance},
    });
    co_await m_client.from(kTable).insert(row).execute();
}

QCoro::Task<void> PortalService::saveAccountAccess(QString accessId, QString status,
                                                   QStringList learnerIds, PortalRights rights) {
    // Status, the four rights and the learner list travel in one procedure call, so the server
    // receives them together. The list is sent as given, and an empty one goes out as an empty
    // array and not as null.
    const QJsonObject args{{QStringLiteral("p_access_id"), accessId},
                           {QStringLiteral("p_status"), status},
                           {QStringLiteral("p_profile"), rights.profile},
                           {QStringLiteral("p_results"), rights.results},
                           {QStringLiteral("p_reports"), rights.reportCards},
                           {QStringLiteral("p_attendance"), rights.attendance},
                           {QStringLiteral("p_students"), QJsonArray::fromStringList(learnerIds)}};
    co_await m_client.rpc(QStringLiteral("velmora_save_portal_access"), args);
}

QCoro::Task<void> PortalService::updateSmsContact(QString accessId, bool smsOptIn, QString phone) {
    const QString trimmed = phone.trimmed();
    // A blank phone is allowed and clears the stored number; the format is checked only when there
    // is something to check. This happens before the school is resolved, so a bad number sends
    // nothing.
    if (!trimmed.isEmpty() && !isGhanaMobile(trimmed))
        throw FormatError(QStringLiteral("Enter a valid Ghanaian phone number."));
    const MySchool school = co_await MySchool::resolve(m_client);
    // Both columns are written in one update, so clearing the number also withdraws the opt-in,
    // even when smsOptIn is true.
    co_await school.update(kTable, accessId,
                           {{QStringLiteral("phone"), phoneValue(trimmed)},
                            {QStringLiteral("sms_opt_in"), !trimmed.isEmpty() && smsOptIn}},
                           QStringLiteral("Portal access account was not found in your school."));
}

QCoro::Task<SmsNumberDecision> PortalService::smsNumberDecision(QString phone,
                                                                std::optional<QString> accessId) {
    // Without an account id the parameter is still sent, as null.
    const QJsonObject args{
        {QStringLiteral("p_phone"), phone.trimmed()},
        {QStringLiteral("p_portal_access"), accessId ? QJsonValue(*accessId) : QJsonValue()}};
    const QJsonValue reply =
        co_await m_client.rpc(QStringLiteral("velmora_sms_number_decision"), args);
    // The raw reply is kept beside this object because toObject turns any other type into an empty
    // object, and the last check below has to tell the two apart.
    const QJsonObject answer = reply.toObject();
    const QJsonValue kind = answer.value(QStringLiteral("decision"));
    SmsNumberDecision decision;
    decision.source = answer.value(QStringLiteral("source")).toString();
    decision.decidedAt = QDateTime::fromString(answer.value(QStringLiteral("decidedAt")).toString(),
                                               Qt::ISODateWithMs);
    // A withdrawal counts only with a readable time; without one it falls through to the error,
    // while a permission needs no time. An explicit null decision is accepted and leaves the kind
    // at its default. A missing key is undefined and not null, so it is refused like an unknown
    // word.
    if (kind == QJsonValue(QStringLiteral("withdrawn")) && decision.decidedAt.isValid())
        decision.kind = SmsNumberDecision::Kind::Withdrawn;
    else if (kind == QJsonValue(QStringLiteral("permitted")))
        decision.kind = SmsNumberDecision::Kind::Permitted;
    else if (!reply.isObject() || !kind.isNull())
        throw FormatError(QStringLiteral("The server returned an unexpected response."));
    co_return decision;
}

// Names only the portal_access row; nothing is sent here about the account's learner links.
QCoro::Task<void> PortalService::deleteAccount(QString accessId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_await school.remove(kTable, accessId);
}

QCoro::Task<void> PortalService::sendAccountInvitation(QString accessId) {
    const QUrl site = AppConfig::websiteAddress();
    // Path, query, fragment and trailing slash are cut from the website address, so the function
    // receives only the site's root, even when the configured address points to a page.
    const QJsonObject body{
        {QStringLiteral("portalAccessId"), accessId},
        {QStringLiteral("appUrl"), site.toString(QUrl::RemovePath | QUrl::RemoveQuery |
                                                 QUrl::RemoveFragment | QUrl::StripTrailingSlash)}};
    const QJsonValue reply =
        co_await m_client.functions().invoke(QStringLiteral("send-portal-invitation"), body);
    // The comparison includes the JSON type, so only a true boolean passes; the text "true" or the
    // number 1 is treated as a failure.
    if (!reply.isObject() || reply.toObject().value(QStringLiteral("success")) != QJsonValue(true))
        throw FormatError(QStringLiteral("Could not send the portal account invitation."));
}

QCoro::Task<QJsonObject> PortalService::sendSmsInvitation(QString accessId) {
    // The request key is made anew in each call, so calling this again sends a new request and
    // does not repeat the earlier key.
    const QJsonObject body{{QStringLiteral("kind"), QStringLiteral("invite")},
                           {QStringLiteral("portalAccessId"), accessId},
                           {QStringLiteral("requestKey"), newRequestKey()}};
    const QJsonValue reply =
        co_await m_client.functions().invoke(QStringLiteral("send-school-sms"), body);
    const QJsonObject map = reply.toObject();
    if (map.value(QStringLiteral("success")) == QJsonValue(true) &&
        map.value(QStringLiteral("submitted")).toDouble() == 1)
        co_return map;
    // The server's own error text is passed on when there is one. The fixed sentence covers an
    // empty or non-text error and a reply that is no object.
    const QJsonValue error = map.value(QStringLiteral("error"));
    throw FormatError(error.isString() && !error.toString().isEmpty()
                          ? error.toString()
                          : QStringLiteral("SMS invitation could not be submitted"));
}

} // namespace velmora::app::portal
