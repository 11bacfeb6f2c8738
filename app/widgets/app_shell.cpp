/*
 * Draws the workspace around the current page: the role and school are loaded from the backend,
 * and a frame with navigation and a top bar is built from them. Frames are disposable, since each
 * render builds a new one, while the page area is moved from frame to frame and so keeps its page.
 * New pages, route changes, school updates and a crossing of the wide limit ask for a render
 * through a queue that merges requests; only the end of the profile load renders directly. A
 * suspended school gets a page of its own instead of the workspace, except for platform
 * administrators.
 */
#include "widgets/app_shell.h"

#include "core/services/admin_service.h"
#include "core/services/auth_service.h"
#include "core/services/friendly_error.h"
#include "core/services/service_support.h"
#include "core/state/value_notifier.h"
#include "core/theme/app_colors.h"
#include "features/platform_admin/platform_admin_home_page.h"
#include "platform/backend/backend_client.h"
#include "platform/router/router.h"
#include "widgets/app_shell_drawer.h"
#include "widgets/app_shell_menu.h"
#include "widgets/app_shell_navigation.h"
#include "widgets/modal_bottom_sheet.h"
#include "widgets/responsive.h"
#include "widgets/school_logo.h"
#include "widgets/shell_icons.h"
#include "widgets/snack_bar.h"
#include "widgets/suspended_school_page.h"
#include "widgets/velmora_assistant_sheet.h"
#include "widgets/velmora_support_sheet.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

