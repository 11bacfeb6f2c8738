// The shell's frame without a signed-in user: the layouts by window width, the drawer, the title
// and highlight, the school published by another screen, the suspended page, the logo and the
// help menu.
#include "app/core/common/value_notifier.h"
#include "app/core/school/admin_service.h"
#include "app/core/school/school_branding_state.h"
#include "app/shell/app_shell.h"
#include "app/widgets/input_rules.h"
#include "app/widgets/modal_bottom_sheet.h"
#include "app/widgets/school_logo.h"
#include "app/widgets/suspended_school_page.h"
#include "app/widgets/velmora_support_sheet.h"
#include "tests/app/shell/shell_harness.h"
#include "tests/support/local_http_server.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QAction>
#include <QJsonObject>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velmora;
using app::school::AdminService;
using test::ShellHarness;

namespace {

// Leaves the process-wide school and branding revision as each test found them.
class ShellFrameTest : public ::testing::Test {
protected:
    // Runs after the test body has returned, when the harness declared there is already destroyed,
    // so these resets redraw no shell. Both values outlive a single test: without the reset, a
    // suspended school or a raised revision would still be set when the next test starts.
    void TearDown() override {
        AdminService::schoolProfileNotifier().setValue(QVariant());
        app::school::schoolBrandingRevision().setValue(0);
    }

    // Stands in for another screen that has saved the school: it sets the shared notifier, then
    // gives the event loop time to carry the change to whoever listens.
    void publishSchool(const QJsonObject& school) {
        AdminService::schoolProfileNotifier().setValue(QVariant(school));
        // The condition is never true, so this is a fixed pause of 30 ms and its result means
        // nothing. What the shell should look like afterwards differs by test, so each test makes
        // its own wait or check.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(30));
    }
};

} // namespace

// Pins both sides of the limit: 1000 pixels still gets the sidebar, 999 already gets the drawer.
TEST_F(ShellFrameTest, UsesTheSidebarFromAThousandPixelsAndTheDrawerBelow) {
    ShellHarness harness(1000);
    app::AppShell* shell = harness.open(QStringLiteral("/dashboard"));
    EXPECT_TRUE(shell->usesWideLayout());
    EXPECT_NE(test::visibleChild(shell, QStringLiteral("shellNavigation")), nullptr);
    EXPECT_EQ(test::buttonWithTooltip(shell, QStringLiteral("Open menu")), nullptr);

    harness.resizeTo(999);
    // The shell redraws for the new width on a later turn of the event loop.
    ASSERT_TRUE(test::waitUntil([&] {
        return !shell->usesWideLayout() &&
               test::buttonWithTooltip(shell, QStringLiteral("Open menu")) != nullptr;
    }));
    EXPECT_EQ(test::visibleChild(shell, QStringLiteral("shellNavigation")), nullptr);
    // In the narrow layout the top bar shows the application's name on the dashboard, not the
    // entry's label.
    EXPECT_EQ(test::shellTitle(shell), QStringLiteral("Velmora"));
    QToolButton* openMenu = test::buttonWithTooltip(shell, QStringLiteral("Open menu"));
    ASSERT_NE(openMenu, nullptr);
    // The click runs its handler before it returns, and the drawer is looked up straight away
    // without a wait, so the handler itself has to show it.
    openMenu->click();
    QWidget* drawer = test::visibleChild(shell, QStringLiteral("shellDrawer"));
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(test::highlightedEntry(drawer), QStringLiteral("Dashboard"));

    // Choosing an entry closes the drawer first, then moves.
    ASSERT_TRUE(test::clickText(drawer, QStringLiteral("Marks entry")));
    // The move and the closing of the drawer may both finish after the click has returned, so each
    // gets its own wait.
    EXPECT_TRUE(test::waitUntil([&] { return harness.currentPath() == "/marks"; }));
    EXPECT_TRUE(
        test::waitUntil([&] { return !test::visibleChild(shell, QStringLiteral("shellDrawer")); }));
    EXPECT_TRUE(test::showsText(shell, QStringLiteral("Page /marks")));
}

