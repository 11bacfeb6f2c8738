/*
 * Manages a school's announcements in the database and sends its SMS work to one backend function.
 * Announcement calls first resolve the caller's school, then read or write rows; a new row starts
 * as a draft and is later published, archived or deleted. SMS calls build a body whose "kind"
 * names the operation and pass it through smsReply, which settles the reply's form. Guardian calls
 * go through guardianRequest as well, which turns a reply without success into an exception.
 * Arguments are taken by value because a coroutine may still need them after it suspends.
 */
#include "app/core/communications/communications_service.h"

#include "app/core/common/my_school.h"
#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"

namespace velmora::app::communications {

namespace {

const QString smsFunction = QStringLiteral("send-school-sms");
const QString guardianFallback = QStringLiteral("Guardian SMS operation failed");
const QString announcementMissing = QStringLiteral("This announcement could not be found.");

const QString announcementColumns = QStringLiteral(
    "id,title,message,audience_type,target_class_id,target_student_id,academic_year_id,status,"
    "published_at,expires_at,created_at,classes(name),students(full_name,student_code),"
    "academic_years(name)");

// A default QJsonValue is JSON null, so the key stays in the row or body with null. An empty text
// that is present is passed on as an empty text.
QJsonValue optionalValue(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

// The reply's own sentence, or fallback when it gives none.
FormatError refusal(const QJsonObject& reply, const QString& fallback) {
    // Only a non-empty text counts as the reply's sentence; an error given as an object or a
    // number leads to the fallback.
    const QJsonValue error = reply.value(QStringLiteral("error"));
    const QString text = error.isString() ? error.toString() : QString();
    return FormatError(text.isEmpty() ? fallback : text);
}

// Strict on type: the text "true", the number 1 and a missing key all count as not true.
bool isTrue(const QJsonObject& reply, const QString& key) {
    return reply.value(key) == QJsonValue(true);
}

// A guardian body with classId only when a class is given.
QJsonObject withClass(QJsonObject body, const std::optional<QString>& classId) {
    // Without a class the key is left out altogether, unlike the bodies of previewBulkSms and
    // sendBulkSms, which carry classId as null.
    if (classId)
        body.insert(QStringLiteral("classId"), *classId);
    return body;
}

// Converts before formatting, so 14:30 in a zone two hours ahead of UTC is written as 12:30 with a
// trailing Z, and stored times compare alike whatever the user's zone.
QString utcText(const QDateTime& instant) {
    return instant.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

CommunicationsService::CommunicationsService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QJsonArray> CommunicationsService::adminYears() {
    co_return co_await readYearsCurrentFirst(m_client, signedOut);
}

QCoro::Task<QJsonArray> CommunicationsService::adminStudents() {
    co_return co_await readActiveLearners(m_client, signedOut);
}

QCoro::Task<QJsonArray> CommunicationsService::adminClasses() {
    co_return co_await readActiveClasses(m_client, signedOut);
}

// The school has to be resolved first because the select is made through it. Rows come newest
// first, with the names of the linked class, learner and year embedded.
QCoro::Task<QJsonArray> CommunicationsService::adminAnnouncements() {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    co_return co_await school.select(QStringLiteral("school_announcements"), announcementColumns)
        .order(QStringLiteral("created_at"), false)
        .execute();
}

QCoro::Task<void> CommunicationsService::createAnnouncement(AnnouncementDraft draft) {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    // The audience type decides which target is kept. With "class", classId "c1" and a leftover
    // learnerId "s9", the row gets target_class_id "c1" and a null target_student_id; a type other
    // than "class" or "learner" leaves both null. The status is fixed to draft, so publishing is
    // always a separate step.
    const QJsonObject row = school.stamped({
        {QStringLiteral("title"), draft.title.trimmed()},
        {QStringLiteral("message"), draft.message.trimmed()},
        {QStringLiteral("audience_type"), draft.audienceType},
        {QStringLiteral("target_class_id"), draft.audienceType == QLatin1String("class")
                                                ? optionalValue(draft.classId)
                                                : QJsonValue()},
        {QStringLiteral("target_student_id"), draft.audienceType == QLatin1String("learner")
                                                  ? optionalValue(draft.learnerId)
                                                  : QJsonValue()},
        {QStringLiteral("academic_year_id"), optionalValue(draft.academicYearId)},
        {QStringLiteral("expires_at"),
         draft.expiresAt ? QJsonValue(utcText(*draft.expiresAt)) : QJsonValue()},
        {QStringLiteral("created_by"), currentUserId(m_client)},
        {QStringLiteral("status"), QStringLiteral("draft")},
    });
    co_await m_client.from(QStringLiteral("school_announcements")).insert(row).execute();
}

QCoro::Task<void> CommunicationsService::publish(QString id) {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    // The status and its time go in one update, so the row does not become published without
    // published_at. Calling this again on a published row writes a new time.
    const QJsonObject changes{{QStringLiteral("status"), QStringLiteral("published")},
                              {QStringLiteral("published_at"), utcText(Clock::now())}};
    co_await school.update(QStringLiteral("school_announcements"), id, changes,
                           announcementMissing);
}

QCoro::Task<void> CommunicationsService::archive(QString id) {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    // Only the status is changed, so an archived announcement keeps its published_at.
    const QJsonObject changes{{QStringLiteral("status"), QStringLiteral("archived")}};
    co_await school.update(QStringLiteral("school_announcements"), id, changes,
                           announcementMissing);
}

QCoro::Task<void> CommunicationsService::deleteDraft(QString id) {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    // All three conditions must hold for the row to go: the id, the caller's school and the draft
    // status. A published or archived announcement stays, and the caller is not told that nothing
    // was deleted.
    co_await m_client.from(QStringLiteral("school_announcements"))
        .deleteRows()
        .eq(QStringLiteral("id"), id)
        .eq(QStringLiteral("school_id"), school.id())
        .eq(QStringLiteral("status"), QStringLiteral("draft"))
        .execute();
}

QCoro::Task<QJsonObject> CommunicationsService::smsReply(QJsonObject body) {
    const QJsonValue reply = co_await m_client.functions().invoke(smsFunction, body);
    // An empty answer becomes an empty object. It has no success flag, so the callers' own check
    // refuses it with their fallback sentence. An answer of another form, such as an array or a
    // text, throws here.
    if (reply.isNull() || reply.isUndefined())
        co_return QJsonObject();
    if (!reply.isObject())
        throw PlainError(QStringLiteral("The SMS service answered in an unexpected form."));
    co_return reply.toObject();
}

QCoro::Task<QJsonObject> CommunicationsService::previewBulkSms(std::optional<QString> classId,
                                                               QString message) {
    const QJsonObject body{{QStringLiteral("kind"), QStringLiteral("preview")},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("classId"), optionalValue(classId)}};
    const QJsonObject reply = co_await smsReply(body);
    // Both flags are required, so a reply that reports success without marking itself as a preview
    // is not shown as one.
    if (!isTrue(reply, QStringLiteral("success")) || !isTrue(reply, QStringLiteral("preview")))
        throw refusal(reply, QStringLiteral("Could not preview SMS recipients"));
    co_return reply;
}

QCoro::Task<QJsonObject> CommunicationsService::sendBulkSms(std::optional<QString> classId,
                                                            QString message, QString requestKey) {
    // The body always says confirmed, so the user's consent to send must be obtained before this
    // call. The request key is passed on as given; none is made here, so the caller decides
    // whether a repeated call carries the same key.
    const QJsonObject body{{QStringLiteral("kind"), QStringLiteral("bulk")},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("classId"), optionalValue(classId)},
                           {QStringLiteral("confirmed"), true},
                           {QStringLiteral("requestKey"), requestKey}};
    const QJsonObject reply = co_await smsReply(body);
    if (!isTrue(reply, QStringLiteral("success")))
        throw refusal(reply, QStringLiteral("Could not submit SMS messages"));
    co_return reply;
}

// The gate for the guardian calls below: a reply comes back only when its success is true, so they
// use it without checking again. Otherwise this throws the reply's own error or guardianFallback.
QCoro::Task<QJsonObject> CommunicationsService::guardianRequest(QJsonObject body) {
    const QJsonObject reply = co_await smsReply(std::move(body));
    if (!isTrue(reply, QStringLiteral("success")))
        throw refusal(reply, guardianFallback);
    co_return reply;
}

QCoro::Task<QJsonArray> CommunicationsService::guardianSmsHistory() {
    const QJsonObject reply =
        co_await guardianRequest({{QStringLiteral("kind"), QStringLiteral("guardian_history")}});
    // A missing history, or one that is not an array, gives an empty list and no error.
    co_return reply.value(QStringLiteral("history")).toArray();
}

QCoro::Task<QJsonArray> CommunicationsService::guardianSmsContacts(std::optional<QString> classId) {
    const QJsonObject reply = co_await guardianRequest(
        withClass({{QStringLiteral("kind"), QStringLiteral("guardian_contacts")}}, classId));
    // As with the history, a reply without a contacts array reads as no contacts.
    co_return reply.value(QStringLiteral("contacts")).toArray();
}

QCoro::Task<void> CommunicationsService::updateGuardianSmsConsent(bool confirmedConsent, bool optIn,
                                                                  QString source,
                                                                  QString studentId) {
    // Both flags come from the caller: optIn false records a refusal through the same call. The
    // reply is dropped, but a failure still throws from guardianRequest.
    co_await guardianRequest({{QStringLiteral("kind"), QStringLiteral("guardian_consent")},
                              {QStringLiteral("studentId"), studentId},
                              {QStringLiteral("optIn"), optIn},
                              {QStringLiteral("source"), source},
                              {QStringLiteral("confirmedConsent"), confirmedConsent}});
}

QCoro::Task<QJsonObject>
CommunicationsService::bulkRecordGuardianSmsConsent(QString source, QStringList studentIds) {
    // Unlike the single update, the body has no optIn and always states confirmedConsent as true,
    // so the caller must have that confirmation first. An empty list of learners is still sent, as
    // an empty array.
    co_return co_await guardianRequest(
        {{QStringLiteral("kind"), QStringLiteral("guardian_bulk_consent")},
         {QStringLiteral("studentIds"), QJsonArray::fromStringList(studentIds)},
         {QStringLiteral("source"), source},
         {QStringLiteral("confirmedConsent"), true}});
}

QCoro::Task<QJsonObject> CommunicationsService::previewGuardianSms(std::optional<QString> classId,
                                                                   QString message) {
    // Sends neither a confirmed flag nor a request key; those belong to sendGuardianSms.
    co_return co_await guardianRequest(
        withClass({{QStringLiteral("kind"), QStringLiteral("guardian_preview")},
                   {QStringLiteral("message"), message}},
                  classId));
}

QCoro::Task<QJsonObject>
CommunicationsService::previewIndividualGuardianSms(std::optional<QString> classId, QString message,
                                                    QString studentId) {
    // The learner is always named, and the class is added only when one is given.
    co_return co_await guardianRequest(
        withClass({{QStringLiteral("kind"), QStringLiteral("guardian_individual_preview")},
                   {QStringLiteral("studentId"), studentId},
                   {QStringLiteral("message"), message}},
                  classId));
}

QCoro::Task<QJsonObject> CommunicationsService::sendGuardianSms(std::optional<QString> classId,
                                                                QString message,
                                                                QString requestKey) {
    // Has its own kind beside sendBulkSms and reports failure with the guardian fallback. Here too
    // confirmed is fixed to true and the key is the caller's.
    co_return co_await guardianRequest(
        withClass({{QStringLiteral("kind"), QStringLiteral("guardian_bulk")},
                   {QStringLiteral("message"), message},
                   {QStringLiteral("confirmed"), true},
                   {QStringLiteral("requestKey"), requestKey}},
                  classId));
}

QCoro::Task<QJsonObject>
CommunicationsService::sendIndividualGuardianSms(std::optional<QString> classId, QString message,
                                                 QString studentId, QString requestKey) {
    // Takes the same learner, message and class as the individual preview, and adds the
    // confirmation and the request key. Pass the values that were previewed, since nothing here
    // compares the two calls.
    co_return co_await guardianRequest(
        withClass({{QStringLiteral("kind"), QStringLiteral("guardian_individual_send")},
                   {QStringLiteral("studentId"), studentId},
                   {QStringLiteral("message"), message},
                   {QStringLiteral("confirmed"), true},
                   {QStringLiteral("requestKey"), requestKey}},
                  classId));
}

QCoro::Task<void> CommunicationsService::updateGuardianSmsPhone(QString phone, QString studentId) {
    // The phone is sent exactly as given, without trimming or a check of its form, so a number the
    // function refuses comes back as an exception.
    co_await guardianRequest({{QStringLiteral("kind"), QStringLiteral("guardian_phone")},
                              {QStringLiteral("studentId"), studentId},
                              {QStringLiteral("phone"), phone}});
}

} // namespace velmora::app::communications
