#pragma once

#include "app/core/statistics/ges_staffing_detail.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// "GES Staffing — Record Classification": the school's current staff with their GES gender,
// teacher training and reporting level and the qualification of their HR profile, read only when
// the user asks, with how many are ready, and an edit dialog per staff member. After a save the
// list is read again.
class GesStaffingPanel : public QWidget {
    Q_OBJECT
public:
    explicit GesStaffingPanel(QWidget* parent = nullptr);

    QCoro::Task<void> load();

private:
    QCoro::Task<void> edit(statistics::GesStaffingDetail record);
    void setBusy(bool busy);
    void showError(const QString& sentence);
    void render();
    QWidget* recordRow(const statistics::GesStaffingDetail& record);

    std::optional<QList<statistics::GesStaffingDetail>> m_records;
    bool m_busy = false;

    QPushButton* m_load;
    QProgressBar* m_progress;
    QLabel* m_error;
    QLabel* m_ready;
    QLabel* m_training;
    QLabel* m_warning;
    QVBoxLayout* m_list;
};

} // namespace velmora::app