namespace velmora::app {

namespace {

// The shell itself reads only name, platform_status and suspension_reason; the whole row is also
// handed to the logo, the navigation and the school profile notifier.
const QString kSchoolColumns =
    QStringLiteral("id,name,school_code,region,district,address,phone,email,logo_url,"
                   "platform_status,suspension_reason,suspended_at");

constexpr int sidebarWidth = 268;
constexpr int nameChipWidth = 150;
constexpr int helpButtonSize = 56;
constexpr int helpButtonMargin = 20;

bool isPlatformAdmin(const QString& role) {
    return role == QLatin1String("platform_admin");
}

QColor ink() {
    return colors::argb(colors::onSurface);
}

// The button has no parent yet, so the caller must put it in a layout or set a parent. It shows no
// text, which is why the tooltip doubles as the accessible name.
QToolButton* iconButton(const QIcon& icon, const QString& tooltip) {
    auto* button = new QToolButton;
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* loadingPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* progress = new QProgressBar;
    // An empty range makes the bar a busy indicator, as the length of the load isn't known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    return page;
}

QLabel* titleLabel(const QString& text, int pixelSize) {
    auto* label = new QLabel(text);
    label->setStyleSheet(
        QStringLiteral("font-size: %1px; font-weight: 700;").arg(QString::number(pixelSize)));
    return label;
}

// A name wider than 150 pixels is cut with an ellipsis and stays readable in full as the tooltip;
// without a name the chip holds only the icon.
QWidget* nameChip(const QString& fullName) {
    auto* chip = new QWidget;
    chip->setObjectName(QStringLiteral("shellNameChip"));
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(10, 4, 12, 4);
    layout->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(shell_icons::person(ink()).pixmap(18, 18));
    layout->addWidget(icon);
    if (!fullName.isEmpty()) {
        auto* name = new QLabel;
        name->setText(name->fontMetrics().elidedText(fullName, Qt::ElideRight, nameChipWidth));
        name->setToolTip(fullName);
        layout->addWidget(name);
    }
    chip->setStyleSheet(QStringLiteral("#shellNameChip { background: rgba(255, 255, 255, 0.7); "
                                       "border-radius: 16px; }"));
    return chip;
}

// Returns the empty bar and hands its layout back through the reference, for the caller to fill
// from left to right.
QWidget* bar(QHBoxLayout*& layout) {
    auto* topBar = new QWidget;
    topBar->setObjectName(QStringLiteral("shellTopBar"));
    layout = new QHBoxLayout(topBar);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(10);
    return topBar;
}

} // namespace

// The help button and its menu belong to the shell and not to a frame, so they survive every
// render. The profile load comes last because it can run to its end, render included, before the
// constructor returns, and that render needs all the widgets made here.
AppShell::AppShell(QWidget* parent)
    : router::ShellWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_pageArea(new QWidget(this))
    , m_pageLayout(new QVBoxLayout(m_pageArea))
    , m_helpButton(iconButton(shell_icons::help(QColor(Qt::white)), QString()))
    , m_helpMenu(new QMenu(this)) {
    setObjectName(QStringLiteral("appShell"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageArea->hide();

    // iconButton gave it no parent, and no layout takes it in: it floats over the frame, and
    // placeHelpButton positions it by hand.
    m_helpButton->setParent(this);
    m_helpButton->setToolTip(QStringLiteral("Help and support"));
    m_helpButton->setAccessibleName(QStringLiteral("Help and support"));
    m_helpButton->setAutoRaise(false);
    m_helpButton->setFixedSize(helpButtonSize, helpButtonSize);
    m_helpButton->setIconSize(QSize(26, 26));
    // A radius of half the size, 56 / 2 = 28, makes the button a circle.
    m_helpButton->setStyleSheet(QStringLiteral("QToolButton { background: #0071E3; border: none; "
                                               "border-radius: %1px; }")
                                    .arg(QString::number(helpButtonSize / 2)));
    m_helpButton->hide();
    connect(m_helpButton, &QToolButton::clicked, this, &AppShell::showHelpMenu);
    m_helpMenu->setObjectName(QStringLiteral("shellHelpMenu"));
    m_helpMenu->addAction(QStringLiteral("Ask Velmora"), this, [this] { openHelpSheet(true); });
    m_helpMenu->addAction(QStringLiteral("Contact support"), this,
                          [this] { openHelpSheet(false); });

    m_frame = loadingPage();
    m_layout->addWidget(m_frame);

    // School changes published elsewhere in the application reach the frame here. An empty value
    // turns into an empty object, which reads as no name and not suspended.
    connect(&AdminService::schoolProfileNotifier(), &ValueNotifier::changed, this,
            [this](const QVariant& school) {
                m_school = school.toJsonObject();
                scheduleRender();
            });
    loadProfile();
}

// The shell takes the page over and disposes of the one before. The page goes into the page area
// whatever frame is up, so one set during loading waits there, hidden, until a workspace frame
// shows the area.
void AppShell::setPage(QWidget* page) {
    QWidget* previous = m_child;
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
    scheduleRender();
}

// Fetches the user's row, then the school that row names. The shell may be destroyed while a
// request is under way, so after a wait its members are touched only once self has been checked.
// Without a client or a signed-in user no request is made, and on an exception the error is
// logged; both still end the loading state, so the busy page can't stay up for good.
QCoro::Task<void> AppShell::loadProfile() {
    QPointer<AppShell> self(this);
    try {
        backend::BackendClient* client =
            backend::BackendClient::isInitialized() ? &backend::BackendClient::instance() : nullptr;
        const QString userId = client ? currentUserId(*client) : QString();
        if (!userId.isEmpty()) {
            const std::optional<QJsonObject> row =
                co_await client->from(QStringLiteral("school_users"))
                    .select(QStringLiteral("role,full_name,school_id"))
                    .eq(QStringLiteral("id"), userId)
                    .maybeSingle();
            const QString schoolId = schoolIdOf(row);
            std::optional<QJsonObject> school;
            if (!schoolId.isEmpty()) {
                school = co_await client->from(QStringLiteral("schools"))
                             .select(kSchoolColumns)
                             .eq(QStringLiteral("id"), schoolId)
                             .maybeSingle();
            }
            // Comes before the check of self because the notifier is shared by the application and
            // doesn't depend on this shell. No school clears the value, so the one of an earlier
            // user doesn't linger.
            AdminService::schoolProfileNotifier().setValue(school ? QVariant(*school) : QVariant());
            if (self && row) {
                m_role = row->value(QStringLiteral("role")).toString();
                m_fullName = row->value(QStringLiteral("full_name")).toString();
            }
            if (self)
                m_school = school.value_or(QJsonObject());
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("AppShell school profile error: ") +
                                  QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_loading = false;
    // At once, so that a page set right after a load that needed no request is shown with it.
    render();
}

// Leaves for /login only after the sign-out has succeeded, or at once when there is no backend
// client. The shell can be gone by the time the request ends, hence the guarded pointer.
QCoro::Task<void> AppShell::logout() {
    QPointer<AppShell> self(this);
    if (backend::BackendClient::isInitialized()) {
        try {
            AuthService auth(backend::BackendClient::instance());
            co_await auth.signOut();
        } catch (const std::exception& error) {
            // The session is still there, so /login would send the user straight back.
            if (self)
                SnackBar::show(self, FriendlyError::message(error));
            co_return;
        }
    }
    if (self)
        self->go(QStringLiteral("/login"));
}

// Requests made before the timer fires share one render: a move that sets a page and also changes
// the location rebuilds the frame once. Waiting for the event loop also lets the handler of a
// button in the old frame finish before that frame is replaced.
void AppShell::scheduleRender() {
    if (m_renderQueued)
        return;
    m_renderQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rendering, so that a request made during the render queues another one
        // and isn't lost.
        m_renderQueued = false;
        render();
    });
}

// Replaces the frame with one built from the current role, school, route and width. The page area
// has to leave the old frame before that frame is deleted, or it would be destroyed along with it
// as its child.
void AppShell::render() {
    // The first render can run inside the constructor, before the shell has a place under a
    // router, so each render looks again until one is found. The flag keeps the connection from
    // being made twice.
    if (!m_routerConnected) {
        if (router::Router* owner = router::Router::of(this)) {
            m_routerConnected = true;
            connect(owner, &router::Router::locationChanged, this, &AppShell::scheduleRender);
        }
    }
    m_wide = responsive::isWide(window()->width());
    // An open drawer shows the menu and the current entry as they were when it was opened, so it
    // doesn't outlast the frame.
    for (auto* drawer : findChildren<AppShellDrawer*>(Qt::FindDirectChildrenOnly))
        drawer->close();
    // The page area outlives the frame it is drawn in.
    m_pageArea->hide();
    m_pageArea->setParent(this);
    QWidget* previous = m_frame;
    m_frame = buildFrame();
    m_layout->addWidget(m_frame);
    if (previous) {
        m_layout->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
    placeHelpButton();
}

// Picks the frame in order: loading, suspended, then wide or narrow. The first two return without
// taking in the page area, which stays hidden under the shell.
QWidget* AppShell::buildFrame() {
    // The platform administrator is exempt, whatever the status of the school in the profile.
    const bool suspended =
        !isPlatformAdmin(m_role) &&
        m_school.value(QStringLiteral("platform_status")).toString() == QLatin1String("suspended");
    m_helpButton->setVisible(!m_loading && !suspended);
    if (m_loading)
        return loadingPage();
    if (suspended) {
        auto* page = new SuspendedSchoolPage(
            schoolName(), m_school.value(QStringLiteral("suspension_reason")).toString());
        connect(page, &SuspendedSchoolPage::signOutRequested, this, [this] { logout(); });
        return page;
    }
    showPlatformHome(isPlatformAdmin(m_role) && currentPath() == QLatin1String("/dashboard"));
    return m_wide ? wideFrame() : narrowFrame();
}

// On /dashboard a platform administrator sees this home page in place of the routed page, which is
// only hidden and comes back when the route changes. The home page is deleted on leaving and made
// anew on the next visit.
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
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QWidget* sidebar = navigation(false);
    sidebar->setFixedWidth(sidebarWidth);
    row->addWidget(sidebar);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(wideTopBar());
    // Adding the area to the layout makes it a child of this frame. It takes all the spare height,
    // and it must be shown explicitly because render has hidden it.
    column->addWidget(m_pageArea, 1);
    row->addLayout(column, 1);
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
    m_pageArea->show();
    return frame;
}

QWidget* AppShell::wideTopBar() {
    QHBoxLayout* layout = nullptr;
    QWidget* topBar = bar(layout);
    layout->addWidget(new SchoolLogo(m_school, 38));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    const QList<ShellMenuEntry> menu = shellMenuFor(m_role);
    // The index is valid because no role has an empty menu. A path that is no entry of the menu
    // falls back to entry 0, so a teacher there reads "Dashboard".
    auto* title = titleLabel(menu[currentShellEntry(menu, currentPath())].label, 20);
    title->setObjectName(QStringLiteral("shellTitle"));
    titles->addWidget(title);
    if (!schoolName().isEmpty()) {
        auto* name = new QLabel(schoolName());
        name->setStyleSheet(QStringLiteral("color: #6E6E73;"));
        titles->addWidget(name);
    }
    layout->addLayout(titles, 1);
    layout->addWidget(notificationsButton());
    layout->addWidget(nameChip(m_fullName));
    layout->addWidget(signOutButton());
    return topBar;
}

QWidget* AppShell::narrowTopBar() {
    QHBoxLayout* layout = nullptr;
    QWidget* topBar = bar(layout);
    QToolButton* menuButton = iconButton(shell_icons::menu(ink()), QStringLiteral("Open menu"));
    connect(menuButton, &QToolButton::clicked, this, &AppShell::openDrawer);
    layout->addWidget(menuButton);
    layout->addWidget(new SchoolLogo(m_school, 34));
    // Teachers see a fixed title; others see their school's name, or the product name while there
    // is none.
    QString title = isTeacherRole(m_role) ? QStringLiteral("Teacher workspace") : schoolName();
    if (title.isEmpty())
        title = QStringLiteral("Velmora");
    auto* titleText = titleLabel(title, 17);
    titleText->setObjectName(QStringLiteral("shellTitle"));
    layout->addWidget(titleText, 1);
    layout->addWidget(notificationsButton());
    layout->addWidget(signOutButton());
    return topBar;
}

// Builds the same navigation for the sidebar and the drawer from a snapshot of the state, so a
// change shows only once a new one is built.
QWidget* AppShell::navigation(bool inDrawer) {
    ShellNavigationState state;
    state.role = m_role;
    state.fullName = m_fullName;
    state.school = m_school;
    state.menu = shellMenuFor(m_role);
    state.current = currentShellEntry(state.menu, currentPath());
    auto* nav = new AppShellNavigation(state);
    connect(nav, &AppShellNavigation::signOutRequested, this, [this] { logout(); });
    connect(nav, &AppShellNavigation::routeChosen, this, [this, nav, inDrawer](QString route) {
        // In the drawer the navigation's direct parent is taken to be the drawer itself and is
        // closed before the move; the sidebar has nothing to close.
        if (inDrawer)
            nav->parentWidget()->close();
        go(route);
    });
    return nav;
}

QToolButton* AppShell::notificationsButton() {
    QToolButton* button = iconButton(shell_icons::bell(ink()), QStringLiteral("Notifications"));
    connect(button, &QToolButton::clicked, this, [this] { go(QStringLiteral("/notifications")); });
    return button;
}

QToolButton* AppShell::signOutButton() {
    QToolButton* button = iconButton(shell_icons::signOut(ink()), QStringLiteral("Sign out"));
    connect(button, &QToolButton::clicked, this, [this] { logout(); });
    return button;
}

void AppShell::openDrawer() {
    new AppShellDrawer(this, navigation(true));
}

// The menu opens upwards: its top is set one menu height above the button's top edge, as the
// button sits at the bottom of the window.
void AppShell::showHelpMenu() {
    m_helpMenu->popup(m_helpButton->mapToGlobal(QPoint(0, 0)) -
                      QPoint(0, m_helpMenu->sizeHint().height()));
}

void AppShell::openHelpSheet(bool assistant) {
    // Until a role is known, or when the load brought none, the sheet is given "staff".
    const QString role = m_role.isEmpty() ? QStringLiteral("staff") : m_role;
    QWidget* sheet =
        assistant
            ? static_cast<QWidget*>(new VelmoraAssistantSheet(role, currentPath(), schoolName()))
            : new VelmoraSupportSheet(role, currentPath(), schoolName());
    ModalBottomSheet::present(this, sheet);
}

// Keeps the button 20 pixels from the right and bottom edges: in a shell 1000 wide its left edge
// is at 1000 - 56 - 20 = 924. Raising it is needed after each render, since a new frame is stacked
// above older children.
void AppShell::placeHelpButton() {
    m_helpButton->move(width() - helpButtonSize - helpButtonMargin,
                       height() - helpButtonSize - helpButtonMargin);
    m_helpButton->raise();
}

void AppShell::resizeEvent(QResizeEvent* event) {
    router::ShellWidget::resizeEvent(event);
    placeHelpButton();
    // Only crossing the wide limit needs another frame; other resizes are left to the layouts.
    // While loading, the busy page is the same at both widths, and the render that ends the load
    // reads the width itself.
    if (!m_loading && responsive::isWide(window()->width()) != m_wide)
        scheduleRender();
}

void AppShell::go(const QString& route) {
    if (router::Router* owner = router::Router::of(this))
        owner->go(route);
}

// Empty while the shell has no router, which matches no menu route and so selects the first entry.
QString AppShell::currentPath() const {
    const router::Router* owner = router::Router::of(this);
    return owner ? owner->currentLocation().path : QString();
}

// A name made only of spaces counts as no name, so the top bars leave it out or use their
// fallback.
QString AppShell::schoolName() const {
    return m_school.value(QStringLiteral("name")).toString().trimmed();
}

} // namespace velmora::app
