/*
 * Names the route paths as compile-time constants, so that a misspelled name fails to compile
 * where a misspelled string would only miss its route at run time. They are Latin-1 views of
 * literals: comparing one with a QString needs no conversion, while an API that takes a QString
 * needs one made from it. Each holds the bare path, with no query. Some paths begin with another
 * one, so they must be compared whole and not by prefix.
 */
#pragma once

#include <QLatin1StringView>

// The path of every route, spelled once. The route table (app/routes.cpp) gives each its page,
// title, access and menu entry; code that navigates or decides names a path through these.
namespace velmora::app::paths {

// Outside the workspace.
inline constexpr QLatin1StringView root{"/"};
inline constexpr QLatin1StringView studentVote{"/student-vote"};
inline constexpr QLatin1StringView accountError{"/account-error"};
inline constexpr QLatin1StringView login{"/login"};
inline constexpr QLatin1StringView schoolSetup{"/school-setup"};
// One letter longer than teacherInvitation below, which is a different page; a prefix test for the
// shorter path would match this one too.
inline constexpr QLatin1StringView teacherInvitations{"/teacher-invitations"};
// Not named after its path alone, because register is a reserved word in C++.
inline constexpr QLatin1StringView registerSchool{"/register"};
inline constexpr QLatin1StringView forgotPassword{"/forgot-password"};
// The page also reads portal_setup and school from the query, which must be appended to this path.
inline constexpr QLatin1StringView resetPassword{"/reset-password"};
// The page for a single invitation; it reads the query values invitation and token.
inline constexpr QLatin1StringView teacherInvitation{"/teacher-invitation"};
inline constexpr QLatin1StringView manual{"/manual"};
// Begins with the same text as portal, so a prefix test for "/portal" would match it as well.
inline constexpr QLatin1StringView portalLogin{"/portal-login"};
inline constexpr QLatin1StringView portal{"/portal"};

// Inside the workspace shell.
inline constexpr QLatin1StringView about{"/about"};
inline constexpr QLatin1StringView dashboard{"/dashboard"};
inline constexpr QLatin1StringView admissions{"/admissions"};
inline constexpr QLatin1StringView students{"/students"};
inline constexpr QLatin1StringView classLearners{"/class-learners"};
inline constexpr QLatin1StringView teachers{"/teachers"};
inline constexpr QLatin1StringView staff{"/staff"};
inline constexpr QLatin1StringView classes{"/classes"};
inline constexpr QLatin1StringView subjects{"/subjects"};
inline constexpr QLatin1StringView teacherWorkspace{"/teacher-workspace"};
inline constexpr QLatin1StringView assignments{"/assignments"};
inline constexpr QLatin1StringView assessments{"/assessments"};
inline constexpr QLatin1StringView mocks{"/mocks"};
inline constexpr QLatin1StringView elections{"/elections"};
inline constexpr QLatin1StringView schoolHouses{"/school-houses"};
inline constexpr QLatin1StringView questionBank{"/question-bank"};
inline constexpr QLatin1StringView aiQuestionGenerator{"/ai-question-generator"};
inline constexpr QLatin1StringView exams{"/exams"};
inline constexpr QLatin1StringView examSchedule{"/exam-schedule"};
// Accepts an optional period in the query, as results does.
inline constexpr QLatin1StringView marks{"/marks"};
inline constexpr QLatin1StringView results{"/results"};
inline constexpr QLatin1StringView termFinalization{"/term-finalization"};
inline constexpr QLatin1StringView attendance{"/attendance"};
inline constexpr QLatin1StringView gesStatistics{"/ges-statistics"};
inline constexpr QLatin1StringView reports{"/reports"};
inline constexpr QLatin1StringView reportCard{"/report-card"};
inline constexpr QLatin1StringView analytics{"/analytics"};
inline constexpr QLatin1StringView timetable{"/timetable"};
inline constexpr QLatin1StringView notifications{"/notifications"};
inline constexpr QLatin1StringView smsManagement{"/sms-management"};
inline constexpr QLatin1StringView communications{"/communications"};
inline constexpr QLatin1StringView fees{"/fees"};
inline constexpr QLatin1StringView feeStatements{"/fee-statements"};
inline constexpr QLatin1StringView payroll{"/payroll"};
inline constexpr QLatin1StringView library{"/library"};
// A workspace path although it begins with "/portal": code that tells the portal from the
// workspace must compare the whole path.
inline constexpr QLatin1StringView portalAccess{"/portal-access"};
inline constexpr QLatin1StringView promotion{"/promotion"};
inline constexpr QLatin1StringView settings{"/settings"};
inline constexpr QLatin1StringView admin{"/admin"};
// Shows the same manual page as manual above, but inside the shell.
inline constexpr QLatin1StringView help{"/help"};

} // namespace velmora::app::paths
