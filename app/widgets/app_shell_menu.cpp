/*
 * Holds the navigation menus as fixed tables and answers three questions about them: which entries
 * a role gets, which section a route belongs to, and which entry is current for a path. The role
 * picks one of three lists, and the administrator list is then trimmed for those who aren't school
 * administrators. Routes are the key that ties it all together: the trimming, the sections and the
 * current entry compare them as exact text, so a route must be spelled the same in each table.
 */
#include "widgets/app_shell_menu.h"

#include <QHash>

namespace velmora::app {

namespace {

struct MenuRow {
    const char* label;
    const char* route;
};

// Turns a table of literals into entries and keeps their order, which is also the order that
// decides the fallback entry. Labels are read as UTF-8 and so may hold any character, while routes
// must stay within Latin-1.
QList<ShellMenuEntry> entries(std::initializer_list<MenuRow> rows) {
    QList<ShellMenuEntry> menu;
    for (const MenuRow& row : rows)
        menu.append({QString::fromUtf8(row.label), QString::fromLatin1(row.route)});
    return menu;
}

QList<ShellMenuEntry> platformMenu() {
    return entries({{"Platform Home", "/dashboard"},
                    {"Notifications", "/notifications"},
                    {"Help & User Manual", "/help"}});
}

// The dashboard has to stay first here, as in the other menus, because currentShellEntry falls
// back to entry 0.
QList<ShellMenuEntry> teacherMenu() {
    return entries({{"Dashboard", "/dashboard"},
                    {"My class learners", "/class-learners"},
                    {"Teacher Workspace", "/teacher-workspace"},
                    {"Timetable", "/timetable"},
                    {"Assessments", "/assessments"},
                    {"Examination Papers", "/exams"},
                    {"Basic 9 Mocks", "/mocks"},
                    {"Exam Schedule", "/exam-schedule"},
                    {"AI Question Generator", "/ai-question-generator"},
                    {"Question Bank Review", "/question-bank"},
                    {"Marks entry", "/marks"},
                    {"Results", "/results"},
                    {"Attendance", "/attendance"},
                    {"Notifications", "/notifications"},
                    {"Help & User Manual", "/help"},
                    {"About Velmora", "/about"}});
}

// Written as the full list of a school administrator; for other roles, entries are taken out
// afterwards, so that the order is kept in one place.
QList<ShellMenuEntry> administratorMenu(bool schoolAdmin) {
    QList<ShellMenuEntry> menu = entries({{"Dashboard", "/dashboard"},
                                          {"Admissions", "/admissions"},
                                          {"Students", "/students"},
                                          {"School Houses", "/school-houses"},
                                          {"Teachers", "/teachers"},
                                          {"Staff & HR", "/staff"},
                                          {"Classes", "/classes"},
                                          {"Subjects", "/subjects"},
                                          {"Assignments", "/assignments"},
                                          {"Timetable", "/timetable"},
                                          {"Teacher Workspace", "/teacher-workspace"},
                                          {"Assessments", "/assessments"},
                                          {"Examination Papers", "/exams"},
                                          {"Basic 9 Mocks", "/mocks"},
                                          {"Exam Schedule", "/exam-schedule"},
                                          {"AI Question Generator", "/ai-question-generator"},
                                          {"Question Bank Review", "/question-bank"},
                                          {"Marks entry", "/marks"},
                                          {"Results", "/results"},
                                          {"Term Finalization", "/term-finalization"},
                                          {"Attendance", "/attendance"},
                                          {"Reports", "/reports"},
                                          {"GES Statistics", "/ges-statistics"},
                                          {"Report Card", "/report-card"},
                                          {"Analytics", "/analytics"},
                                          {"Notifications", "/notifications"},
                                          {"School Communications", "/communications"},
                                          {"SMS Management", "/sms-management"},
                                          {"Fees & Finance", "/fees"},
                                          {"Payroll", "/payroll"},
                                          {"Fee Statements", "/fee-statements"},
                                          {"School Setup", "/settings"},
                                          {"Student Promotion", "/promotion"},
                                          {"Student Elections", "/elections"},
                                          {"Administration", "/admin"},
                                          {"Portal Access", "/portal-access"},
                                          {"School Library", "/library"},
                                          {"Help & User Manual", "/help"},
                                          {"About Velmora", "/about"}});
    // Entries are matched by route and not by label, so a label can be reworded freely, but a
    // changed route must be changed here too or the entry would reappear for every role that gets
    // this list.
    if (!schoolAdmin) {
        menu.removeIf([](const ShellMenuEntry& entry) {
            return entry.route == QLatin1String("/sms-management") ||
                   entry.route == QLatin1String("/school-houses");
        });
    }
    return menu;
}

// The table is written by section, which is easy to read and extend, and turned round into a
// lookup by route: "/fees" leads to "Administration".
QHash<QString, QString> sectionsByRoute() {
    const QList<QPair<const char*, QStringList>> sections = {
        {"Overview", {"/dashboard"}},
        {"People", {"/admissions", "/students", "/teachers", "/staff", "/school-houses"}},
        {"Academics",
         {"/classes", "/subjects", "/assignments", "/timetable", "/teacher-workspace"}},
        {"Assessment & Results",
         {"/assessments", "/mocks", "/exams", "/exam-schedule", "/marks", "/results",
          "/term-finalization", "/attendance", "/reports", "/ges-statistics", "/report-card",
          "/analytics"}},
        {"Tools",
         {"/ai-question-generator", "/question-bank", "/notifications", "/about", "/help"}},
        {"School Setup", {"/settings"}},
        {"Administration",
         {"/promotion", "/admin", "/portal-access", "/communications", "/sms-management", "/fees",
          "/payroll", "/fee-statements", "/library", "/elections"}},
    };
    QHash<QString, QString> byRoute;
    for (const auto& [section, routes] : sections) {
        // A route belongs to one section: if it were listed under two, the later insert would
        // replace the earlier one.
        for (const QString& route : routes)
            byRoute.insert(route, QString::fromUtf8(section));
    }
    return byRoute;
}

} // namespace

bool isTeacherRole(const QString& role) {
    return role == QLatin1String("teacher") || role == QLatin1String("class_teacher");
}

// Any role that is neither platform_admin nor one of the two teacher roles, an empty one included,
// ends at the administrator list, and only school_admin gets it untrimmed. The comparison is
// case-sensitive.
QList<ShellMenuEntry> shellMenuFor(const QString& role) {
    if (role == QLatin1String("platform_admin"))
        return platformMenu();
    if (isTeacherRole(role))
        return teacherMenu();
    return administratorMenu(role == QLatin1String("school_admin"));
}

QString shellSectionFor(const QString& route) {
    // The table is built on the first call and kept for the rest of the run. A route that isn't in
    // it gives an empty string.
    static const QHash<QString, QString> sections = sectionsByRoute();
    return sections.value(route);
}

// The path must equal a route in full: "/students" finds its entry, but "/students/12" doesn't and
// gives 0. As 0 is also the answer for an empty menu, a caller that indexes with the result must
// pass a menu with at least one entry.
qsizetype currentShellEntry(const QList<ShellMenuEntry>& menu, const QString& path) {
    for (qsizetype i = 0; i < menu.size(); ++i) {
        if (menu[i].route == path)
            return i;
    }
    return 0;
}

} // namespace velmora::app
