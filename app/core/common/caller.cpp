#include "app/core/common/caller.h"

#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "app/core/routing/staff_roles.h"
#include "platform/base/errors.h"

namespace velmora::app {

Caller::Caller(backend::BackendClient& client)
    : m_client(&client) {}

namespace {

const QString kCallerColumns = QStringLiteral("id,school_id,role,full_name");

} // namespace

QCoro::Task<Caller> Caller::read(backend::BackendClient& client) {
    Caller caller(client);
    caller.m_userId = currentUserId(client);
    const std::optional<QJsonObject> row = co_await readStaffRow(client, kCallerColumns);
    caller.take(row);
    co_return caller;
}

QCoro::Task<Caller> Caller::readWithSchool(QString schoolColumns, backend::BackendClient& client) {
    Caller caller(client);
    caller.m_userId = currentUserId(client);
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

} // namespace velmora::app
