#pragma once

#include "app/core/statistics/ges_class_counts.h"
#include "app/core/statistics/ges_staffing_statistics.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QList>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class GesStaffingPanel;
class KeptScrollArea;

// GES Reports & Statistics: the enrolment counts of the chosen academic year by class, gender and
// age on a chosen date, exported as the district enrolment workbook; the staffing readiness
// preview, the staff classification register and the draft district staffing workbook.
class GesStatisticsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit GesStatisticsPage(QWidget* parent = nullptr);

private:
    // Reads the years again and the counts of the year and date shown.
    QCoro::Task<void> refresh();
    // Reads the years and the counts of yearId (kept when it is still a year) on referenceDate.
    // The page takes the year and date with the counts only when they have loaded, so the
    // selection it shows and exports is always the one its counts belong to; a failed load puts
    // the selection back.
    QCoro::Task<void> load(QString yearId, QDate referenceDate);
    QCoro::Task<void> chooseDate();
    QCoro::Task<void> exportExcel();
    QCoro::Task<void> refreshStaffing();
    QCoro::Task<void> exportStaffingExcel();
    void showStaffingError(const QString& sentence);
    void renderEnrolment();
    void renderStaffing();
    QWidget* countsTable() const;

    QJsonArray m_years;
    QString m_selectedYearId;
    QDate m_referenceDate;
    QList<statistics::GesClassCount> m_counts;
    bool m_exporting = false;
    std::optional<statistics::GesStaffingStatistics> m_staffing;
    bool m_staffingLoading = false;
    bool m_staffingExporting = false;

    QComboBox* m_year;
    QPushButton* m_date;
    QLabel* m_totals;
    QLabel* m_unspecified;
    QLabel* m_missing;
    KeptScrollArea* m_table;
    QPushButton* m_export;
    QPushButton* m_checkStaffing;
    QLabel* m_staffingError;
    QVBoxLayout* m_staffingLines;
    GesStaffingPanel* m_panel;
    QPushButton* m_exportStaffing;
};

} // namespace velmora::app
