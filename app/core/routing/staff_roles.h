#pragma once

#include <QString>

// The staff roles of a `school_users` row as the access rules and the menus tell them apart.
namespace velmora::app::staff_roles {

inline bool isTeacher(const QString& role) {
    return role == QLatin1String("teacher") || role == QLatin1String("class_teacher");
}
inline bool isSchoolAdmin(const QString& role) {
    return role == QLatin1String("school_admin");
}
inline bool isPlatformAdmin(const QString& role) {
    return role == QLatin1String("platform_admin");
}

} // namespace velmora::app::staff_roles
