// The page as it was before its list drew only the rows in sight, for tools/bench-lists to
// measure beside the page of today. Not built into the application.
#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page/workspace_page.h"
#include "tests/app/widgets/lists_before/payroll_tabs.h"

#include <QCoro/QCoroTask>

class QTabBar;
class QVBoxLayout;

namespace velmora::app::before {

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
};

} // namespace velmora::app::before
