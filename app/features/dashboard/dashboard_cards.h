#pragma once

#include "app/core/dashboard/dashboard_service.h"

#include <QWidget>

class QLabel;

// The cards of the staff dashboard, drawn from one load of it. They read nothing themselves and
// lead to other screens through the router.
namespace velmora::app::dashboard_cards {

// "Good to see you, …" with "Academic setup", or for teachers "Welcome back, …" with "Open
// workspace".
QWidget* welcomeCard(const dashboard::DashboardData& data);
// The school's logo, name, code, district and region, its contact chips and, for
// administrators, "Edit school details".
QWidget* profileCard(const dashboard::DashboardData& data);

// The academic year, the current term and the GES academic week, changed in place as the week
// moves on.
class AcademicContextCard : public QWidget {
    Q_OBJECT
public:
    explicit AcademicContextCard(QWidget* parent = nullptr);
    void setLabels(const QString& year, const QString& term, const QString& week);

private:
    QLabel* m_year;
    QLabel* m_term;
    QLabel* m_week;
};

// The school's totals, quick actions, the attention centre and the command-centre card.
QWidget* adminWorkspace(const dashboard::DashboardCounts& counts);
// The teacher's classes and subjects, their assignments and the attention centre.
QWidget* teacherWorkspace(const dashboard::DashboardData& data);

} // namespace velmora::app::dashboard_cards
