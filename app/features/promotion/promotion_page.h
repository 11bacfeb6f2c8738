#pragma once

#include "app/core/term/promotion_plan.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <exception>

class QPushButton;

namespace velmora::app {

// Where an administrator moves the learners of one academic year into the next: each source
// class gets a default decision and destination, single learners can be set apart, and the
// backend previews the plan before the administrator applies it.
class PromotionPage : public WorkspacePage {
    Q_OBJECT
public:
    // Below this width the page lays itself out for a narrow window.
    static constexpr int compactBelow = breakpoint::row(920);

    explicit PromotionPage(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> changeSource(QString yearId);
    void changeTarget(const QString& yearId);
    // Previews the plan in scope, shows the review and applies the plan when confirmed.
    QCoro::Task<void> applyPromotion();
    void tellFailure(const std::exception& error);

    // The page's lists or a source year's learners are being read.
    bool isReading() const { return isLoading() || m_switching; }
    bool isBusy() const { return isReading() || m_checking || m_applying; }
    bool isCompact() const { return width() < compactBelow; }
    bool canPreview() const;

    void render();
    QWidget* accessDenied() const;
    // The note under the subtitle and the state of the Preview button.
    QWidget* note();
    void showPreviewState();
    QWidget* yearPanel();
    QWidget* stats() const;
    QWidget* planPanel();
    QWidget* planRow(const term::SourceGroup& group);
    QWidget* reviewLearners(const term::SourceGroup& group);
    QWidget* learnerRow(const QJsonObject& enrolment, int level);

    term::PromotionPlan m_plan;
    bool m_switching = false;
    bool m_applying = false;
    bool m_checking = false;
    bool m_isAdministrator = false;
    // Only the server saying so shows the access card; a failed read does not.
    bool m_accessDenied = false;
    bool m_compact = false;
    // Classes whose "Review learners" section is open, so a redraw keeps it open.
    QSet<QString> m_openReviews;

    QPushButton* m_preview;
};

} // namespace velmora::app
