#pragma once

#include "app/features/staff_hr/staff_hr_tab.h"

#include <QJsonObject>

class QComboBox;

namespace velmora::app {

// Daily staff attendance: the day, "All present" and "All absent" with the day's summary, and
// one status drop-down per staff member that the directory filters leave.
class StaffAttendanceTab : public StaffHrTab {
    Q_OBJECT
public:
    explicit StaffAttendanceTab(StaffHrState& state, QWidget* parent = nullptr);

signals:
    // The user chose another day; the state holds it.
    void dateChosen();

protected:
    void draw() override;

private:
    QWidget* topBar();
    QWidget* entry(const QJsonObject& row);
    QComboBox* statusBox(const QJsonObject& row);
    QCoro::Task<void> chooseDate();
    QCoro::Task<void> saveOne(QString staffUserId, QString status);
    void saveForAll(const QString& status);
};

} // namespace velmora::app