// The default harness width of 1100 gives the wide layout, where the title and the highlight both
// follow the current route.
TEST_F(ShellFrameTest, TitlesAndHighlightsTheCurrentEntry) {
    ShellHarness harness;
    app::AppShell* shell = harness.open(QStringLiteral("/marks"));
    QWidget* navigation = test::visibleChild(shell, QStringLiteral("shellNavigation"));
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(test::shellTitle(shell), QStringLiteral("Marks entry"));
    EXPECT_EQ(test::highlightedEntry(navigation), QStringLiteral("Marks entry"));

    // Not in the administrator's menu: the first entry stands for it.
    harness.open(QStringLiteral("/class-learners"));
    // Looked up again after the move, so this test does not depend on the sidebar widget surviving
    // it. The scrolling test below is the one that requires the same widget.
    navigation = test::visibleChild(shell, QStringLiteral("shellNavigation"));
    EXPECT_EQ(test::shellTitle(shell), QStringLiteral("Dashboard"));
    EXPECT_EQ(test::highlightedEntry(navigation), QStringLiteral("Dashboard"));
    EXPECT_TRUE(test::showsText(shell, QStringLiteral("Page /class-learners")));

    // The label and the path differ: "School Setup" leads to /settings.
    ASSERT_TRUE(test::clickText(navigation, QStringLiteral("School Setup")));
    EXPECT_TRUE(test::waitUntil([&] { return harness.currentPath() == "/settings"; }));
}

// Return on a focused menu entry opens its page, as Space does, in the sidebar and in the drawer,
// and on the button that opens the drawer.
TEST_F(ShellFrameTest, ReturnOnAFocusedMenuEntryOpensIt) {
    // Installed on the application rather than on the shell, and before the first key is sent, so
    // that the rules cover the sidebar, the menu button and the drawer alike.
    app::InputRules::install(*qApp);
    ShellHarness harness;
    app::AppShell* shell = harness.open(QStringLiteral("/dashboard"));
    QWidget* navigation = test::visibleChild(shell, QStringLiteral("shellNavigation"));
    ASSERT_NE(navigation, nullptr);
    QWidget* marks = test::findWidgetByText(navigation, QStringLiteral("Marks entry"));
    ASSERT_NE(marks, nullptr);
    // Focus is given with the Tab reason, as when a user reaches the entry from the keyboard. The
    // key press then goes to this very widget.
    marks->setFocus(Qt::TabFocusReason);
    QTest::keyClick(marks, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return harness.currentPath() == "/marks"; }));

    harness.resizeTo(999);
    // Filled in by the wait below, so once the wait succeeds it points to the button found on the
    // last try. The drawer further down is found in the same way.
    QToolButton* openMenu = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        openMenu = test::buttonWithTooltip(shell, QStringLiteral("Open menu"));
        return openMenu != nullptr;
    }));
    openMenu->setFocus(Qt::TabFocusReason);
    QTest::keyClick(openMenu, Qt::Key_Return);
    QWidget* drawer = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        drawer = test::visibleChild(shell, QStringLiteral("shellDrawer"));
        return drawer != nullptr;
    }));
    QWidget* setup = test::findWidgetByText(drawer, QStringLiteral("School Setup"));
    ASSERT_NE(setup, nullptr);
    setup->setFocus(Qt::TabFocusReason);
    QTest::keyClick(setup, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return harness.currentPath() == "/settings"; }));
}

// The shell takes over a published school without being reopened: its stored school is checked
// first, then the texts drawn from it.
TEST_F(ShellFrameTest, FollowsTheSchoolAnotherScreenPublishes) {
    ShellHarness harness;
    app::AppShell* shell = harness.open(QStringLiteral("/dashboard"));
    publishSchool({{"name", "Hill School"}, {"school_code", "HS-01"}});
    EXPECT_EQ(shell->school().value("name").toString(), QStringLiteral("Hill School"));
    // The stored school can be ahead of the drawing, so the school code gets a wait of its own.
    EXPECT_TRUE(test::waitUntil([&] { return test::showsText(shell, QStringLiteral("HS-01")); }));
    // Asks only that the name is drawn at least once, since more than one widget may show it.
    EXPECT_FALSE(test::findWidgetsByText(shell, QStringLiteral("Hill School")).isEmpty());
}

