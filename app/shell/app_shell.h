#pragma once

#include "app/shell/app_shell_menu.h"
#include "platform/router/shell_widget.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace velmora::app {

class AppShellDrawer;
class AppShellNavigation;

// The workspace frame around every workspace page: it shows the signed-in staff member's role,
// name and school (read through AdminService, which shares the school with every screen), and
// draws the role's menu (a sidebar on wide windows, a drawer otherwise), the top bar, the help
// button and the page. A suspended school sees only the suspended page. It keeps itself while the
// user moves between workspace routes and swaps only the page inside; a move only changes the
// title and the highlighted entry.
class AppShell : public router::ShellWidget {
    Q_OBJECT
public:
    explicit AppShell(ShellMenuSource menus, QWidget* parent = nullptr);

    void setPage(QWidget* page) override;
    QWidget* child() const { return m_child; }
    // The page in sight: the platform operator's console in place of its dashboard, else child().
    QWidget* shownPage() const { return m_platformHome ? m_platformHome.data() : m_child.data(); }

    bool isLoading() const { return m_loading; }
    const QString& role() const { return m_role; }
    const QString& fullName() const { return m_fullName; }
    const QJsonObject& school() const { return m_school; }
    bool usesWideLayout() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> loadProfile();
    QCoro::Task<void> logout();
    void scheduleRender();
    void render();
    void followLocation();
    QWidget* buildFrame();
    QWidget* wideFrame();
    QWidget* narrowFrame();
    QWidget* wideTopBar();
    QWidget* narrowTopBar();
    AppShellNavigation* navigation(bool inDrawer);
    QToolButton* notificationsButton();
    QToolButton* signOutButton();
    void showPlatformHome(bool shown);
    void openDrawer();
    AppShellDrawer* openedDrawer() const;
    void showHelpMenu();
    void openHelpSheet(bool assistant);
    void placeHelpButton();
    void go(const QString& route);
    QString currentPath() const;
    QString schoolName() const;
    QString wideTitle() const;

    ShellMenuSource m_menus;
    ShellMenu m_menu;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_frame;
    QWidget* m_pageArea;
    QVBoxLayout* m_pageLayout;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_platformHome;
    QPointer<QLabel> m_title;
    QPointer<AppShellNavigation> m_sidebar;
    QToolButton* m_helpButton;
    QMenu* m_helpMenu;
    bool m_routerConnected = false;
    bool m_renderQueued = false;
    bool m_wide = false;
    bool m_workspace = false; // the frame shows the menu, the top bar and the page
    bool m_suspended = false; // the frame shows the suspended view

    QString m_role;
    QString m_fullName;
    QJsonObject m_school;
    bool m_loading = true;
};

} // namespace velmora::app
