/*
 * Keeps one table of the application's routes and derives page building, the access rules and the
 * workspace menus from it. buildTable fills the table through the helpers top, work and page;
 * appRoutes builds it on first use and hands out that one instance, and routeFor finds a row by
 * its exact path. The menus are separate ordered lists of paths: shellMenuFor picks one by role,
 * and menuOf joins each path with the label, section and icon of its row. A new page therefore
 * needs a row in the table and, to appear in a menu, its path in the lists as well.
 */
#include "app/routes.h"

#include "app/core/routing/staff_roles.h"
#include "app/features/about/about_velmora_page.h"
#include "app/features/admin/admin_page.h"
#include "app/features/admissions/admissions_page.h"
#include "app/features/ai_question_generator/ai_question_generator_page.h"
#include "app/features/analytics/analytics_page.h"
#include "app/features/assessments/assessments_page.h"
#include "app/features/assignments/assignments_page.h"
#include "app/features/attendance/attendance_page.h"
#include "app/features/auth/account_error_page.h"
#include "app/features/auth/forgot_password_page.h"
#include "app/features/auth/login_page.h"
#include "app/features/auth/pending_teacher_invitations_page.h"
#include "app/features/auth/register_page.h"
#include "app/features/auth/reset_password_page.h"
#include "app/features/auth/school_setup_page.h"
#include "app/features/auth/teacher_invitation_page.h"
#include "app/features/classes/class_learners_page.h"
#include "app/features/classes/classes_page.h"
#include "app/features/communications/communications_page.h"
#include "app/features/dashboard/dashboard_page.h"
#include "app/features/elections/elections_page.h"
#include "app/features/elections/student_vote_page.h"
#include "app/features/exam_schedule/exam_schedule_page.h"
#include "app/features/exams/exams_page.h"
#include "app/features/exams/question_bank_page.h"
#include "app/features/fees/fee_statements_page.h"
#include "app/features/fees/fees_page.h"
#include "app/features/help/help_manual_page.h"
#include "app/features/houses/school_houses_page.h"
#include "app/features/landing/landing_page.h"
#include "app/features/library/library_page.h"
#include "app/features/marks/marks_page.h"
#include "app/features/mocks/mocks_page.h"
#include "app/features/notifications/notifications_page.h"
#include "app/features/payroll/payroll_page.h"
#include "app/features/portal/portal_access_page.h"
#include "app/features/portal/portal_dashboard_page.h"
#include "app/features/portal/portal_login_page.h"
#include "app/features/promotion/promotion_page.h"
#include "app/features/report_card/report_card_page.h"
#include "app/features/reports/reports_page.h"
#include "app/features/results/results_page.h"
#include "app/features/settings/settings_page.h"
#include "app/features/sms/sms_management_page.h"
#include "app/features/staff_hr/staff_hr_page.h"
#include "app/features/statistics/ges_statistics_page.h"
#include "app/features/students/students_page.h"
#include "app/features/subjects/subjects_page.h"
#include "app/features/teacher_workspace/teacher_workspace_page.h"
#include "app/features/teachers/teachers_page.h"
#include "app/features/term_finalization/term_finalization_page.h"
#include "app/features/timetable/timetable_page.h"

