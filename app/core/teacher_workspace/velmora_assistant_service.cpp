/*
 * Sends a user's question to the backend's assistant function and turns the reply into plain text
 * or an error. The asking method runs its steps in a fixed order: check the question, build the
 * body, invoke the function, read the reply. The steps around the call are static and need no
 * client, so they can be used on their own. Their refusals are FormatErrors, with a fixed sentence
 * or the error text the reply carries.
 */
#include "app/core/teacher_workspace/velmora_assistant_service.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/functions_client.h"
#include "platform/base/errors.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmora::app::teacher_workspace {

namespace {

// Compared with QString::size(), which counts UTF-16 units, so many emoji take two. The refusal
// text repeats the number and has to change with it.
constexpr qsizetype kLongestQuestion = 3000;

// A reply value as text: absent or null is empty, a text as it is, anything else its JSON form.
QString replyText(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isString())
        return value.toString();
    // Up to 15 significant digits without trailing zeros: 42 gives "42" and 0.5 gives "0.5".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Only a list or an object is left at this point, so whatever is not an array is taken as an
    // object.
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

} // namespace

VelmoraAssistantService::VelmoraAssistantService(backend::BackendClient& client)
    : m_client(client) {}

QString VelmoraAssistantService::checkedQuestion(const QString& question) {
    // Trimming comes before both tests, so blanks alone count as no question and surrounding
    // blanks do not use up the limit. A size of 3000 passes, 3001 is refused.
    const QString trimmed = question.trimmed();
    if (trimmed.isEmpty())
        throw FormatError(QStringLiteral("Type a question first."));
    if (trimmed.size() > kLongestQuestion)
        throw FormatError(
            QStringLiteral("Please shorten your question to 3000 characters or fewer."));
    return trimmed;
}

QJsonObject VelmoraAssistantService::requestBody(const QString& question,
                                                 const QString& currentRoute, const QString& role,
                                                 const QString& schoolName) {
    return {{QStringLiteral("message"), question},
            {QStringLiteral("current_route"), currentRoute},
            {QStringLiteral("role"), role},
            {QStringLiteral("school_name"), schoolName}};
}

QString VelmoraAssistantService::answerOf(const QJsonValue& reply) {
    if (!reply.isObject())
        throw FormatError(QStringLiteral("Velmora Assistant returned an invalid response."));
    const QJsonObject body = reply.toObject();
    // The error is read before the answer and wins when a reply carries both. Any text left after
    // trimming refuses, so even a JSON false is thrown as "false"; a null, a missing key or blanks
    // let the answer through.
    const QString error = replyText(body.value(QStringLiteral("error"))).trimmed();
    if (!error.isEmpty())
        throw FormatError(error);
    // An answer that is not a text is accepted in its text form: the number 42 comes back as "42".
    const QString answer = replyText(body.value(QStringLiteral("answer"))).trimmed();
    if (answer.isEmpty())
        throw FormatError(QStringLiteral("Velmora Assistant did not return an answer."));
    return answer;
}

QCoro::Task<QString> VelmoraAssistantService::ask(QString question, QString currentRoute,
                                                  QString role, QString schoolName) {
    // A refusal here ends the task before anything is sent, and the caller meets it on awaiting
    // the task.
    const QString checked = checkedQuestion(question);
    const QJsonObject body = requestBody(checked, currentRoute, role, schoolName);
    const QJsonValue reply =
        co_await m_client.functions().invoke(QStringLiteral("velmora-assistant"), body);
    co_return answerOf(reply);
}

bool VelmoraAssistantService::isTeacher(const QString& role) {
    // The comparison is exact, so "Teacher" with a capital does not match.
    return role == QStringLiteral("teacher") || role == QStringLiteral("class_teacher");
}

QStringList VelmoraAssistantService::suggestions(const QString& role) {
    if (isTeacher(role))
        return {QStringLiteral("How do I enter marks for my class?"),
                QStringLiteral("How do I create an assessment?"),
                QStringLiteral("How do I review my submitted results?"),
                QStringLiteral("Where can I generate examination questions?")};
    // Each role other than the two teacher codes gets these, an empty role included.
    return {QStringLiteral("How do I finalize a term?"),
            QStringLiteral("How do I generate student fee charges?"),
            QStringLiteral("How do I review teacher-entered results?"),
            QStringLiteral("How do I create and print examination papers?")};
}

} // namespace velmora::app::teacher_workspace