TEST_F(ShellFrameTest, SuspendedSchoolShowsOnlyTheSuspendedPage) {
    ShellHarness harness;
    app::AppShell* shell = harness.open(QStringLiteral("/dashboard"));
    // The reason is two spaces, which must count as no reason at all. That is why "Reason:" is
    // expected nowhere in the shell below.
    publishSchool(
        {{"name", "Hill School"}, {"platform_status", "suspended"}, {"suspension_reason", "  "}});
    ASSERT_TRUE(test::waitUntil(
        [&] { return test::visibleChild(shell, QStringLiteral("suspendedSchoolPage")); }));
    QWidget* page = test::visibleChild(shell, QStringLiteral("suspendedSchoolPage"));
    EXPECT_TRUE(test::showsText(page, QStringLiteral("School workspace suspended")));
    EXPECT_TRUE(test::showsText(page, QStringLiteral("Hill School")));
    EXPECT_FALSE(test::showsText(shell, QStringLiteral("Reason:")));
    // The suspended page replaces the whole frame: the sidebar, the help button and the routed
    // page must all be out of sight, not merely covered by a message.
    EXPECT_EQ(test::visibleChild(shell, QStringLiteral("shellNavigation")), nullptr);
    EXPECT_EQ(test::buttonWithTooltip(shell, QStringLiteral("Help and support")), nullptr);
    EXPECT_FALSE(test::showsText(shell, QStringLiteral("Page /dashboard")));

    // Nobody is signed in here, so signing out only leaves the workspace.
    ASSERT_TRUE(test::clickText(page, QStringLiteral("Sign out")));
    // /login is the harness's one route outside the shell, so reaching it proves that the
    // workspace was left.
    EXPECT_TRUE(test::waitUntil([&] { return harness.currentPath() == "/login"; }));
}

TEST_F(ShellFrameTest, SuspendedPageNamesTheReasonWhenGiven) {
    // Built directly, without a shell or router, because only its texts matter here. The spaces
    // around the reason are trimmed: " Unpaid fees " is shown as "Reason: Unpaid fees".
    app::SuspendedSchoolPage named(QStringLiteral("Hill School"), QStringLiteral(" Unpaid fees "));
    named.show();
    EXPECT_TRUE(test::showsText(&named, QStringLiteral("Reason: Unpaid fees")));
    EXPECT_TRUE(test::showsText(
        &named, QStringLiteral("Velmora has temporarily suspended access to this school "
                               "workspace. School data remains retained.")));
    // The braces matter: with parentheses this line would declare a function instead of creating a
    // page.
    app::SuspendedSchoolPage unnamed{QString(), QString()};
    unnamed.show();
    // An empty school name falls back to the word "School".
    EXPECT_FALSE(test::findWidgetsByText(&unnamed, QStringLiteral("School")).isEmpty());
    EXPECT_FALSE(test::showsText(&unnamed, QStringLiteral("Reason:")));
}

TEST_F(ShellFrameTest, LogoAddressCarriesTheBrandingRevision) {
    // The revision is added as one more query item, so a new revision gives the same picture a
    // different address. An address that already has a query gets "&_brand=4", one without gets
    // "?_brand=0", outer spaces are trimmed, and a blank address stays empty instead of turning
    // into a bare query.
    EXPECT_EQ(app::SchoolLogo::brandedAddress(QStringLiteral("https://cdn.example/l.png?x=1"), 4),
              QUrl(QStringLiteral("https://cdn.example/l.png?x=1&_brand=4")));
    EXPECT_EQ(app::SchoolLogo::brandedAddress(QStringLiteral(" https://cdn.example/l.png "), 0),
              QUrl(QStringLiteral("https://cdn.example/l.png?_brand=0")));
    EXPECT_TRUE(app::SchoolLogo::brandedAddress(QStringLiteral("  "), 2).isEmpty());

    // Must be set before the logo is built, because the address is read right after construction.
    // The revision of 3 then shows up as "_brand=3".
    app::school::schoolBrandingRevision().setValue(3);
    app::SchoolLogo logo({{"logo_url", "https://cdn.example/l.png"}}, 38);
    EXPECT_EQ(logo.address(), QUrl(QStringLiteral("https://cdn.example/l.png?_brand=3")));
}

TEST_F(ShellFrameTest, LogoFallsBackToTheAppIcon) {
    // Without a logo_url there is nothing to fetch, so the icon is there at once and no loading
    // state is passed through.
    app::SchoolLogo none(QJsonObject{}, 38);
    EXPECT_FALSE(none.isLoading());
    EXPECT_TRUE(none.showsAppIcon());

    app::SchoolLogo unreachable(
        {{"logo_url",
          test::LocalHttpServer::unreachableUrl(QStringLiteral("/logo.png")).toString()}},
        38);
    // Has to be checked before the event loop runs again: the failed request is only noticed in
    // the wait below, which ends the loading state and leaves the icon.
    EXPECT_TRUE(unreachable.isLoading());
    EXPECT_TRUE(test::waitUntil([&] { return !unreachable.isLoading(); }));
    EXPECT_TRUE(unreachable.showsAppIcon());
}

