/*
 * Names the application's route paths as compile-time constants, groups some of them in fixed
 * arrays and offers a search over such an array. Sharing the constants keeps the code that
 * navigates and the code that compares paths on the same spelling.
 */
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <array>

// The paths of the application's routes and the groups the access rules speak of.
namespace velmora::app::paths {

// The views point at string literals, which live as long as the program, so they can be copied and
// kept freely.
inline constexpr QLatin1StringView root{"/"};
inline constexpr QLatin1StringView studentVote{"/student-vote"};
inline constexpr QLatin1StringView accountError{"/account-error"};
inline constexpr QLatin1StringView login{"/login"};
inline constexpr QLatin1StringView schoolSetup{"/school-setup"};
// Differs by one letter from teacherInvitation below. This one is where a signed-in account with
// waiting invitations is led; the singular one takes the invitation and token of a link and is
// among the public paths.
inline constexpr QLatin1StringView teacherInvitations{"/teacher-invitations"};
inline constexpr QLatin1StringView registerSchool{"/register"};
inline constexpr QLatin1StringView forgotPassword{"/forgot-password"};
inline constexpr QLatin1StringView resetPassword{"/reset-password"};
inline constexpr QLatin1StringView teacherInvitation{"/teacher-invitation"};
inline constexpr QLatin1StringView manual{"/manual"};
inline constexpr QLatin1StringView portalLogin{"/portal-login"};
inline constexpr QLatin1StringView portal{"/portal"};
inline constexpr QLatin1StringView dashboard{"/dashboard"};
inline constexpr QLatin1StringView teacherWorkspace{"/teacher-workspace"};
// Also spelled out as a literal in closedToTeachers, as is /sms-management, so a renamed path has
// to change in both places.
inline constexpr QLatin1StringView schoolHouses{"/school-houses"};
inline constexpr QLatin1StringView smsManagement{"/sms-management"};
inline constexpr QLatin1StringView notifications{"/notifications"};
inline constexpr QLatin1StringView timetable{"/timetable"};

// Open while signed out (/student-vote is open in every state and handled first).
inline constexpr std::array<QLatin1StringView, 7> publicPaths{
    login, registerSchool, forgotPassword, resetPassword, teacherInvitation, portalLogin, manual};

// The size is part of the type and has to follow the list. One entry too many does not compile;
// one too few leaves an empty view at the end, which would match an empty path.
inline constexpr std::array<QLatin1StringView, 24> closedToTeachers{
    QLatin1StringView("/school-houses"),
    QLatin1StringView("/elections"),
    QLatin1StringView("/admin"),
    QLatin1StringView("/teachers"),
    QLatin1StringView("/students"),
    QLatin1StringView("/classes"),
    QLatin1StringView("/subjects"),
    QLatin1StringView("/assignments"),
    QLatin1StringView("/analytics"),
    QLatin1StringView("/settings"),
    QLatin1StringView("/promotion"),
    QLatin1StringView("/portal-access"),
    QLatin1StringView("/term-finalization"),
    QLatin1StringView("/communications"),
    QLatin1StringView("/sms-management"),
    QLatin1StringView("/reports"),
    QLatin1StringView("/ges-statistics"),
    QLatin1StringView("/report-card"),
    QLatin1StringView("/fees"),
    QLatin1StringView("/payroll"),
    QLatin1StringView("/fee-statements"),
    QLatin1StringView("/admissions"),
    QLatin1StringView("/library"),
    QLatin1StringView("/staff")};

inline constexpr std::array<QLatin1StringView, 4> openToPlatformOperator{
    dashboard, notifications, QLatin1StringView("/help"), QLatin1StringView("/about")};

// N is deduced from the argument, so lists of different lengths share this one function.
template <std::size_t N>
bool isOneOf(const QString& path, const std::array<QLatin1StringView, N>& list) {
    for (const QLatin1StringView& entry : list) {
        // Compares the whole path and its case: "/reports" matches neither "/reports/1" nor
        // "/Reports".
        if (path == entry)
            return true;
    }
    return false;
}

} // namespace velmora::app::paths
