/*
 * Draws the frame around the workspace's pages and replaces it when the profile, the school or the
 * width class changes, while the page lives on in one lasting page area. The constructor shows a
 * loading view and starts loadProfile; its result, a changed school profile and a resize across
 * the wide limit lead to render, which fetches the role's menu, builds the fitting frame and, for
 * a workspace, moves the page area into it. Pages arrive through setPage. Moves between routes go
 * through followLocation, which updates the current frame and does nothing unless m_workspace is
 * set.
 */
#include "app/shell/app_shell.h"

#include "app/core/accounts/auth_service.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/shared_client.h"
#include "app/core/common/value_notifier.h"
#include "app/core/routing/paths.h"
#include "app/core/routing/staff_roles.h"
#include "app/core/school/admin_service.h"
#include "app/core/school/school_status_watch.h"
#include "app/features/platform_admin/platform_admin_home_page.h"
#include "app/shell/app_shell_drawer.h"
#include "app/shell/app_shell_navigation.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/focus_reveal.h"
#include "app/widgets/layers.h"
#include "app/widgets/modal_bottom_sheet.h"
#include "app/widgets/modal_overlay.h"
#include "app/widgets/page/loading_view.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/responsive.h"
#include "app/widgets/school_logo.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/suspended_school_page.h"
#include "app/widgets/velmora_assistant_sheet.h"
#include "app/widgets/velmora_support_sheet.h"
#include "platform/router/router.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

