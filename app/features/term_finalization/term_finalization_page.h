#pragma once

#include "app/core/common/latest_request.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>
#include <optional>

namespace velmora::app {

class LoadingScroll;

// Where an administrator checks that a term is ready, finalizes it, or reopens a finalized one.
// The overview shown always belongs to the term chosen: a change of year or term clears it at
// once and replies for an earlier choice are dropped, so "Finalize term" never judges another
// term.
class TermFinalizationPage : public QWidget {
    Q_OBJECT
public:
    // Panels at least this wide hold their controls and tiles in one row.
    static constexpr int wideWidth = 760;

    explicit TermFinalizationPage(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> loadYears();
    // Reads the chosen term's overview; a reply for an earlier choice is dropped, its failure too.
    QCoro::Task<void> loadOverview();
    QCoro::Task<void> changeYear(QString yearId);
    QCoro::Task<void> changeTerm(QString termId);
    QCoro::Task<void> refresh();
    QCoro::Task<void> finalize();
    QCoro::Task<void> reopen();
    // Runs a confirmed finalize or reopen, then reads the overview again.
    QCoro::Task<void> moveTerm(bool finalizing);
    void showFailure(const std::exception& error);

    bool isClosed() const;
    bool isReady() const;
    bool isWide() const;
    void render();
    QWidget* header();
    QWidget* controls();
    QWidget* summary();
    QWidget* periods();

    QJsonArray m_years;
    QJsonArray m_terms;
    std::optional<QString> m_year;
    std::optional<QString> m_term;
    std::optional<QJsonObject> m_overview;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_loadError;
    bool m_wide = false;
    LatestRequest m_loads;
    LatestRequest m_termReads;
    LatestRequest m_overviewReads;

    LoadingScroll* m_body;
};

} // namespace velmora::app
