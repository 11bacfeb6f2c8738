/*
 * Ties reads to the signed-in user and their school. The list readers start from
 * MySchool::ownRows, add filters and order to the builder, then move it into the call that sends
 * it, so the builder must be complete by then. Readers that go through readSignedInSchool check
 * the session first and throw without a request; the others hand their refusal text to
 * readOwnSchool.
 */
#include "app/core/common/service_support.h"

#include "app/core/common/caller.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

#include <QDate>

namespace velmora::app {

QString currentUserId(backend::BackendClient& client) {
    const std::optional<backend::Session> session = client.auth().currentSession();
    return session ? session->user.id : QString();
}

QCoro::Task<std::optional<QJsonObject>> readStaffRow(backend::BackendClient& client,
                                                     QString columns) {
    const QString userId = currentUserId(client);
    if (userId.isEmpty())
        co_return std::nullopt;
    co_return co_await client.from(QStringLiteral("school_users"))
        .select(columns)
        .eq(QStringLiteral("id"), userId)
        .maybeSingle();
}

// An id that is not a text, such as a number, also gives an empty result, so callers have one case
// to test for.
QString schoolIdOf(const std::optional<QJsonObject>& row) {
    if (!row)
        return {};
    const QJsonValue value = row->value(QStringLiteral("school_id"));
    return value.isString() ? value.toString() : QString();
}

QJsonValue dayValue(const std::optional<QDate>& day) {
    // An optional can hold an invalid QDate, whose toString() is empty; the check makes that null
    // instead of an empty text in a date field.
    if (!day || !day->isValid())
        return QJsonValue::Null;
    return day->toString(QStringLiteral("yyyy-MM-dd"));
}

// "  Ama " becomes "Ama" and "   " becomes null, so a field cleared by the user is stored as no
// value.
QJsonValue cleanText(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

QCoro::Task<MySchool> signedInSchool(backend::BackendClient& client) {
    if (currentUserId(client).isEmpty())
        throw FormatError(QStringLiteral("Please sign in."));
    co_return co_await MySchool::resolve(client);
}

QCoro::Task<QJsonArray> readSignedInSchool(backend::BackendClient& client,
                                           backend::QueryBuilder read) {
    // The check comes before the builder is sent. A signed-out caller therefore gets the sign-in
    // message, and profileNotFound is left for a caller whose school cannot be found.
    if (currentUserId(client).isEmpty())
        throw FormatError(QStringLiteral("Please sign in."));
    co_return co_await readOwnSchool(client, std::move(read), MySchool::profileNotFound);
}

QCoro::Task<QJsonArray> readSchoolYears(backend::BackendClient& client) {
    backend::QueryBuilder read = MySchool::ownRows(client, QStringLiteral("academic_years"),
                                                   QStringLiteral("id,name,is_current"));
    read.order(QStringLiteral("name"), false);
    co_return co_await readSignedInSchool(client, std::move(read));
}

QCoro::Task<QJsonArray> readYearTerms(backend::BackendClient& client, QString yearId) {
    backend::QueryBuilder read =
        MySchool::ownRows(client, QStringLiteral("terms"),
                          QStringLiteral("id,name,start_date,end_date,academic_year_id"));
    read.eq(QStringLiteral("academic_year_id"), yearId).order(QStringLiteral("start_date"), false);
    co_return co_await readSignedInSchool(client, std::move(read));
}

QCoro::Task<QJsonArray> readYearsCurrentFirst(backend::BackendClient& client, QString refusal) {
    backend::QueryBuilder read = MySchool::ownRows(client, QStringLiteral("academic_years"),
                                                   QStringLiteral("id,name,is_current"));
    // The order of the two calls matters: the first ranks the rows and the second only settles
    // ties. Descending puts true before false, so the current year leads whatever its name.
    read.order(QStringLiteral("is_current"), false).order(QStringLiteral("name"), false);
    co_return co_await readOwnSchool(client, std::move(read), refusal);
}

QCoro::Task<QJsonArray> readActiveLearners(backend::BackendClient& client, QString refusal,
                                           QString columns) {
    backend::QueryBuilder read = MySchool::ownRows(client, QStringLiteral("students"), columns);
    read.eq(QStringLiteral("status"), QStringLiteral("active"))
        .order(QStringLiteral("full_name"), false);
    co_return co_await readOwnSchool(client, std::move(read), refusal);
}

QCoro::Task<QJsonArray> readActiveClasses(backend::BackendClient& client, QString refusal) {
    backend::QueryBuilder read =
        MySchool::ownRows(client, QStringLiteral("classes"), QStringLiteral("id,name,level"));
    // Level decides first and name only orders classes of the same level, both descending.
    read.eq(QStringLiteral("active"), true)
        .order(QStringLiteral("level"), false)
        .order(QStringLiteral("name"), false);
    co_return co_await readOwnSchool(client, std::move(read), refusal);
}

} // namespace velmora::app
