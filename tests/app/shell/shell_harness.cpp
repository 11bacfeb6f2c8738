/*
 * Puts together a small running application for the shell tests: a window, a router with one page
 * outside the shell and six inside it, and a label in place of each real page. A test moves with
 * open(), which drives the router and returns once the shell has drawn, and then reads the result
 * through the free functions, which search the widget tree by name, property or tooltip. Drawing
 * happens on later turns of the event loop, so the harness waits between an action and a check.
 */
#include "tests/app/shell/shell_harness.h"

#include "app/routes.h"
#include "app/shell/app_shell.h"
#include "platform/router/router.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velmora::test {

namespace {

// The text comes from the location the router passes in, so "/marks" gives "Page /marks" and a
// test can tell which route was really opened.
router::Route labelled(const QString& path) {
    return {path, [](const router::Location& at) -> QWidget* {
                return new QLabel(QStringLiteral("Page ") + at.path);
            }};
}

} // namespace

ShellHarness::ShellHarness(int width) {
    router::RouterConfig config;
    config.routes = {labelled(QStringLiteral("/login"))};
    QList<router::Route> workspace;
    for (const char* path :
         {"/dashboard", "/marks", "/class-learners", "/notifications", "/settings", "/help"})
        workspace.append(labelled(QString::fromLatin1(path)));
    // Routes listed here are drawn inside the shell, while /login above stands alone. The menu is
    // looked up by role through the application's own function, so the tests see the real entries.
    config.shell = router::ShellRoute{
        []() -> router::ShellWidget* { return new app::AppShell(&app::shellMenuFor); }, workspace};
    config.initialLocation = router::Location(QStringLiteral("/dashboard"));
    router = std::make_unique<router::Router>(std::move(config));
    auto* layout = new QVBoxLayout(&window);
    // Without margins the shell is exactly as wide as the window, which the tests at 1000 and 999
    // pixels rely on.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(router->view());
    window.resize(width, 700);
    window.show();
}

// Defined here because the header only declares the router, and deleting it needs the full type.
// Members go in reverse order, so the router is destroyed before the window.
ShellHarness::~ShellHarness() = default;

app::AppShell* ShellHarness::shell() const {
    return router->view()->findChild<app::AppShell*>();
}

QString ShellHarness::currentPath() const {
    return router->currentLocation().path;
}

app::AppShell* ShellHarness::open(const QString& path) {
    router->go(path);
    EXPECT_TRUE(waitUntil([&] { return !router->isNavigating() && shell(); }))
        << path.toStdString();
    // The shell draws on a later turn of the event loop after each move.
    waitUntil([] { return false; }, std::chrono::milliseconds(40));
    // A suspended school has no title to wait for, so its page counts as drawn too.
    EXPECT_TRUE(waitUntil([&] {
        app::AppShell* frame = shell();
        return !frame->isLoading() && (!shellTitle(frame).isEmpty() ||
                                       visibleChild(frame, QStringLiteral("suspendedSchoolPage")));
    })) << path.toStdString();
    return shell();
}

void ShellHarness::resizeTo(int width) {
    // Sets the height back to 700 each time, so a test that needs another height has to resize the
    // window itself.
    window.resize(width, 700);
    waitUntil([] { return false; }, std::chrono::milliseconds(30));
}

QWidget* visibleChild(QWidget* root, const QString& objectName) {
    // Several widgets may carry the same name, for instance a hidden one beside its replacement,
    // so the search goes on until one is really on screen.
    for (auto* widget : root->findChildren<QWidget*>(objectName)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

QString shellTitle(QWidget* shell) {
    auto* title = qobject_cast<QLabel*>(visibleChild(shell, QStringLiteral("shellTitle")));
    return title ? title->text() : QString();
}

QStringList visibleMenu(QWidget* navigation, bool withHeaders) {
    QStringList texts;
    for (QWidget* widget : navigation->findChildren<QWidget*>()) {
        // Asks whether the entry would show inside the navigation, whether or not the navigation
        // itself is on screen. Entries scrolled out of view still count.
        if (!widget->isVisibleTo(navigation))
            continue;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            if (visibleText(button) != QLatin1String("Sign out"))
                texts.append(visibleText(button));
        } else if (withHeaders && widget->objectName() == QLatin1String("shellSection")) {
            texts.append(qobject_cast<QLabel*>(widget)->text());
        }
    }
    return texts;
}

QString highlightedEntry(QWidget* navigation) {
    for (auto* button : navigation->findChildren<QPushButton*>()) {
        // A button without this property reads as false, so unmarked buttons are passed over.
        if (button->property("current").toBool())
            return visibleText(button);
    }
    return {};
}

QToolButton* buttonWithTooltip(QWidget* root, const QString& tooltip) {
    for (auto* button : root->findChildren<QToolButton*>()) {
        if (button->isVisible() && button->toolTip() == tooltip)
            return button;
    }
    return nullptr;
}

} // namespace velmora::test