namespace velmora::app {

namespace {

constexpr int sidebarWidth = 268;
constexpr int nameChipWidth = 150;
constexpr int helpButtonSize = 56;
// The button's distance from the right and bottom edges. It counts twice in the room kept free: 56
// + 2 * 20 = 96.
constexpr int helpButtonMargin = 20;
// The room the page area leaves for the help button, beside the page on a wide window and under
// it on a narrow one: nothing of a page ever lies under the button, wherever it is scrolled to.
constexpr int helpButtonRoom = helpButtonSize + 2 * helpButtonMargin;

QColor ink() {
    return theme::toneColour(theme::Tone::Normal);
}

QToolButton* iconButton(const QString& iconName, const QString& tooltip) {
    return parts::iconButton(iconName, tooltip);
}

// An empty name leaves the icon alone in the chip. A name wider than nameChipWidth in the label's
// own font is cut with an ellipsis, and the tooltip keeps the full text.
QWidget* nameChip(const QString& fullName) {
    auto* chip = new QWidget;
    chip->setObjectName(QStringLiteral("shellNameChip"));
    theme::setSurface(chip, theme::Surface::Chip);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(10, 4, 12, 4);
    layout->setSpacing(6);
    layout->addWidget(theme::iconLabel(QStringLiteral("person"), ink(), 18));
    if (!fullName.isEmpty()) {
        auto* name = new QLabel;
        name->setText(name->fontMetrics().elidedText(fullName, Qt::ElideRight, nameChipWidth));
        name->setToolTip(fullName);
        layout->addWidget(name);
    }
    return chip;
}

// Hands the new layout back through the reference, so the caller can add its parts after the call.
QWidget* bar(QHBoxLayout*& layout) {
    auto* topBar = new QWidget;
    topBar->setObjectName(QStringLiteral("shellTopBar"));
    layout = new QHBoxLayout(topBar);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(10);
    return topBar;
}

} // namespace

AppShell::AppShell(ShellMenuSource menus, QWidget* parent)
    : router::ShellWidget(parent)
    , m_menus(std::move(menus))
    , m_layout(new QVBoxLayout(this))
    , m_pageArea(new QWidget(this))
    , m_pageLayout(new QVBoxLayout(m_pageArea))
    , m_helpButton(new QToolButton(this))
    , m_helpMenu(new QMenu(this)) {
    setObjectName(QStringLiteral("appShell"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    // The area is in no layout yet and would lie over the loading view if shown. wideFrame and
    // narrowFrame show it once it has a place.
    m_pageArea->hide();

    m_helpButton->setProperty("variant", QStringLiteral("floating"));
    m_helpButton->setIcon(
        theme::icon(QStringLiteral("help"), theme::toneColour(theme::Tone::OnAccent)));
    m_helpButton->setIconSize(QSize(26, 26));
    m_helpButton->setToolTip(QStringLiteral("Help and support"));
    m_helpButton->setAccessibleName(QStringLiteral("Help and support"));
    m_helpButton->setCursor(Qt::PointingHandCursor);
    m_helpButton->setFixedSize(helpButtonSize, helpButtonSize);
    m_helpButton->hide();
    connect(m_helpButton, &QToolButton::clicked, this, &AppShell::showHelpMenu);
    m_helpMenu->setObjectName(QStringLiteral("shellHelpMenu"));
    m_helpMenu->addAction(theme::icon(QStringLiteral("auto_awesome"), ink()),
                          QStringLiteral("Ask Velmora"), this, [this] { openHelpSheet(true); });
    m_helpMenu->addAction(theme::icon(QStringLiteral("support_agent"), ink()),
                          QStringLiteral("Contact support"), this,
                          [this] { openHelpSheet(false); });

    m_frame = loadingView();
    m_layout->addWidget(m_frame);

    connect(&school::AdminService::schoolProfileNotifier(), &ValueNotifier::changed, this,
            [this](const QVariant& school) {
                // A value that is not a JSON object becomes an empty one, which reads as a school
                // without a name and not suspended.
                m_school = school.toJsonObject();
                scheduleRender();
            });
    // A change refused because the school was suspended meanwhile brings the suspended view.
    new school::SchoolStatusWatch(this);
    // Has to stay last: the task runs at once up to its first wait, and without a shared client it
    // reaches render inside this constructor, which needs the layouts, the first frame and the
    // help button.
    loadProfile();
}

// Puts a page into the page area, whose layout gives it a parent, and retires the old one. The
// page must not be null or the one already set, because the old one is deleted.
void AppShell::setPage(QWidget* page) {
    QWidget* previous = m_child;
    // A control of the old page that opened the new one (a page button) goes with it: the focus
    // goes on to the new page, not where the rule of Tab would hand it.
    QWidget* focus = window()->focusWidget();
    const bool focusInPage = previous && focus && previous->isAncestorOf(focus);
    if (focusInPage)
        focus->clearFocus();
    m_child = page;
    m_pageLayout->addWidget(page);
    if (previous) {
        // Deleted later: the move may have started inside it (a button of the old page).
        m_pageLayout->removeWidget(previous);
        previous->hide();
        previous->setParent(nullptr);
        previous->deleteLater();
    }
    page->show();
    // Comes after show, because on the operator's dashboard it hides the page again in favour of
    // the console.
    followLocation();
    if (focusInPage)
        focusFirstControl(page);
}

// Leaves the loading state on failure too: without a client or after an error, role and name stay
// empty and the frame is drawn with what is there.
QCoro::Task<void> AppShell::loadProfile() {
    QPointer<AppShell> self(this);
    std::optional<school::WorkspaceProfile> profile;
    try {
        if (hasSharedClient())
            profile = co_await school::AdminService().workspaceProfile();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("AppShell school profile error: ") +
                                  QString::fromUtf8(error.what());
    }
    // The shell may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (profile) {
        m_role = profile->role;
        m_fullName = profile->fullName;
        m_school = profile->school.value_or(QJsonObject());
    }
    m_loading = false;
    // At once, so that a page set right after a load that needed no request is shown with it.
    render();
}

// Goes to the login page only after signOut has ended without an exception, or at once when there
// is no shared client.
QCoro::Task<void> AppShell::logout() {
    QPointer<AppShell> self(this);
    if (hasSharedClient()) {
        try {
            co_await accounts::AuthService().signOut();
        } catch (const std::exception& error) {
            // The session is still there, so /login would send the user straight back.
            if (self)
                SnackBar::show(self, FriendlyError::message(error));
            co_return;
        }
    }
    if (self)
        self->go(paths::login);
}

// Joins several changes into one rebuild: two calls before the timer fires give a single render.
// The flag is cleared before render runs, so a call made during it queues another.
void AppShell::scheduleRender() {
    if (m_renderQueued)
        return;
    m_renderQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_renderQueued = false;
        render();
    });
}

