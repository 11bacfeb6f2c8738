#pragma once

#include "app/core/common/latest_request.h"
#include "app/features/payroll/payroll_tabs.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>

class QTabBar;
class QVBoxLayout;

namespace velmora::app {

class LongList;

// "Payroll & Salary Management": staff compensation, payroll runs with their moves, and the
// entries of the selected run with their payslips. Every pay figure is the backend's.
class PayrollPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit PayrollPage(QWidget* parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> loadEntries();
    void draw();
    payroll_tabs::Actions actions();
    QCoro::Task<void> createRun();
    QCoro::Task<void> manage(QJsonObject staff);
    QCoro::Task<void> moveRun(QString runId, QString kind);
    QCoro::Task<void> editDeductions(QJsonObject entry);
    QCoro::Task<void> printPayslip(QJsonObject entry);

    payroll_tabs::State m_state;
    // The run whose entries m_state.entries holds.
    QString m_entriesRun;
    LatestRequest m_entryLoads;
    QTabBar* m_tabs;
    QVBoxLayout* m_tabArea;
    // Made once, drawn into each time their tab is.
    LongList* m_staffList;
    LongList* m_entryList;
};

} // namespace velmora::app
