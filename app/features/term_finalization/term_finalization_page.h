#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QPushButton;

namespace velmora::app {

// Where an administrator checks that a term is ready, finalizes it, or reopens a finalized one.
// The overview shown always belongs to the term chosen: a change of year or term clears it at
// once and replies for an earlier choice are dropped, so "Finalize term" never judges another
// term.
class TermFinalizationPage : public WorkspacePage {
    Q_OBJECT
public:
    // Panels at least this wide hold their controls and tiles in one row.
    static constexpr int wideWidth = breakpoint::row(760);

    explicit TermFinalizationPage(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Reads the years, the current one's terms and the first term's overview.
    QCoro::Task<void> loadYears();
    // The Refresh button, F5 and "Retry": the chosen term's overview, or everything when the
    // years never arrived.
    void reload();
    // Reads the chosen term's overview; a reply for an earlier choice is dropped, its failure too.
    QCoro::Task<void> loadOverview();
    QCoro::Task<void> changeYear(QString yearId);
    QCoro::Task<void> changeTerm(QString termId);
    QCoro::Task<void> refresh();
    QCoro::Task<void> finalize();
    QCoro::Task<void> reopen();
    // Runs a confirmed finalize or reopen, then reads the overview again.
    QCoro::Task<void> moveTerm(bool finalizing);
    void tellFailure(const std::exception& error);

    bool isClosed() const;
    bool isReady() const;
    bool isWide() const;
    void render();
    QWidget* controls();
    QWidget* summary();
    QWidget* periods();

    QJsonArray m_years;
    QJsonArray m_terms;
    std::optional<QString> m_year;
    std::optional<QString> m_term;
    std::optional<QJsonObject> m_overview;
    bool m_busy = false;
    bool m_wide = false;
    LatestRequest m_termReads;
    LatestRequest m_overviewReads;

    // Kept across redraws: the frame disables it while the page loads.
    QPushButton* m_refresh;
};

} // namespace velmora::app