namespace velmora::app {

using router::Location;

namespace {

using A = RouteAccess;

// Menu sections.
const QString overview = QStringLiteral("Overview");
const QString people = QStringLiteral("People");
const QString academics = QStringLiteral("Academics");
const QString assessment = QStringLiteral("Assessment & Results");
const QString tools = QStringLiteral("Tools");
const QString schoolSetup = QStringLiteral("School Setup");
// Names a menu section only; A::Administration is the access column and is set apart from it. SMS
// Management, for example, sits in this section but has access A::SchoolAdmin.
const QString administration = QStringLiteral("Administration");

// A page without parameters.
template <typename Page> router::PageBuilder page() {
    // The builder ignores the location, so a page that needs query values gets its own lambda in
    // the table instead. The widget has no parent, so the caller of the builder has to take
    // ownership.
    return [](const Location&) -> QWidget* { return new Page; };
}

// To the page, a missing key and an empty value look alike: both arrive as an empty string.
QString orEmpty(const Location& at, const char* key) {
    return at.queryValue(QString::fromLatin1(key)).value_or(QString());
}

// Keeps a missing key apart from a value that is present: ?school=abc gives "abc", a query without
// school gives std::nullopt.
std::optional<QString> optional(const Location& at, const char* key) {
    return at.queryValue(QString::fromLatin1(key));
}

// A route outside the workspace.
AppRoute top(QLatin1StringView path, const char* title, router::PageBuilder build, A access) {
    // The initialiser is positional and must follow the field order of AppRoute. Section, menu
    // label and icon stay empty, since the menu lists hold workspace routes only.
    return {path, QString::fromUtf8(title), std::move(build), access, {}, {}, {}};
}

// A workspace route whose menu label is shorter than the title its page shows.
AppRoute work(QLatin1StringView path, const char* title, const char* label,
              router::PageBuilder build, A access, const QString& section, const char* icon) {
    // Label and icon are neighbouring QString fields, so swapping them would still compile and put
    // the icon's name in the menu.
    return {path,    QString::fromUtf8(title), std::move(build),         access,
            section, QString::fromUtf8(label), QString::fromLatin1(icon)};
}

// A workspace route; its menu label is its title.
AppRoute work(QLatin1StringView path, const char* title, router::PageBuilder build, A access,
              const QString& section, const char* icon) {
    const QString shown = QString::fromUtf8(title);
    return {path, shown, std::move(build), access, section, shown, QString::fromLatin1(icon)};
}

// The order here does not set the order of a menu: About Velmora is the first workspace row but
// the last entry of the teacher's and the administrator's lists. One page class can serve two
// rows: HelpManualPage gets true on the public manual path and false on the staff help path.
QList<AppRoute> buildTable() {
    return {
        // Outside the workspace.
        top(
            paths::studentVote, "Student election",
            [](const Location& at) -> QWidget* {
                // Both values come from the query; the page is built even when one is missing and
                // then gets an empty string for it.
                return new StudentVotePage(orEmpty(at, "election"), orEmpty(at, "station"));
            },
            A::Everyone),
        top(paths::accountError, "Could not load your account", page<AccountErrorPage>(),
            A::SignedIn),
        top(paths::root, "Velmora", page<LandingPage>(), A::SignedIn),
        top(paths::login, "Welcome back", page<LoginPage>(), A::Public),
        top(paths::schoolSetup, "Set up your school", page<SchoolSetupPage>(), A::SignedIn),
        top(paths::teacherInvitations, "Your school invitation",
            page<PendingTeacherInvitationsPage>(), A::SignedIn),
        top(paths::registerSchool, "Create administrator account", page<RegisterPage>(), A::Public),
        top(paths::forgotPassword, "Reset your password", page<ForgotPasswordPage>(), A::Public),
        top(
            paths::resetPassword, "Choose a new password",
            [](const Location& at) -> QWidget* {
                // Only the exact value "1" turns this on. A missing portal_setup is an empty
                // std::optional, which compares unequal, and so does a value such as "true".
                const bool portalSetup =
                    at.queryValue(QStringLiteral("portal_setup")) == QLatin1String("1");
                // The school is passed on for portal setup only: ?portal_setup=1&school=abc gives
                // the page "abc", while ?school=abc alone gives it std::nullopt.
                return new ResetPasswordPage(portalSetup ? optional(at, "school") : std::nullopt);
            },
            A::Public),
        top(
            paths::teacherInvitation, "Teacher invitation",
            [](const Location& at) -> QWidget* {
                return new TeacherInvitationPage(orEmpty(at, "invitation"), orEmpty(at, "token"));
            },
            A::Public),
        top(
            paths::manual, "Help & User Manual",
            [](const Location&) -> QWidget* { return new HelpManualPage(true); }, A::Public),
        top(
            paths::portalLogin, "Parent & Learner Portal",
            [](const Location& at) -> QWidget* {
                return new PortalLoginPage(optional(at, "error"), optional(at, "school"));
            },
            A::Public),
        top(
            paths::portal, "Parent & Learner Portal",
            [](const Location& at) -> QWidget* {
                return new PortalDashboardPage(optional(at, "school"));
            },
            A::SignedIn),

        // The workspace.
        work(paths::about, "About Velmora", page<AboutVelmoraPage>(), A::AllStaff, tools, "info"),
        work(paths::dashboard, "Dashboard", page<DashboardPage>(), A::AllStaff, overview,
             "dashboard"),
        work(paths::admissions, "Admissions", page<AdmissionsPage>(), A::Administration, people,
             "how_to_reg"),
        work(paths::students, "Students", page<StudentsPage>(), A::Administration, people,
             "school"),
        work(paths::classLearners, "My class learners", page<ClassLearnersPage>(), A::SchoolStaff,
             {}, "groups"),
        work(paths::teachers, "Teachers", page<TeachersPage>(), A::Administration, people,
             "co_present"),
        work(paths::staff, "Staff & HR", page<StaffHrPage>(), A::Administration, people, "badge"),
        work(paths::classes, "Classes & Academic Structure", "Classes", page<ClassesPage>(),
             A::Administration, academics, "class"),
        work(paths::subjects, "Subject Catalogue", "Subjects", page<SubjectsPage>(),
             A::Administration, academics, "menu_book"),
        work(paths::teacherWorkspace, "Teacher Workspace", page<TeacherWorkspacePage>(),
             A::SchoolStaff, academics, "workspaces"),
        work(paths::assignments, "Teacher assignments", "Assignments", page<AssignmentsPage>(),
             A::Administration, academics, "assignment_ind"),
        work(paths::assessments, "Assessments", page<AssessmentsPage>(), A::SchoolStaff, assessment,
             "assignment"),
        work(paths::mocks, "Basic 9 Mock Examinations", "Basic 9 Mocks", page<MocksPage>(),
             A::SchoolStaff, assessment, "quiz"),
        work(paths::elections, "Student elections", "Student Elections", page<ElectionsPage>(),
             A::Administration, administration, "how_to_vote"),
        work(paths::schoolHouses, "School Houses", page<SchoolHousesPage>(), A::SchoolAdmin, people,
             "cottage"),
        work(paths::questionBank, "Question Bank Review", page<QuestionBankPage>(), A::SchoolStaff,
             tools, "library_books"),
        work(paths::aiQuestionGenerator, "AI Question Generator", page<AIQuestionGeneratorPage>(),
             A::SchoolStaff, tools, "auto_awesome"),
        work(paths::exams, "Examination Papers", page<ExamsPage>(), A::SchoolStaff, assessment,
             "description"),
        work(paths::examSchedule, "Examination Schedule", "Exam Schedule", page<ExamSchedulePage>(),
             A::SchoolStaff, assessment, "event"),
        work(
            paths::marks, "Marks Entry", "Marks entry",
            [](const Location& at) -> QWidget* { return new MarksPage(optional(at, "period")); },
            A::SchoolStaff, assessment, "edit_note"),
        work(
            paths::results, "Results",
            [](const Location& at) -> QWidget* { return new ResultsPage(optional(at, "period")); },
            A::SchoolStaff, assessment, "grading"),
        work(paths::termFinalization, "Term Finalization", page<TermFinalizationPage>(),
             A::Administration, assessment, "task_alt"),
        work(paths::attendance, "Attendance", page<AttendancePage>(), A::SchoolStaff, assessment,
             "fact_check"),
        work(paths::gesStatistics, "GES Reports & Statistics", "GES Statistics",
             page<GesStatisticsPage>(), A::Administration, assessment, "query_stats"),
        work(paths::reports, "Reports", page<ReportsPage>(), A::Administration, assessment,
             "summarize"),
        work(paths::reportCard, "Report Cards", "Report Card", page<ReportCardPage>(),
             A::Administration, assessment, "article"),
        work(paths::analytics, "Analytics", page<AnalyticsPage>(), A::Administration, assessment,
             "analytics"),
        work(paths::timetable, "Timetable", page<TimetablePage>(), A::SchoolStaff, academics,
             "calendar_month"),
        work(paths::notifications, "Notifications", page<NotificationsPage>(), A::AllStaff, tools,
             "notifications"),
        work(paths::smsManagement, "SMS Management", page<SmsManagementPage>(), A::SchoolAdmin,
             administration, "sms"),
        work(paths::communications, "School Communications", page<CommunicationsPage>(),
             A::Administration, administration, "campaign"),
        work(paths::fees, "Fees & Finance", page<FeesPage>(), A::Administration, administration,
             "payments"),
        work(paths::feeStatements, "Fee Statements & Receipts", "Fee Statements",
             page<FeeStatementsPage>(), A::Administration, administration, "receipt_long"),
        work(paths::payroll, "Payroll & Salary Management", "Payroll", page<PayrollPage>(),
             A::Administration, administration, "account_balance_wallet"),
        work(paths::library, "School Library", page<LibraryPage>(), A::Administration,
             administration, "local_library"),
        work(paths::portalAccess, "Parent & Learner Access", "Portal Access",
             page<PortalAccessPage>(), A::Administration, administration, "family_restroom"),
        work(paths::promotion, "Student Promotion", page<PromotionPage>(), A::Administration,
             administration, "trending_up"),
        work(paths::settings, "School Setup", page<SettingsPage>(), A::Administration, schoolSetup,
             "settings"),
        work(paths::admin, "Administration", page<AdminPage>(), A::Administration, administration,
             "admin_panel_settings"),
        work(
            paths::help, "Help & User Manual",
            [](const Location&) -> QWidget* { return new HelpManualPage(false); }, A::AllStaff,
            tools, "help"),
    };
}

// The menus: each role's fixed list, in order; a label given here replaces the route's own.
struct MenuItem {
    // Must equal a path of the table exactly. menuOf drops an item without a row and reports
    // nothing, so a mistake here shows only as an absent entry.
    QLatin1StringView path;
    const char* label = nullptr;
};

// The dashboard row is shared with the other menus, so its different name is given on the item;
// changing the row's label would rename it for teachers and administrators too.
const QList<MenuItem> platformMenu{
    {paths::dashboard, "Platform Home"}, {paths::notifications}, {paths::help}};

// These rows have access A::AllStaff or A::SchoolStaff, so the filter in menuOf removes none of
// them. The class learners row has no section and is listed in this menu only.
const QList<MenuItem> teacherMenu{
    {paths::dashboard},    {paths::classLearners}, {paths::teacherWorkspace},
    {paths::timetable},    {paths::assessments},   {paths::exams},
    {paths::mocks},        {paths::examSchedule},  {paths::aiQuestionGenerator},
    {paths::questionBank}, {paths::marks},         {paths::results},
    {paths::attendance},   {paths::notifications}, {paths::help},
    {paths::about}};

// Holds 39 paths. School Houses and SMS Management have access A::SchoolAdmin and are left out for
// other roles, which then get 37 entries. Entries of one section need not be neighbours: two from
// Tools stand between Exam Schedule and Marks entry, which both belong to Assessment & Results.
const QList<MenuItem> administratorMenu{{paths::dashboard},
                                        {paths::admissions},
                                        {paths::students},
                                        {paths::schoolHouses},
                                        {paths::teachers},
                                        {paths::staff},
                                        {paths::classes},
                                        {paths::subjects},
                                        {paths::assignments},
                                        {paths::timetable},
                                        {paths::teacherWorkspace},
                                        {paths::assessments},
                                        {paths::exams},
                                        {paths::mocks},
                                        {paths::examSchedule},
                                        {paths::aiQuestionGenerator},
                                        {paths::questionBank},
                                        {paths::marks},
                                        {paths::results},
                                        {paths::termFinalization},
                                        {paths::attendance},
                                        {paths::reports},
                                        {paths::gesStatistics},
                                        {paths::reportCard},
                                        {paths::analytics},
                                        {paths::notifications},
                                        {paths::communications},
                                        {paths::smsManagement},
                                        {paths::fees},
                                        {paths::payroll},
                                        {paths::feeStatements},
                                        {paths::settings},
                                        {paths::promotion},
                                        {paths::elections},
                                        {paths::admin},
                                        {paths::portalAccess},
                                        {paths::library},
                                        {paths::help},
                                        {paths::about}};

// Turns a list of paths into menu entries in the same order. Of the access levels only
// A::SchoolAdmin is tested, against the caller's flag, so a path added to a list must have an
// access level that fits everyone who is given that list.
ShellMenu menuOf(const QList<MenuItem>& items, bool schoolAdmin) {
    ShellMenu menu;
    for (const MenuItem& item : items) {
        const AppRoute* route = routeFor(item.path);
        if (!route || (route->access == A::SchoolAdmin && !schoolAdmin))
            continue;
        // A label on the item wins over the row's: the platform menu shows "Platform Home" while
        // the page keeps the title "Dashboard". Section and icon come from the row in either case.
        menu.append({item.label ? QString::fromUtf8(item.label) : route->menuLabel,
                     QString(route->path), route->icon, route->section});
    }
    return menu;
}

} // namespace

// Names the three levels outside the shell and counts the rest as staff, so a new RouteAccess
// value is inside the workspace until it is added here. A::Public gives false, A::SchoolStaff
// gives true.
bool AppRoute::inWorkspace() const {
    return access != A::Everyone && access != A::Public && access != A::SignedIn;
}

// The static is built once, on the first call. Building reads the section constants above, which
// are initialised when the module loads, so the first call must not come from another file's
// static initialiser. The table does not change afterwards, which keeps the pointers from routeFor
// valid.
const QList<AppRoute>& appRoutes() {
    static const QList<AppRoute> table = buildTable();
    return table;
}

// Scans the table in order and compares the whole path, case included, with no patterns or
// prefixes. The result points into the table and must not be deleted.
const AppRoute* routeFor(const QString& path) {
    for (const AppRoute& route : appRoutes()) {
        if (route.path == path)
            return &route;
    }
    return nullptr;
}

AccessRules accessRules() {
    QHash<QString, RouteAccess> byPath;
    // Paths have to be unique: insert replaces an earlier entry, so with two rows for one path the
    // later row's access would apply while routeFor still returned the earlier row's page.
    for (const AppRoute& route : appRoutes())
        byPath.insert(QString(route.path), route.access);
    return AccessRules(std::move(byPath));
}

// The last case has no test of its own, so a role that is neither platform administrator nor
// teacher, an unknown one included, gets the administrator's list. This settles only what the menu
// shows; who may open a page comes from accessRules.
ShellMenu shellMenuFor(const QString& role) {
    if (staff_roles::isPlatformAdmin(role))
        return menuOf(platformMenu, false);
    if (staff_roles::isTeacher(role))
        return menuOf(teacherMenu, false);
    // This flag brings School Houses and SMS Management into the menu. The calls above can pass
    // false because their lists hold no A::SchoolAdmin route.
    return menuOf(administratorMenu, staff_roles::isSchoolAdmin(role));
}

// Finds the row by path and hands the whole location to its builder, which may read query values
// such as period. The new page has no parent, so the caller owns it.
QWidget* buildPage(const Location& location) {
    const AppRoute* route = routeFor(location.path);
    if (!route)
        return nullptr;
    QWidget* built = route->page(location);
    // Set after construction, so the table's title replaces one that the page's constructor may
    // have set.
    built->setWindowTitle(route->title);
    return built;
}

} // namespace velmora::app
