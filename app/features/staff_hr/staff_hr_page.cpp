/*
 * Draws the staff HR page from one state object that its tabs hold by reference: counters on top,
 * a strip of tabs below, a line about pending leave at the end. The first showing starts a load,
 * which replaces the lists in the state; each change of the loading flag then runs a redraw, which
 * refreshes the tabs. A resize puts the new width class into the state and redraws only when that
 * class changes. The widgets have to exist before the first fit and redraw, as both use them
 * unchecked.
 */
#include "app/features/staff_hr/staff_hr_page.h"

#include "app/core/staff/staff_hr_rules.h"
#include "app/core/staff/staff_hr_service.h"
#include "app/features/staff_hr/staff_attendance_tab.h"
#include "app/features/staff_hr/staff_directory_tab.h"
#include "app/features/staff_hr/staff_leave_tab.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/box_in_page.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/tab_strip.h"
#include "platform/base/clock.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace velmora::app {

namespace {

// The height of the tabs' box: wide rows of a list, or the taller cards of a narrow layout.
constexpr int wideTabsHeight = 640;
constexpr int narrowTabsHeight = 720;

// A counter: its icon, the number and what it counts.
QWidget* tile(const QString& iconName, QLabel* number, const QString& caption) {
    // The number label comes from the caller, which keeps the pointer so that redraw can change
    // the text later.
    QLabel* icon = theme::iconLabel(iconName, theme::toneColour(theme::Tone::Accent), 22, 44);
    theme::setSurface(icon, theme::Surface::Avatar);
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(number);
    text->addWidget(theme::label(caption, theme::TextRole::BodySmall, theme::Tone::Secondary));
    row->addLayout(text, 1);
    GlassCardOptions options;
    options.padding = QMargins(18, 16, 18, 16);
    return new GlassCard(inner, options);
}

QLabel* counter() {
    return theme::label(QStringLiteral("0"), theme::TextRole::Headline, theme::Tone::Normal, false);
}

} // namespace

StaffHrPage::StaffHrPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_refresh(theme::button(QStringLiteral("Refresh"), theme::ButtonStyle::Outlined)) {
    // Set before any load can run: load takes the day to read from the state, and a default QDate
    // is not a valid day.
    m_state.attendanceDate = Clock::today();
    setSubtitle(QStringLiteral("Administrator-controlled staff profiles, attendance and leave "
                               "management."));
    // The tabs show that the page loads, each in its own place.
    setBusyLook(Busy::InPage);
    setFailureLook(Failure::SnackBar);
    m_refresh->setIcon(
        theme::icon(QStringLiteral("refresh"), theme::toneColour(theme::Tone::Accent)));
    addAction(m_refresh);
    setReload([this] { load(); }, m_refresh);
    // The flag goes into the state before the redraw, because the tabs choose between progress bar
    // and content by it and the Refresh button is enabled by it.
    connect(this, &WorkspacePage::loadingChanged, this, [this](bool loading) {
        m_state.loading = loading;
        redraw();
    });

    body()->addWidget(tiles());
    body()->addWidget(tabCard());
    m_pending = theme::label(QString(), theme::TextRole::Body, theme::Tone::Secondary);
    body()->addWidget(m_pending);
    // The width class must be in the state before the tabs draw, since it decides between rows and
    // cards.
    applyFit();
    redraw();
}

QWidget* StaffHrPage::tiles() {
    m_total = counter();
    m_active = counter();
    m_onLeave = counter();
    auto* tiles = new QWidget;
    // Kept as a member because applyFit turns it from a row into a column on pages that are not
    // wide.
    m_tilesLayout = new QBoxLayout(QBoxLayout::LeftToRight, tiles);
    m_tilesLayout->setContentsMargins(0, 0, 0, 0);
    m_tilesLayout->setSpacing(8);
    m_tilesLayout->addWidget(
        tile(QStringLiteral("groups"), m_total, QStringLiteral("Total staff accounts")), 1);
    m_tilesLayout->addWidget(
        tile(QStringLiteral("how_to_reg"), m_active, QStringLiteral("Active staff")), 1);
    m_tilesLayout->addWidget(
        tile(QStringLiteral("beach_access"), m_onLeave, QStringLiteral("Approved leave now")), 1);
    return tiles;
}

// Builds the strip and the stack of tabs in the same order, since the strip's index is passed to
// the stack unchanged: index 1 is Attendance in both. A tab added to one must be added at the same
// place in the other.
QWidget* StaffHrPage::tabCard() {
    m_tabBar = new TabStrip;
    for (const char* name : {"Staff directory", "Attendance", "Leave"})
        m_tabBar->addTab(QString::fromLatin1(name));
    m_directory = new StaffDirectoryTab(m_state);
    m_attendance = new StaffAttendanceTab(m_state);
    m_leave = new StaffLeaveTab(m_state);
    m_tabs = new QStackedWidget;
    // The list's type is spelled out because the three pointers have different types, from which
    // none could be deduced.
    for (StaffHrTab* tab : std::initializer_list<StaffHrTab*>{m_directory, m_attendance, m_leave}) {
        m_tabs->addWidget(tab);
        connect(tab, &StaffHrTab::reloadRequested, this, [this] { load(); });
    }
    connect(m_tabBar, &QTabBar::currentChanged, m_tabs, &QStackedWidget::setCurrentIndex);
    // The box asks for the room of the tab shown alone: a tab last drawn for a wide page, hidden
    // since, would hold a page made narrow wider than its window, cut at its right edge.
    const auto sizeByShownTab = [this](int shown) {
        for (int index = 0; index < m_tabs->count(); ++index) {
            // With the Leave tab shown, index 2 is Preferred while 0 and 1 are Ignored, so the
            // stack leaves their size hints out of its own.
            const QSizePolicy::Policy policy =
                index == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            m_tabs->widget(index)->setSizePolicy(policy, policy);
        }
    };
    connect(m_tabs, &QStackedWidget::currentChanged, this, sizeByShownTab);
    // Called once by hand: the stack made its first page current when it was added, before the
    // signal was connected.
    sizeByShownTab(m_tabs->currentIndex());
    // The counters and the leave register do not depend on the filters, so these two tabs are
    // refreshed without a full redraw.
    connect(m_directory, &StaffDirectoryTab::filtersChanged, this, [this] {
        m_directory->refresh();
        m_attendance->refresh();
    });
    // The state holds the attendance of one day only, so another day needs a new read. The chosen
    // day must be in the state by the time this signal arrives.
    connect(m_attendance, &StaffAttendanceTab::dateChosen, this, [this] { load(); });

    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    m_tabBarLayout = new QHBoxLayout;
    m_tabBarLayout->addWidget(m_tabBar);
    layout->addLayout(m_tabBarLayout);
    layout->addWidget(m_tabs);
    GlassCardOptions options;
    options.padding = QMargins(18, 12, 18, 18);
    return new GlassCard(inner, options);
}

