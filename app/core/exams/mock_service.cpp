/*
 * Sends each mock sitting request as a named remote procedure with JSON parameters and checks the
 * shape of the reply before passing it on. Calls that expect an object share object(); progress()
 * expects an array and makes its own check. The coroutines take their arguments by value, so these
 * stay alive in the coroutine while it is suspended. The client is held by reference and must
 * outlive the service and its running calls.
 */
#include "app/core/exams/mock_service.h"

#include "app/core/common/service_support.h"
#include "platform/backend/backend_client.h"

#include <stdexcept>

namespace velmora::app::exams {

namespace {

// Marked as not returning, so callers need no branch after it. Thrown inside a coroutine, the
// error reaches whoever awaits the task.
[[noreturn]] void wrongShape(const QString& procedure) {
    throw std::runtime_error(
        (QStringLiteral("the reply of ") + procedure + QStringLiteral(" has the wrong shape"))
            .toStdString());
}

// Keeps the order, which carries the meaning: the position in the list tells the grade.
QJsonArray numbers(const QList<double>& values) {
    QJsonArray list;
    for (const double value : values)
        list.append(value);
    return list;
}

} // namespace

MockService::MockService(backend::BackendClient& client)
    : m_client(client) {}

// Checks only that the reply is an object. Its fields are not looked at, so callers must allow for
// absent ones.
QCoro::Task<QJsonObject> MockService::object(QString procedure, QJsonObject parameters) {
    const QJsonValue reply = co_await m_client.rpc(procedure, parameters);
    if (!reply.isObject())
        wrongShape(procedure);
    co_return reply.toObject();
}

QCoro::Task<QJsonObject> MockService::catalogue() {
    co_return co_await object(QStringLiteral("velmora_mock_catalogue"));
}

// Sends the values as given: the MockData rules are not applied here, and the date goes out as the
// text received.
QCoro::Task<QJsonObject> MockService::create(QString classId, QString yearId, QString title,
                                             QString examDate, QJsonArray papers,
                                             QList<double> minima) {
    const QJsonObject parameters{
        {QStringLiteral("p_class_id"), classId},
        {QStringLiteral("p_year_id"), yearId},
        {QStringLiteral("p_title"), title},
        {QStringLiteral("p_exam_date"), examDate},
        {QStringLiteral("p_papers"), papers},
        {QStringLiteral("p_grade_minima"), numbers(minima)},
    };
    co_return co_await object(QStringLiteral("velmora_create_mock"), parameters);
}

QCoro::Task<QJsonObject> MockService::sittingRegister(QString sittingId) {
    const QJsonObject parameters{{QStringLiteral("p_sitting_id"), sittingId}};
    co_return co_await object(QStringLiteral("velmora_mock_register"), parameters);
}

QCoro::Task<QJsonObject> MockService::results(QString sittingId) {
    const QJsonObject parameters{{QStringLiteral("p_sitting_id"), sittingId}};
    co_return co_await object(QStringLiteral("velmora_mock_results"), parameters);
}

// The revision is passed through and not remembered, so the caller must take the new one from the
// reply before saving again.
QCoro::Task<QJsonObject> MockService::save(QString sittingId, QString action, QJsonObject values,
                                           int revision) {
    const QJsonObject parameters{
        {QStringLiteral("p_sitting_id"), sittingId},
        {QStringLiteral("p_action"), action},
        {QStringLiteral("p_values"), values},
        {QStringLiteral("p_revision"), revision},
    };
    co_return co_await object(QStringLiteral("velmora_save_mock"), parameters);
}

QCoro::Task<QJsonObject> MockService::assignIndexNumbers(QString sittingId, QJsonArray rows) {
    const QJsonObject parameters{
        {QStringLiteral("p_sitting_id"), sittingId},
        {QStringLiteral("p_rows"), rows},
    };
    co_return co_await object(QStringLiteral("velmora_mock_assign_index_numbers"), parameters);
}

QCoro::Task<QJsonArray> MockService::progress(QString classId, QString yearId) {
    const QString procedure = QStringLiteral("velmora_mock_progress");
    const QJsonObject parameters{
        {QStringLiteral("p_class_id"), classId},
        {QStringLiteral("p_year_id"), yearId},
    };
    const QJsonValue reply = co_await m_client.rpc(procedure, parameters);
    // An empty array passes.
    if (!reply.isArray())
        wrongShape(procedure);
    // One entry of another type refuses the whole reply, so callers can turn each entry into an
    // object without a further test.
    for (const QJsonValue& entry : reply.toArray()) {
        if (!entry.isObject())
            wrongShape(procedure);
    }
    co_return reply.toArray();
}

QString MockService::userId() const {
    return currentUserId(m_client);
}

} // namespace velmora::app::exams
