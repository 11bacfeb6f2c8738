#pragma once

#include "app/features/staff_hr/staff_hr_tab.h"

#include <QJsonObject>
#include <optional>

class QComboBox;
class QLineEdit;

namespace velmora::app {

// The staff directory: search and status filter over the staff list, one entry per staff member
// with the HR profile editor behind its edit button.
class StaffDirectoryTab : public StaffHrTab {
    Q_OBJECT
public:
    explicit StaffDirectoryTab(StaffHrState& state, QWidget* parent = nullptr);

signals:
    // The search text or the status filter changed in the state.
    void filtersChanged();

protected:
    void draw() override;

private:
    void buildFilters();
    QWidget* wideRow(const QJsonObject& row);
    QWidget* narrowCard(const QJsonObject& row);
    QCoro::Task<void> edit(QJsonObject row);

    std::optional<StaffHrFit> m_filtersFit;
    QLineEdit* m_search = nullptr;
    QComboBox* m_status = nullptr;
};

} // namespace velmora::app
