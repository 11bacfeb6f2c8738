#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace velmora::app {

// Who may open a route, as the route table declares it for each path.
enum class RouteAccess {
    Everyone,       // in every state, signed in or not
    Public,         // also while signed out
    SignedIn,       // signed-in accounts only; the rules send each to its place
    AllStaff,       // every staff role, the platform operator included
    SchoolStaff,    // every staff role but the platform operator
    Administration, // every staff role but teachers and the platform operator
    SchoolAdmin,    // school administrators only
};

// The access of each path, looked up by the redirect. A path without a route has no access.
class AccessRules {
public:
    AccessRules() = default;
    explicit AccessRules(QHash<QString, RouteAccess> byPath)
        : m_byPath(std::move(byPath)) {}

    std::optional<RouteAccess> accessOf(const QString& path) const;
    // Open while signed out.
    bool isPublic(const QString& path) const;
    bool isOpenInEveryState(const QString& path) const;
    // Teachers are sent to their workspace instead.
    bool isClosedToTeachers(const QString& path) const;
    bool isOpenToPlatformOperator(const QString& path) const;
    bool isForSchoolAdminsOnly(const QString& path) const;

private:
    QHash<QString, RouteAccess> m_byPath;
};

} // namespace velmora::app
