// The route table: every route builds a page that shows the route's title, paths are unique,
// every menu entry has an icon of the theme, and each role's menu is drawn with the labels of
// documented_menus.h, in that order, each beside its icon.
#include "app/routes.h"
#include "app/shell/app_shell_navigation.h"
#include "app/theme/app_resources.h"
#include "app/theme/icons.h"
#include "tests/app/shell/documented_menus.h"
#include "tests/app/shell/shell_harness.h"
#include "tests/support/widget_finder.h"

#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace velmora;
using app::AppRoute;

TEST(Routes, EveryRouteBuildsAPageThatShowsItsTitle) {
    app::initResources();
    QSet<QString> seen;
    for (const AppRoute& route : app::appRoutes()) {
        const QString path(route.path);
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(seen.contains(path)) << "declared twice";
        seen.insert(path);
        ASSERT_FALSE(route.title.isEmpty());
        std::unique_ptr<QWidget> page(app::buildPage(router::Location(path)));
        ASSERT_NE(page, nullptr);
        page->resize(1100, 760);
        page->show();
        EXPECT_FALSE(test::findWidgetsByText(page.get(), route.title).isEmpty())
            << "the page does not show " << route.title.toStdString();
    }
    EXPECT_EQ(app::buildPage(router::Location(QStringLiteral("/no-such-page"))), nullptr);
}

TEST(Routes, MenuEntriesHaveALabelASectionOrNoneAndAnIconOfTheTheme) {
    for (const AppRoute& route : app::appRoutes()) {
        SCOPED_TRACE(QString(route.path).toStdString());
        if (!route.inWorkspace()) {
            EXPECT_TRUE(route.menuLabel.isEmpty());
            continue;
        }
        EXPECT_FALSE(route.menuLabel.isEmpty());
        EXPECT_TRUE(app::theme::hasIcon(route.icon)) << route.icon.toStdString();
    }
}

TEST(Routes, EachRolesMenuIsDrawnWithTheDocumentedLabelsEachBesideItsIcon) {
    const QStringList schoolAdmin = test::schoolAdminMenu;
    const QStringList otherRoles = test::without(schoolAdmin, {"SMS Management", "School Houses"});
    const QList<std::pair<const char*, QStringList>> cases = {
        {"platform_admin", test::platformMenu},
        {"teacher", test::teacherMenu},
        {"class_teacher", test::teacherMenu},
        {"school_admin", schoolAdmin},
        {"bursar", otherRoles},
        {"", otherRoles},
    };
    for (const auto& [role, documented] : cases) {
        SCOPED_TRACE(role);
        app::ShellNavigationState state;
        state.role = QString::fromLatin1(role);
        state.menu = app::shellMenuFor(state.role);
        app::AppShellNavigation navigation(state);
        navigation.resize(268, 2400);
        navigation.show();
        EXPECT_EQ(test::visibleMenu(&navigation), documented);
        for (QPushButton* entry : navigation.findChildren<QPushButton*>())
            EXPECT_FALSE(entry->icon().isNull()) << test::visibleText(entry).toStdString();
    }
}
