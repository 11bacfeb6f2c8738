#pragma once

#include "app/features/staff_hr/staff_hr_tab.h"

#include <QJsonObject>
#include <QStringList>

namespace velmora::app {

// The staff leave register: every record, latest start first, with recording, review and
// deletion.
class StaffLeaveTab : public StaffHrTab {
    Q_OBJECT
public:
    explicit StaffLeaveTab(StaffHrState& state, QWidget* parent = nullptr);

protected:
    void draw() override;

private:
    QWidget* heading();
    QWidget* wideRow(const QJsonObject& row);
    QWidget* narrowCard(const QJsonObject& row);
    QCoro::Task<void> record();
    QCoro::Task<void> review(QJsonObject row);
    QCoro::Task<void> remove(QJsonObject row);

    // The records before one was recorded: the record new after the reload is brought into view.
    QStringList m_before;
    bool m_lookingForRecorded = false;
};

} // namespace velmora::app
