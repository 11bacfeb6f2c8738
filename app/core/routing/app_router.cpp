/*
 * Builds the application's router from two route tables and connects it to the account's auth
 * events. Each route pairs a path with a function that creates its page from the location; most
 * pages take nothing from it, while a few read query values such as election, token, school or
 * period. Top-level pages stand alone, and the other table is handed over with a function that
 * creates the AppShell. createAppRouter fills one configuration, moves it into the Router and then
 * leads the events to Router::refresh. Building the tables creates no widget: a page is made when
 * its route's function is called.
 */
#include "core/routing/app_router.h"

#include "core/routing/account_error_page.h"
#include "core/routing/account_lookup.h"
#include "core/routing/app_redirect.h"
#include "core/routing/router_refresh_stream.h"
#include "features/about/about_velmora_page.h"
#include "features/admin/admin_page.h"
#include "features/admissions/admissions_page.h"
#include "features/ai_question_generator/ai_question_generator_page.h"
#include "features/analytics/analytics_page.h"
#include "features/assessments/assessments_page.h"
#include "features/assignments/assignments_page.h"
#include "features/attendance/attendance_page.h"
#include "features/auth/forgot_password_page.h"
#include "features/auth/login_page.h"
#include "features/auth/pending_teacher_invitations_page.h"
#include "features/auth/register_page.h"
#include "features/auth/reset_password_page.h"
#include "features/auth/school_setup_page.h"
#include "features/auth/teacher_invitation_page.h"
#include "features/classes/class_learners_page.h"
#include "features/classes/classes_page.h"
#include "features/communications/communications_page.h"
#include "features/dashboard/dashboard_page.h"
#include "features/elections/elections_page.h"
#include "features/elections/student_vote_page.h"
#include "features/exam_schedule/exam_schedule_page.h"
#include "features/exams/exams_page.h"
#include "features/exams/question_bank_page.h"
#include "features/fees/fee_statements_page.h"
#include "features/fees/fees_page.h"
#include "features/help/help_manual_page.h"
#include "features/houses/school_houses_page.h"
#include "features/landing/landing_page.h"
#include "features/library/library_page.h"
#include "features/marks/marks_page.h"
#include "features/mocks/mocks_page.h"
#include "features/notifications/notifications_page.h"
#include "features/payroll/payroll_page.h"
#include "features/portal/portal_access_page.h"
#include "features/portal/portal_dashboard_page.h"
#include "features/portal/portal_login_page.h"
#include "features/promotion/promotion_page.h"
#include "features/report_card/report_card_page.h"
#include "features/reports/ges_statistics_page.h"
#include "features/reports/reports_page.h"
#include "features/results/results_page.h"
#include "features/settings/settings_page.h"
#include "features/sms/sms_management_page.h"
#include "features/staff_hr/staff_hr_page.h"
#include "features/students/students_page.h"
#include "features/subjects/subjects_page.h"
#include "features/teacher_workspace/teacher_workspace_page.h"
#include "features/teachers/teachers_page.h"
#include "features/term_finalization/term_finalization_page.h"
#include "features/timetable/timetable_page.h"
#include "platform/router/router.h"
#include "widgets/app_shell.h"

