/*
 * Answers questions about a path by comparing its one declared level with the levels each question
 * accepts. A path missing from the table yields nullopt, which equals no level, so each yes-or-no
 * question is answered with false. Paths are matched whole, without prefixes.
 */
#include "app/core/routing/access_rules.h"

namespace velmora::app {

std::optional<RouteAccess> AccessRules::accessOf(const QString& path) const {
    const auto found = m_byPath.constFind(path);
    if (found == m_byPath.constEnd())
        return std::nullopt;
    return *found;
}

bool AccessRules::isPublic(const QString& path) const {
    const std::optional<RouteAccess> access = accessOf(path);
    return access == RouteAccess::Public || access == RouteAccess::Everyone;
}

bool AccessRules::isOpenInEveryState(const QString& path) const {
    return accessOf(path) == RouteAccess::Everyone;
}

bool AccessRules::isClosedToTeachers(const QString& path) const {
    // SchoolAdmin counts too, because a level for administrators alone also shuts teachers out.
    const std::optional<RouteAccess> access = accessOf(path);
    return access == RouteAccess::Administration || access == RouteAccess::SchoolAdmin;
}

bool AccessRules::isOpenToPlatformOperator(const QString& path) const {
    return accessOf(path) == RouteAccess::AllStaff;
}

bool AccessRules::isForSchoolAdminsOnly(const QString& path) const {
    return accessOf(path) == RouteAccess::SchoolAdmin;
}

} // namespace velmora::app