// Derives the width class from the page's own width: 559 gives Phone, 560 to 849 Narrow, 850 and
// more Wide. It adjusts the page's own layouts but does not redraw the tabs, which is left to the
// caller.
void StaffHrPage::applyFit() {
    m_state.fit = staffHrFitFor(width());
    const bool phone = m_state.fit == StaffHrFit::Phone;
    m_tilesLayout->setDirection(m_state.wide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_tabBar->setExpanding(!phone);
    m_tabBar->setUsesScrollButtons(phone);
    m_tabBar->setSizePolicy(phone ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                            QSizePolicy::Fixed);
    // An empty alignment lets the strip fill the whole row; aligned left, it keeps to the width it
    // asks for.
    m_tabBarLayout->setAlignment(m_tabBar, phone ? Qt::AlignLeft : Qt::Alignment());
    fitTabs();
}

void StaffHrPage::fitTabs() {
    // The tabs stand in a box of a fixed height, taller where the layout is narrow and the rows
    // are cards, and each tab scrolls its own list inside it.
    const int height = m_state.wide() ? wideTabsHeight : narrowTabsHeight;
    // The height starts at 0, so the first call sets it. After that only crossing 850 pixels does,
    // as Narrow and Phone share 720.
    if (height != m_tabsHeight) {
        m_tabsHeight = height;
        standInPage(m_tabs, height);
    }
}

// Counts over the unfiltered lists and for today, whatever day the attendance tab shows.
// Refreshing all three tabs is cheap: a hidden one only marks itself stale and draws when it is
// shown.
void StaffHrPage::redraw() {
    const staff::staff_hr::Counters counters =
        staff::staff_hr::countersOf(m_state.staff, m_state.leave, Clock::today());
    m_total->setText(QString::number(counters.total));
    m_active->setText(QString::number(counters.active));
    m_onLeave->setText(QString::number(counters.onLeaveNow));
    m_pending->setText(QStringLiteral("Pending leave requests: ") +
                       QString::number(counters.pendingLeave));
    // Also before the first load, which starts when the page is first shown.
    m_refresh->setEnabled(!m_state.loading);
    m_directory->refresh();
    m_attendance->refresh();
    m_leave->refresh();
}

QCoro::Task<void> StaffHrPage::load() {
    struct Loaded {
        QJsonArray staff;
        QJsonArray leave;
        QJsonArray attendance;
    };
    // The day is copied when the load starts, so a later choice does not alter a read under way.
    // It is used before the first co_await, because a capture lives in the lambda object and not
    // in the coroutine's frame.
    Read<Loaded> read = [day = m_state.attendanceDate]() -> QCoro::Task<Loaded> {
        // The three reads run at the same time; each is awaited, so none outlives the service.
        staff::StaffHrService service;
        QCoro::Task<QJsonArray> staffRead = service.staff();
        QCoro::Task<QJsonArray> leaveRead = service.leaveRecords();
        QCoro::Task<QJsonArray> attendanceRead = service.attendance(day);
        Loaded loaded;
        // Each await has its own try, so one failed read does not skip the waiting for the others.
        // The first failure is kept: if leave and attendance both fail, the one from leave is
        // rethrown.
        std::exception_ptr failure;
        try {
            loaded.staff = co_await staffRead;
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            loaded.leave = co_await leaveRead;
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
        try {
            loaded.attendance = co_await attendanceRead;
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
        // Thrown only after all three have ended. No partial result is returned, so the state
        // keeps its earlier lists.
        if (failure)
            std::rethrow_exception(failure);
        co_return loaded;
    };
    // The page draws itself again when the load ends.
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        m_state.staff = loaded.staff;
        m_state.leave = loaded.leave;
        m_state.attendance = loaded.attendance;
    });
}

// Only the first showing loads; coming back to the page later shows the lists it already has.
void StaffHrPage::showEvent(QShowEvent* event) {
    WorkspacePage::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    load();
}

void StaffHrPage::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    // Remembered first, as applyFit overwrites it. Going from 860 to 840 pixels redraws, since the
    // tabs pick rows or cards while drawing; from 840 to 700 the layouts just stretch.
    const StaffHrFit before = m_state.fit;
    applyFit();
    if (m_state.fit != before)
        redraw();
}

} // namespace velmora::app