namespace velmora::app {

using router::Location;
using router::Route;

namespace {

// Makes a route for a page whose constructor needs no arguments. The lambda creates a new Page at
// each call and ignores the location, so query values never reach the page. A page that must read
// one needs its own lambda in the tables, as "/marks" has.
template <typename Page> Route plain(const char* path) {
    return {QString::fromLatin1(path), [](const Location&) -> QWidget* { return new Page; }};
}

// Reads a query value for pages that take a plain QString. A missing key and a key with an empty
// value both come out as an empty string, so the page cannot tell them apart.
QString orEmpty(const Location& location, const char* key) {
    return location.queryValue(QString::fromLatin1(key)).value_or(QString());
}

// Reads a query value for pages that treat its absence as a case of its own: a missing key stays
// nullopt instead of becoming an empty string.
std::optional<QString> optional(const Location& location, const char* key) {
    return location.queryValue(QString::fromLatin1(key));
}

// The routes shown without the workspace shell. A page added here gets no AppShell around it; one
// that belongs in the workspace goes into shellRoutes().
QList<Route> topLevelRoutes() {
    return {
        {QStringLiteral("/student-vote"),
         [](const Location& at) -> QWidget* {
             // Both values are passed even when the link lacks them: "/student-vote" alone creates
             // the page with two empty strings.
             return new StudentVotePage(orEmpty(at, "election"), orEmpty(at, "station"));
         }},
        plain<AccountErrorPage>("/account-error"),
        plain<LandingPage>("/"),
        plain<LoginPage>("/login"),
        plain<SchoolSetupPage>("/school-setup"),
        plain<PendingTeacherInvitationsPage>("/teacher-invitations"),
        plain<RegisterPage>("/register"),
        plain<ForgotPasswordPage>("/forgot-password"),
        {QStringLiteral("/reset-password"),
         [](const Location& at) -> QWidget* {
             // Only the exact text "1" counts. A missing key compares unequal, and so does "true".
             const bool portalSetup =
                 at.queryValue(QStringLiteral("portal_setup")) == QLatin1String("1");
             // The school is passed on only together with the portal flag:
             // "?portal_setup=1&school=ABC" gives "ABC", while "?school=ABC" gives nullopt. With
             // the flag but no school the page gets nullopt as well.
             return new ResetPasswordPage(portalSetup ? optional(at, "school") : std::nullopt);
         }},
        {QStringLiteral("/teacher-invitation"),
         [](const Location& at) -> QWidget* {
             // A link without one of the two values still opens the page, with an empty string in
             // its place.
             return new TeacherInvitationPage(orEmpty(at, "invitation"), orEmpty(at, "token"));
         }},
        {QStringLiteral("/manual"),
         [](const Location&) -> QWidget* { return new HelpManualPage(true); }},
        {QStringLiteral("/portal-login"),
         [](const Location& at) -> QWidget* {
             // Both stay optional, so a plain "/portal-login" hands the page neither an error nor
             // a school.
             return new PortalLoginPage(optional(at, "error"), optional(at, "school"));
         }},
        {QStringLiteral("/portal"),
         [](const Location& at) -> QWidget* {
             return new PortalDashboardPage(optional(at, "school"));
         }},
    };
}

// The routes shown inside the workspace shell. Marks and results take an optional period from the
// query. The help page is the widget that "/manual" also uses, created here with false and there
// with true.
QList<Route> shellRoutes() {
    return {
        plain<AboutVelmoraPage>("/about"),
        plain<DashboardPage>("/dashboard"),
        plain<AdmissionsPage>("/admissions"),
        plain<StudentsPage>("/students"),
        plain<ClassLearnersPage>("/class-learners"),
        plain<TeachersPage>("/teachers"),
        plain<StaffHrPage>("/staff"),
        plain<ClassesPage>("/classes"),
        plain<SubjectsPage>("/subjects"),
        plain<TeacherWorkspacePage>("/teacher-workspace"),
        plain<AssignmentsPage>("/assignments"),
        plain<AssessmentsPage>("/assessments"),
        plain<MocksPage>("/mocks"),
        plain<ElectionsPage>("/elections"),
        plain<SchoolHousesPage>("/school-houses"),
        plain<QuestionBankPage>("/question-bank"),
        plain<AIQuestionGeneratorPage>("/ai-question-generator"),
        plain<ExamsPage>("/exams"),
        plain<ExamSchedulePage>("/exam-schedule"),
        {QStringLiteral("/marks"),
         [](const Location& at) -> QWidget* { return new MarksPage(optional(at, "period")); }},
        {QStringLiteral("/results"),
         [](const Location& at) -> QWidget* { return new ResultsPage(optional(at, "period")); }},
        plain<TermFinalizationPage>("/term-finalization"),
        plain<AttendancePage>("/attendance"),
        plain<GesStatisticsPage>("/ges-statistics"),
        plain<ReportsPage>("/reports"),
        plain<ReportCardPage>("/report-card"),
        plain<AnalyticsPage>("/analytics"),
        plain<TimetablePage>("/timetable"),
        plain<NotificationsPage>("/notifications"),
        plain<SmsManagementPage>("/sms-management"),
        plain<CommunicationsPage>("/communications"),
        plain<FeesPage>("/fees"),
        plain<FeeStatementsPage>("/fee-statements"),
        plain<PayrollPage>("/payroll"),
        plain<LibraryPage>("/library"),
        plain<PortalAccessPage>("/portal-access"),
        plain<PromotionPage>("/promotion"),
        plain<SettingsPage>("/settings"),
        plain<AdminPage>("/admin"),
        {QStringLiteral("/help"),
         [](const Location&) -> QWidget* { return new HelpManualPage(false); }},
    };
}

} // namespace

// Creates the router and gives it to the caller. The lookup stays owned elsewhere and may be null;
// then no auth events are followed.
std::unique_ptr<router::Router> createAppRouter(bool configured, AccountLookup* lookup) {
    router::RouterConfig config;
    config.routes = topLevelRoutes();
    // The shell is given as a function too, so the AppShell is created when the router asks for it
    // and not here.
    config.shell =
        router::ShellRoute{[]() -> router::ShellWidget* { return new AppShell; }, shellRoutes()};
    config.redirect = AppRedirect(configured, lookup);
    config.initialLocation = Location(QStringLiteral("/"));
    config.redirectLimit = 5;
    // The configuration is moved from, so every setting must be made above this line.
    auto appRouter = std::make_unique<router::Router>(std::move(config));
    // RouterRefreshStream connects to the lookup in its constructor, so it is created only when
    // there is one.
    if (configured && lookup) {
        // The router is the parent of the stream, which therefore lives as long as the router and
        // needs no other owner.
        auto* refresh = new RouterRefreshStream(lookup, appRouter.get());
        QObject::connect(refresh, &RouterRefreshStream::changed, appRouter.get(),
                         &router::Router::refresh);
    }
    return appRouter;
}

} // namespace velmora::app
