#include "app/core/common/caller.h"

#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "app/core/routing/staff_roles.h"
#include "platform/base/errors.h"

namespace velmora::app {

Caller::Caller(backend::BackendClient& client)
    : m_client(&client) {}

QCoro::Task<Caller> Caller::read(backend::BackendClient& client) {
    Caller caller(client);
    caller.m_userId = currentUserId(client);
    const std::optional<QJsonObject> row =
        co_await readStaffRow(client, QStringLiteral("id,school_id,role,full_name"));
    if (row) {
        caller.m_hasProfile = true;
        caller.m_schoolId = textOf(row->value(QStringLiteral("school_id")));
        caller.m_role = textOf(row->value(QStringLiteral("role")));
        caller.m_fullName = textOf(row->value(QStringLiteral("full_name")));
    }
    co_return caller;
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
