/*
 * Finds out who is calling and ties reads to that caller's school. The read functions that take a
 * client send the wanted query beside the query for the caller's row, then decide from that row
 * whether the result stands, is dropped, is refused or must be read again with a school filter.
 * The overload that takes a Caller knows this beforehand and sends a single query. With nobody
 * signed in, the wanted query is not sent at all.
 */
#include "app/core/common/caller.h"

#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "app/core/common/when_all.h"
#include "app/core/routing/staff_roles.h"
#include "platform/backend/query_builder.h"
#include "platform/base/errors.h"

namespace velmora::app {

// The client is not owned and must outlive the Caller and its copies.
Caller::Caller(backend::BackendClient& client)
    : m_client(&client) {}

namespace {

const QString kCallerColumns = QStringLiteral("id,school_id,role,full_name");

} // namespace

QCoro::Task<Caller> Caller::read(backend::BackendClient& client) {
    Caller caller(client);
    // Set apart from the row, so a user without a staff row still counts as signed in while
    // hasProfile() stays false.
    caller.m_userId = currentUserId(client);
    const std::optional<QJsonObject> row = co_await readStaffRow(client, kCallerColumns);
    caller.take(row);
    co_return caller;
}

QCoro::Task<Caller> Caller::readWithSchool(QString schoolColumns, backend::BackendClient& client) {
    Caller caller(client);
    caller.m_userId = currentUserId(client);
    // For schoolColumns "name" the select ends in
    // ",schools:schools!school_users_school_id_fkey(name)". The part after the exclamation mark
    // names the foreign key to follow, and the part before the colon is the key the row is read
    // back under.
    const QString columns = kCallerColumns +
                            QStringLiteral(",schools:schools!school_users_school_id_fkey(") +
                            schoolColumns + QLatin1Char(')');
    const std::optional<QJsonObject> row = co_await readStaffRow(client, columns);
    caller.take(row);
    const QJsonValue school = row ? row->value(QStringLiteral("schools")) : QJsonValue();
    if (caller.hasSchool() && school.isObject())
        caller.m_schoolRow = school.toObject();
    co_return caller;
}

void Caller::take(const std::optional<QJsonObject>& row) {
    if (!row)
        return;
    // Set for a row that was found, whether or not it names a school.
    m_hasProfile = true;
    m_schoolId = textOf(row->value(QStringLiteral("school_id")));
    m_role = textOf(row->value(QStringLiteral("role")));
    m_fullName = textOf(row->value(QStringLiteral("full_name")));
}

bool Caller::isAdmin() const {
    return staff_roles::isSchoolAdmin(m_role) || staff_roles::isPlatformAdmin(m_role);
}

MySchool Caller::school(const QString& refusal) const {
    if (m_schoolId.isEmpty())
        throw FormatError(refusal);
    return MySchool(*m_client, m_schoolId);
}

QCoro::Task<bool> callerIsAdmin(backend::BackendClient& client) {
    const Caller caller = co_await Caller::read(client);
    co_return caller.isAdmin();
}

namespace {

// Whether the read's answer stands for this caller; throws refusal when one is given and the
// caller has no school.
bool answersFor(const Caller& caller, const QString& refusal) {
    // Without a refusal the result is false, and the read functions answer with no rows instead of
    // throwing.
    if (!caller.hasSchool() && !refusal.isEmpty())
        throw FormatError(refusal);
    return caller.hasSchool();
}

// The row rules of these tables also let the platform operator read every school: an operator
// named on a school is answered from that school's rows, read again with its filter.
bool readsEverySchool(const Caller& caller, const backend::QueryBuilder& read) {
    static const QStringList tables{QStringLiteral("academic_years"), QStringLiteral("classes"),
                                    QStringLiteral("assessment_periods")};
    // Reads of other tables keep their first answer, even for a platform administrator.
    return staff_roles::isPlatformAdmin(caller.role()) && tables.contains(read.table());
}

// The builder is taken by value, so the filter lands on a copy and the caller's own query stays as
// it was.
backend::QueryBuilder narrowedToSchool(const Caller& caller, backend::QueryBuilder read) {
    read.eq(QStringLiteral("school_id"), caller.schoolId());
    return read;
}

} // namespace

QCoro::Task<std::pair<Caller, QJsonArray>>
readOwnSchoolAs(backend::BackendClient& client, backend::QueryBuilder read, QString refusal) {
    if (currentUserId(client).isEmpty()) {
        // Reading the caller here yields one without a school, so answersFor either throws the
        // refusal or lets the empty answer through.
        const Caller nobody = co_await Caller::read(client);
        answersFor(nobody, refusal);
        co_return std::pair<Caller, QJsonArray>(nobody, QJsonArray());
    }
    // Kept because the query is already on its way before the caller's role is known; a platform
    // administrator needs it a second time.
    const backend::QueryBuilder again = read;
    QCoro::Task<std::tuple<Caller, QJsonArray>> both =
        whenAll(Caller::read(client), read.execute());
    auto [me, rows] = co_await std::move(both);
    // The check can only come once both replies are in, so rows fetched for a caller without a
    // school are thrown away here and never returned.
    if (!answersFor(me, refusal))
        rows = QJsonArray();
    else if (readsEverySchool(me, again))
        rows = co_await narrowedToSchool(me, again).execute();
    co_return std::pair<Caller, QJsonArray>(std::move(me), std::move(rows));
}

QCoro::Task<QJsonArray> readOwnSchool(backend::BackendClient& client, backend::QueryBuilder read,
                                      QString refusal) {
    const std::pair<Caller, QJsonArray> answer =
        co_await readOwnSchoolAs(client, std::move(read), std::move(refusal));
    co_return answer.second;
}

// Caller and query are taken by value so that they live in the coroutine's frame while it is
// suspended.
QCoro::Task<QJsonArray> readOwnSchool(Caller caller, backend::QueryBuilder read, QString refusal) {
    if (!answersFor(caller, refusal))
        co_return QJsonArray();
    // The caller is known before anything is sent, so the filter goes on the first and only
    // request.
    if (readsEverySchool(caller, read))
        co_return co_await narrowedToSchool(caller, read).execute();
    co_return co_await read.execute();
}

QCoro::Task<std::optional<QJsonObject>>
readOwnSchoolRow(backend::BackendClient& client, backend::QueryBuilder read, QString refusal) {
    if (currentUserId(client).isEmpty()) {
        const Caller nobody = co_await Caller::read(client);
        answersFor(nobody, refusal);
        co_return std::nullopt;
    }
    const backend::QueryBuilder again = read;
    QCoro::Task<std::tuple<Caller, std::optional<QJsonObject>>> both =
        whenAll(Caller::read(client), read.maybeSingle());
    const auto [me, row] = co_await std::move(both);
    if (!answersFor(me, refusal))
        co_return std::nullopt;
    // The filter matters more for a single row: for a platform administrator the unfiltered read
    // spans schools, so its one row could belong to another school.
    if (readsEverySchool(me, again))
        co_return co_await narrowedToSchool(me, again).maybeSingle();
    co_return row;
}

} // namespace velmora::app
