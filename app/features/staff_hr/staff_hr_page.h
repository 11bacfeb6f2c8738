#pragma once

#include "app/features/staff_hr/staff_hr_state.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>

class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace velmora::app {

class StaffAttendanceTab;
class StaffDirectoryTab;
class StaffLeaveTab;

// The administrator's staff and HR page: the header with "Refresh", three counters, and the
// staff directory, daily staff attendance and the leave register in three tabs.
class StaffHrPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit StaffHrPage(QWidget* parent = nullptr);

    // Reads the staff, the leave register and the attendance of the day again.
    QCoro::Task<void> load();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* tiles();
    QWidget* tabCard();
    void applyFit();
    void fitTabs();
    void redraw();
    void redrawFiltered();

    StaffHrState m_state;
    bool m_started = false;
    QBoxLayout* m_tilesLayout = nullptr;
    QPushButton* m_refresh;
    QLabel* m_total = nullptr;
    QLabel* m_active = nullptr;
    QLabel* m_onLeave = nullptr;
    QLabel* m_pending = nullptr;
    QBoxLayout* m_tabBarLayout = nullptr;
    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_tabs = nullptr;
    int m_tabsHeight = 0;
    StaffDirectoryTab* m_directory = nullptr;
    StaffAttendanceTab* m_attendance = nullptr;
    StaffLeaveTab* m_leave = nullptr;
};

} // namespace velmora::app
