// The workspace menus: each role's visible entries in order, section headers, the current entry.
#include "app/routes.h"
#include "app/shell/app_shell_menu.h"
#include "app/shell/app_shell_navigation.h"
#include "app/theme/app_colors.h"
#include "app/theme/app_resources.h"
#include "app/theme/app_theme.h"
#include "tests/app/shell/role_menus.h"
#include "tests/app/shell/shell_harness.h"
#include "tests/support/layout_settles.h"
#include "tests/support/widget_finder.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velmora;
using app::AppShellNavigation;
using app::ShellNavigationState;
using test::schoolAdminMenu;
using test::teacherMenu;
using test::without;

namespace {

// Draws the navigation on its own, without shell or router, and returns only the texts, since the
// widget is gone when the function ends.
QStringList shownMenu(const QString& role, bool withHeaders = false) {
    ShellNavigationState state;
    state.role = role;
    state.menu = app::shellMenuFor(role);
    AppShellNavigation navigation(state);
    navigation.resize(268, 2000);
    navigation.show();
    return test::visibleMenu(&navigation, withHeaders);
}

// A role and the labels it must show, in order.
struct MenuCase {
    const char* role;
    QStringList entries;
};

} // namespace

TEST(ShellMenu, ShowsEachRolesEntriesInOrder) {
    // A role without a menu of its own, such as bursar, sees the administrator's menu minus these
    // two labels, which makes 37 entries. An empty role is treated the same way.
    const QStringList otherRoleMenu = without(schoolAdminMenu, {"SMS Management", "School Houses"});
    const QList<MenuCase> cases = {
        {"platform_admin", test::platformMenu},
        {"teacher", teacherMenu},
        {"class_teacher", teacherMenu},
        {"school_admin", schoolAdminMenu},
        {"bursar", otherRoleMenu},
        {"", otherRoleMenu}, // no profile loaded
    };
    for (const MenuCase& menuCase : cases) {
        SCOPED_TRACE(menuCase.role);
        EXPECT_EQ(shownMenu(QString::fromLatin1(menuCase.role)), menuCase.entries);
    }
    // The comparison above would still pass if an entry were added to both the real menu and the
    // expected list. The fixed counts make such a change deliberate.
    EXPECT_EQ(teacherMenu.size(), 16);
    EXPECT_EQ(schoolAdminMenu.size(), 39);
}

TEST(ShellMenu, HeadsEachSectionOnceWhereItFirstAppears) {
    const QStringList shown = shownMenu(QStringLiteral("school_admin"), true);
    QStringList headers;
    for (const QString& text : shown) {
        // Headers are told apart by being all capitals. "SMS Management" has small letters and so
        // counts as an entry, while the "&" in "ASSESSMENT & RESULTS" has no case and does not
        // matter.
        if (text == text.toUpper())
            headers.append(text);
    }
    EXPECT_EQ(headers, QStringList({"OVERVIEW", "PEOPLE", "ACADEMICS", "ASSESSMENT & RESULTS",
                                    "TOOLS", "ADMINISTRATION", "SCHOOL SETUP"}));
    // The header must stand directly before its first entry. If it were missing, its index of -1
    // would give 0 here, which is not where the entry stands, so the check fails then too.
    EXPECT_EQ(shown.indexOf("TOOLS") + 1, shown.indexOf("AI Question Generator"));
    EXPECT_EQ(shown.indexOf("SCHOOL SETUP") + 1, shown.indexOf("School Setup"));
    // "My class learners" belongs to no section and gets no header.
    const QStringList teacher = shownMenu(QStringLiteral("teacher"), true);
    EXPECT_EQ(teacher.mid(0, 4),
              QStringList({"OVERVIEW", "Dashboard", "My class learners", "ACADEMICS"}));
}

TEST(ShellMenu, CurrentEntryIsTheFirstMatchingRouteElseTheFirst) {
    const auto admin = app::shellMenuFor(QStringLiteral("school_admin"));
    EXPECT_EQ(admin[app::currentShellEntry(admin, QStringLiteral("/marks"))].label,
              QStringLiteral("Marks entry"));
    // The administrator has no such entry, so the result falls back to 0, the same value a match
    // on the first entry gives.
    EXPECT_EQ(app::currentShellEntry(admin, QStringLiteral("/class-learners")), 0);
    const auto teacher = app::shellMenuFor(QStringLiteral("teacher"));
    EXPECT_EQ(teacher[app::currentShellEntry(teacher, QStringLiteral("/class-learners"))].label,
              QStringLiteral("My class learners"));
}

TEST(ShellMenu, EntriesAreCompactAndReadableWithTheTheme) {
    // The resources come first, before the theme is applied.
    app::initResources();
    app::AppTheme::apply(*qApp);
    ShellNavigationState state;
    state.role = QStringLiteral("school_admin");
    state.menu = app::shellMenuFor(state.role);
    // Marks the second entry, "Admissions", as current, so the loop below measures a highlighted
    // entry as well as plain ones.
    state.current = 1;
    AppShellNavigation navigation(state);
    navigation.resize(268, 900);
    navigation.show();
    // The heights mean nothing until the layout has settled, so the test stops here if it does
    // not.
    ASSERT_TRUE(test::layoutSettles(&navigation));
    const QColor sidebar = app::colors::argb(app::colors::sidebar);
    // Each button must fit between two limits: with a font 16 pixels high, for example, anything
    // from 26 to 40 pixels passes.
    for (QPushButton* entry : navigation.findChildren<QPushButton*>()) {
        SCOPED_TRACE(test::visibleText(entry).toStdString());
        // Tall enough for its text, short enough for most of the menu to fit.
        EXPECT_GE(entry->height(), entry->fontMetrics().height() + 10);
        EXPECT_LE(entry->height(), 40);
        // Contrast of the drawn text against the sidebar, as WCAG counts it.
        EXPECT_GE(test::contrastRatio(entry->palette().color(QPalette::ButtonText), sidebar), 4.5);
    }
    // The application object outlives this test, so its style sheet is taken off again before
    // other tests draw their widgets.
    qApp->setStyleSheet(QString());
}