TEST_F(ShellFrameTest, HelpMenuOpensTheChosenSheetForTheCurrentRoute) {
    ShellHarness harness;
    app::AppShell* shell = harness.open(QStringLiteral("/settings"));
    publishSchool({{"name", " Hill School "}});
    QToolButton* help = test::buttonWithTooltip(shell, QStringLiteral("Help and support"));
    ASSERT_NE(help, nullptr);
    // The menu is looked up right after the click, so it has to open without blocking. A menu run
    // modally would hold the test inside this call.
    help->click();
    auto* menu = shell->findChild<QMenu*>(QStringLiteral("shellHelpMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
        items.append(action->text());
    EXPECT_EQ(items, QStringList({"Ask Velmora", "Contact support"}));
    // Picks "Contact support", the second item, through its action instead of a mouse click.
    menu->actions().at(1)->trigger();
    // Searched from the window, because the sheet need not be a descendant of the shell.
    auto* sheet = harness.window.findChild<app::VelmoraSupportSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->route(), QStringLiteral("/settings"));
    // With nobody signed in there is no role to pass on, and the sheet is given "staff". The
    // school name arrives trimmed although it was published with spaces around it.
    EXPECT_EQ(sheet->role(), QStringLiteral("staff"));
    EXPECT_EQ(sheet->schoolName(), QStringLiteral("Hill School"));
    // Triggering an action from code does not close its menu as a mouse click would, so the menu
    // is closed here. The sheet is closed through its window, before the harness goes out of
    // scope.
    menu->close();
    sheet->window()->close();
}

TEST_F(ShellFrameTest, MovingKeepsTheSidebarWhereTheUserScrolledAndShowsTheCurrentEntry) {
    ShellHarness harness(1100);
    // The harness opens 700 pixels high. At 520 the menu is too long for the sidebar, which the
    // scrolling below depends on.
    harness.window.resize(1100, 520);
    app::AppShell* shell = harness.open(QStringLiteral("/dashboard"));
    QWidget* navigation = test::visibleChild(shell, QStringLiteral("shellNavigation"));
    ASSERT_NE(navigation, nullptr);
    auto* list = navigation->findChild<QScrollArea*>();
    ASSERT_NE(list, nullptr);
    // True only when the whole entry lies inside the visible part of the list. Its rectangle is
    // mapped to the viewport first, so the scroll position is taken into account.
    const auto shows = [list](const QString& label) {
        QWidget* entry = test::findWidgetByText(list->widget(), label);
        const QRect inView(entry->mapTo(list->viewport(), QPoint(0, 0)), entry->size());
        return list->viewport()->rect().contains(inView);
    };
    // A precondition: if the last entries were in view from the start, the scrolling checked below
    // would prove nothing.
    ASSERT_FALSE(shows(QStringLiteral("Help & User Manual")));

    harness.open(QStringLiteral("/help"));
    // The same widget must survive the move. A rebuilt sidebar would start at the top again and
    // leave the list pointer dangling.
    EXPECT_EQ(test::visibleChild(shell, QStringLiteral("shellNavigation")), navigation);
    EXPECT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("Help & User Manual")); }));
    const int scrolled = list->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);

    ASSERT_TRUE(test::clickText(list->widget(), QStringLiteral("School Setup")));
    EXPECT_TRUE(test::waitUntil([&] { return harness.currentPath() == "/settings"; }));
    // Waiting for an unchanged value would succeed at once. The fixed pause gives a late redraw
    // the chance to move the list before its position is compared.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(40));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(test::highlightedEntry(navigation), QStringLiteral("School Setup"));
}

TEST_F(ShellFrameTest, TheDrawerStaysOpenWhileTheShellRedraws) {
    ShellHarness harness(900);
    app::AppShell* shell = harness.open(QStringLiteral("/dashboard"));
    test::buttonWithTooltip(shell, QStringLiteral("Open menu"))->click();
    ASSERT_NE(test::visibleChild(shell, QStringLiteral("shellDrawer")), nullptr);
    publishSchool({{"name", "Hill School"}, {"school_code", "HS-01"}});
    // After the school change any visible drawer will do, so it is looked up anew. Across the move
    // below it has to be the same widget.
    QWidget* drawer = test::visibleChild(shell, QStringLiteral("shellDrawer"));
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return test::showsText(drawer, QStringLiteral("HS-01")); }));
    // Moves through the router and not by choosing an entry, so the drawer has no reason to close
    // and must only shift its highlight.
    harness.open(QStringLiteral("/notifications"));
    EXPECT_EQ(test::visibleChild(shell, QStringLiteral("shellDrawer")), drawer);
    EXPECT_EQ(test::highlightedEntry(drawer), QStringLiteral("Notifications"));
    // On a wide window the sidebar takes its place.
    harness.resizeTo(1200);
    EXPECT_TRUE(
        test::waitUntil([&] { return !test::visibleChild(shell, QStringLiteral("shellDrawer")); }));
}
