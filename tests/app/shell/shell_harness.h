#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

class QToolButton;

namespace velmora::router {
class Router;
}
namespace velmora::app {
class AppShell;
}

namespace velmora::test {

// A window holding a router whose workspace routes are drawn in the real shell around plain
// labelled pages, and whose only other page is /login.
class ShellHarness {
public:
    explicit ShellHarness(int width = 1100);
    ~ShellHarness();

    // Opens path and waits until the shell has drawn it (profile loaded).
    app::AppShell* open(const QString& path);
    app::AppShell* shell() const;
    QString currentPath() const;
    void resizeTo(int width);

    QWidget window;
    std::unique_ptr<router::Router> router;
};

// The visible descendant with this object name ("shellNavigation", "shellDrawer",
// "suspendedSchoolPage", ...), or null.
QWidget* visibleChild(QWidget* root, const QString& objectName);
// The title the shell's top bar shows.
QString shellTitle(QWidget* shell);
// The texts of the visible menu entries of the shell's navigation as they are drawn, in order,
// without "Sign out"; section headers too when withHeaders is set.
QStringList visibleMenu(QWidget* navigation, bool withHeaders = false);
// The drawn text of the highlighted menu entry, empty when none is.
QString highlightedEntry(QWidget* navigation);
// The visible tool button with this tooltip, or null.
QToolButton* buttonWithTooltip(QWidget* root, const QString& tooltip);

} // namespace velmora::test
