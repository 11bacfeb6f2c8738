#pragma once

#include "app/core/portal/portal_snapshot.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <optional>

class QPushButton;
class QTableWidget;
class QToolButton;

namespace velmora::app {

// The parent and learner portal: for one linked learner and one term at a time the learner,
// the figures, the approved results, attendance, the published report card and the school's
// announcements, each as far as the account's view rights allow; the device alerts and sign-out.
class PortalDashboardPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit PortalDashboardPage(std::optional<QString> schoolCode, QWidget* parent = nullptr);
    const std::optional<QString>& schoolCode() const { return m_schoolCode; }

private:
    QCoro::Task<void> load();
    QCoro::Task<void> changeStudent(QString studentId);
    QCoro::Task<void> changeTerm(QString termId);
    QCoro::Task<void> downloadReport();
    QCoro::Task<void> signOut();
    void setWorking(bool working);
    void rebuild();

    std::optional<QString> m_schoolCode;
    std::optional<portal::PortalSnapshot> m_snapshot;
    bool m_working = false;
    QList<QWidget*> m_workingControls;
    QPushButton* m_download = nullptr;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_signOut = nullptr;
    // Made once: each results card fills it.
    QTableWidget* m_results;
};

} // namespace velmora::app
