#pragma once

#include "app/core/calendar/academic_calendar.h"
#include "app/core/dashboard/dashboard_service.h"
#include "app/widgets/page/workspace_page.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace velmora::app {

class SchoolSetupChecklist;
class TermProgressCard;
namespace dashboard_cards {
class AcademicContextCard;
}

// The staff home page: a welcome, the school's profile and the academic week, today's lessons,
// for administrators the term's progress and the school's set-up checks, and the workspace of
// the user's role. Its data is read when it opens, on Refresh, "Retry" and "Refresh setup
// checks"; every minute the week and the term move on without reading.
class DashboardPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit DashboardPage(QWidget* parent = nullptr);

    QCoro::Task<void> load();
    // One tick of the minute timer.
    void tick();
    // The set-up checks handed to the checklist.
    const QVariantMap& setupStatus() const { return m_setup; }

private:
    void commit(dashboard::DashboardData data);
    void render();
    void readyReports(const TermProgressCard* card, bool ready);

    dashboard::DashboardData m_data;
    QString m_yearLabel = QStringLiteral("Academic year not set");
    QString m_termLabel = QStringLiteral("Term not set");
    calendar::AcademicWeek m_week;
    std::optional<QJsonArray> m_datedTerms;
    QVariantMap m_setup;
    // The load's caller and years are handed to the cards built right after it committed; cards
    // built after a failed reload read their own.
    bool m_freshReads = false;
    QTimer m_timer;
    QPointer<dashboard_cards::AcademicContextCard> m_context;
    QPointer<TermProgressCard> m_progress;
    QPointer<SchoolSetupChecklist> m_checklist;
};

} // namespace velmora::app
