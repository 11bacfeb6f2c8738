#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

namespace velmora::app {

// Where an administrator picks a term and a learner and builds that learner's term summary on
// screen from approved results and attendance. A shown summary always belongs to the learner and
// term shown: a change of either drops it, and replies for an earlier choice (a term's learners,
// a report) are dropped when they come late.
class ReportsPage : public WorkspacePage {
    Q_OBJECT
public:
    // Controls at least this wide put both drop-downs and the button in one row.
    static constexpr int controlsRowWidth = breakpoint::row(720);

    explicit ReportsPage(QWidget* parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> changeTerm(QString termId);
    void changeLearner(const QString& learnerId);
    QCoro::Task<void> buildReport();
    // Forgets the summary and any report still on its way.
    void dropReport();

    void render();
    QWidget* controls();
    QWidget* overview() const;
    QWidget* subjectResults() const;

    QJsonArray m_learners;
    QJsonArray m_terms;
    std::optional<QString> m_learner;
    std::optional<QString> m_term;
    bool m_building = false;
    // Why the last report could not be built.
    std::optional<QString> m_error;
    std::optional<QJsonObject> m_report;
    LatestRequest m_learnerReads;
    LatestRequest m_builds;
};

} // namespace velmora::app