// Width class and menu are set before buildFrame, which reads both. The router is looked up on
// each run until one is found, since the shell may not be inside a router yet when the first
// render runs.
void AppShell::render() {
    if (!m_routerConnected) {
        if (router::Router* owner = router::Router::of(this)) {
            m_routerConnected = true;
            connect(owner, &router::Router::locationChanged, this, &AppShell::followLocation);
        }
    }
    m_wide = responsive::isWide(window()->width());
    m_menu = m_menus(m_role);
    // The page area outlives the frame it is drawn in.
    m_pageArea->hide();
    // Moved out before the old frame is deleted, which would otherwise delete the current page
    // with it.
    m_pageArea->setParent(this);
    QWidget* previous = m_frame;
    m_frame = buildFrame();
    m_layout->addWidget(m_frame);
    if (previous) {
        m_layout->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
    // An open drawer stays open over the new frame with the new navigation.
    if (AppShellDrawer* drawer = openedDrawer()) {
        if (m_wide || !m_workspace)
            drawer->close();
        else
            drawer->replacePanel(navigation(true));
    }
    // The new frame was added last and would cover the button, so the button is raised again.
    placeHelpButton();
    followLocation();
}

QWidget* AppShell::buildFrame() {
    // A platform administrator does not get the suspended view. For other roles only the exact
    // status "suspended" counts; a missing status reads as not suspended.
    const bool suspended =
        !staff_roles::isPlatformAdmin(m_role) &&
        m_school.value(QStringLiteral("platform_status")).toString() == QLatin1String("suspended");
    m_helpButton->setVisible(!m_loading && !suspended);
    // Title and sidebar belong to the old frame, which render is about to delete. A narrow frame
    // leaves m_sidebar null, and followLocation tests for that.
    m_title = nullptr;
    m_sidebar = nullptr;
    m_workspace = !m_loading && !suspended;
    // True only on the change to suspended, so a later render, such as one after a resize, does
    // not close what has been opened since.
    const bool takesOver = suspended && !m_suspended;
    m_suspended = suspended;
    if (m_loading)
        return loadingView();
    if (suspended) {
        // The workspace goes, and with it what lies over it: its dialogs and sheets (one may
        // still show the refusal that brought this view) and the failure a snack bar was telling.
        if (takesOver) {
            closeLayersBut(window(), nullptr);
            if (SnackBar* told = SnackBar::current(this))
                told->close();
        }
        auto* page = new SuspendedSchoolPage(
            schoolName(), m_school.value(QStringLiteral("suspension_reason")).toString());
        connect(page, &SuspendedSchoolPage::signOutRequested, this, [this] { logout(); });
        return page;
    }
    return m_wide ? wideFrame() : narrowFrame();
}

// Follows a move between workspace routes: the title, the highlighted entry and the operator's
// console change; the frame, its navigation and an open drawer stay.
void AppShell::followLocation() {
    if (!m_workspace)
        return;
    const qsizetype current = currentShellEntry(m_menu, currentPath());
    // The narrow bar's title does not depend on the route, so only the wide one is rewritten.
    if (m_title && m_wide)
        m_title->setText(wideTitle());
    if (m_sidebar)
        m_sidebar->setCurrent(current);
    if (AppShellDrawer* drawer = openedDrawer()) {
        if (auto* drawn = qobject_cast<AppShellNavigation*>(drawer->panel()))
            drawn->setCurrent(current);
    }
    showPlatformHome(staff_roles::isPlatformAdmin(m_role) && currentPath() == paths::dashboard);
}

// Acts on the console only when its state differs, so followLocation can call this on each move.
// The routed page is hidden under the console, not deleted; the console is deleted on leaving and
// built anew on the next visit.
void AppShell::showPlatformHome(bool shown) {
    if (shown && !m_platformHome) {
        m_platformHome = new PlatformAdminHomePage;
        m_pageLayout->addWidget(m_platformHome);
    } else if (!shown && m_platformHome) {
        m_platformHome->hide();
        m_platformHome->deleteLater();
        m_platformHome = nullptr;
    }
    if (m_child)
        m_child->setVisible(!shown);
}

QWidget* AppShell::wideFrame() {
    auto* frame = new QWidget;
    // The sidebar beside the page does not hold the window wider: a window made narrow in one
    // step takes that width at once, and the narrow frame replaces this one.
    frame->setMinimumWidth(1);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = navigation(false);
    m_sidebar->setFixedWidth(sidebarWidth);
    row->addWidget(m_sidebar);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(wideTopBar());
    column->addWidget(m_pageArea, 1);
    row->addLayout(column, 1);
    // All four margins are set, which also clears the room left by the other frame: 96 on the
    // right here, 96 at the bottom in narrowFrame.
    m_pageLayout->setContentsMargins(0, 0, helpButtonRoom, 0);
    m_pageArea->show();
    return frame;
}

QWidget* AppShell::narrowFrame() {
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(narrowTopBar());
    column->addWidget(m_pageArea, 1);
    m_pageLayout->setContentsMargins(0, 0, 0, helpButtonRoom);
    m_pageArea->show();
    return frame;
}

QString AppShell::wideTitle() const {
    // The index is used unchecked, so currentShellEntry has to return one inside the menu; an
    // empty menu has none and is tested first.
    return m_menu.isEmpty() ? QString() : m_menu[currentShellEntry(m_menu, currentPath())].label;
}

QWidget* AppShell::wideTopBar() {
    QHBoxLayout* layout = nullptr;
    QWidget* topBar = bar(layout);
    layout->addWidget(new SchoolLogo(m_school, 38));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = theme::label(wideTitle(), theme::TextRole::TitleSmall, theme::Tone::Normal, false);
    m_title->setObjectName(QStringLiteral("shellTitle"));
    titles->addWidget(m_title);
    if (!schoolName().isEmpty())
        titles->addWidget(
            theme::label(schoolName(), theme::TextRole::Body, theme::Tone::Secondary, false));
    layout->addLayout(titles, 1);
    layout->addWidget(notificationsButton());
    layout->addWidget(nameChip(m_fullName));
    layout->addWidget(signOutButton());
    return topBar;
}

QWidget* AppShell::narrowTopBar() {
    QHBoxLayout* layout = nullptr;
    QWidget* topBar = bar(layout);
    QToolButton* menuButton = iconButton(QStringLiteral("menu"), QStringLiteral("Open menu"));
    connect(menuButton, &QToolButton::clicked, this, &AppShell::openDrawer);
    layout->addWidget(menuButton);
    layout->addWidget(new SchoolLogo(m_school, 34));
    QString title =
        staff_roles::isTeacher(m_role) ? QStringLiteral("Teacher workspace") : schoolName();
    if (title.isEmpty())
        title = QStringLiteral("Velmora");
    // On a phone's width the title gives way with an ellipsis; the bar's buttons stay whole.
    m_title = new ElidedLabel(title);
    theme::setTextRole(m_title, theme::TextRole::Subtitle);
    m_title->setObjectName(QStringLiteral("shellTitle"));
    layout->addWidget(m_title, 1);
    layout->addWidget(notificationsButton());
    layout->addWidget(signOutButton());
    return topBar;
}

// The state is filled in once. A later move reaches the navigation through setCurrent in
// followLocation; a changed role, school or menu reaches the user through the new navigation that
// render builds.
AppShellNavigation* AppShell::navigation(bool inDrawer) {
    ShellNavigationState state;
    state.role = m_role;
    state.fullName = m_fullName;
    state.school = m_school;
    state.menu = m_menu;
    state.current = currentShellEntry(m_menu, currentPath());
    auto* nav = new AppShellNavigation(state);
    connect(nav, &AppShellNavigation::signOutRequested, this, [this] { logout(); });
    connect(nav, &AppShellNavigation::routeChosen, this, [this, inDrawer](const QString& route) {
        if (inDrawer) {
            if (AppShellDrawer* drawer = openedDrawer())
                drawer->close();
        }
        go(route);
    });
    return nav;
}

QToolButton* AppShell::notificationsButton() {
    QToolButton* button =
        iconButton(QStringLiteral("notifications"), QStringLiteral("Notifications"));
    connect(button, &QToolButton::clicked, this, [this] { go(paths::notifications); });
    return button;
}

QToolButton* AppShell::signOutButton() {
    QToolButton* button = iconButton(QStringLiteral("logout"), QStringLiteral("Sign out"));
    sendOnPress(button, [this] { return logout(); });
    return button;
}

// A drawer that is already open is kept. The shell must be the parent, because openedDrawer
// searches its direct children only.
void AppShell::openDrawer() {
    if (!openedDrawer())
        new AppShellDrawer(this, navigation(true));
}

AppShellDrawer* AppShell::openedDrawer() const {
    // A closed drawer stays a hidden child until it is deleted.
    for (AppShellDrawer* drawer : findChildren<AppShellDrawer*>(Qt::FindDirectChildrenOnly)) {
        // isHidden asks about the drawer alone, whereas isVisible would also be false while the
        // shell's window is not shown.
        if (!drawer->isHidden())
            return drawer;
    }
    return nullptr;
}

// Above the button, its right edge on the button's, so it stays inside the window.
void AppShell::showHelpMenu() {
    // The size hint stands in for the real size, as the menu may not have been shown yet. With the
    // button's top right corner at (1000, 700) and a menu of 180 by 80, it opens at (820, 612) and
    // ends 8 pixels above the button.
    const QSize menu = m_helpMenu->sizeHint();
    m_helpMenu->popup(m_helpButton->mapToGlobal(QPoint(m_helpButton->width(), 0)) -
                      QPoint(menu.width(), menu.height() + 8));
}

void AppShell::openHelpSheet(bool assistant) {
    // The role is empty after a failed profile load, and the sheets then get "staff".
    const QString role = m_role.isEmpty() ? QStringLiteral("staff") : m_role;
    QWidget* sheet =
        assistant
            ? static_cast<QWidget*>(new VelmoraAssistantSheet(role, currentPath(), schoolName()))
            : new VelmoraSupportSheet(role, currentPath(), schoolName());
    ModalBottomSheet::present(this, sheet);
}

// The button is in no layout and is placed by hand: in a shell of 1200 by 800 it goes to (1124,
// 724).
void AppShell::placeHelpButton() {
    m_helpButton->move(width() - helpButtonSize - helpButtonMargin,
                       height() - helpButtonSize - helpButtonMargin);
    m_helpButton->raise();
}

void AppShell::resizeEvent(QResizeEvent* event) {
    router::ShellWidget::resizeEvent(event);
    placeHelpButton();
    // Rebuilds only when the window crosses the wide limit; other resizes are left to the layouts.
    // While loading there is nothing to switch, and the render after the load reads the width
    // afresh.
    if (!m_loading && responsive::isWide(window()->width()) != m_wide)
        scheduleRender();
}

// Does nothing while the shell is in no router; currentPath is then empty.
void AppShell::go(const QString& route) {
    if (router::Router* owner = router::Router::of(this))
        owner->go(route);
}

QString AppShell::currentPath() const {
    const router::Router* owner = router::Router::of(this);
    return owner ? owner->currentLocation().path : QString();
}

// Trimmed so that a name of blanks counts as none: the wide bar then leaves its line out, and the
// narrow bar falls back to "Velmora" for roles other than teacher.
QString AppShell::schoolName() const {
    return m_school.value(QStringLiteral("name")).toString().trimmed();
}

} // namespace velmora::app
