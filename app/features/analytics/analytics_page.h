#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QComboBox;

namespace velmora::app {

class KeptScrollArea;

// Figures of approved results, attendance and learner coverage for an academic year and term,
// of the whole school or one class. Reads only. Each filter change drops the replies of earlier
// choices, so the figures always belong to the filters shown.
class AnalyticsPage : public WorkspacePage {
    Q_OBJECT
public:
    // At least this wide, the subject and grade cards stand side by side.
    static constexpr int wideWidth = breakpoint::wide;

    explicit AnalyticsPage(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> refreshSnapshot();
    QCoro::Task<void> changeYear(QString yearId);
    QCoro::Task<void> changeTerm(QString termId);
    QCoro::Task<void> changeClass(std::optional<QString> classId);

    void render();
    QWidget* filters();
    QWidget* figures();
    QComboBox* dropDown(const QJsonArray& rows, const std::optional<QString>& chosen,
                        const QString& noneLabel = {});

    QJsonArray m_years;
    QJsonArray m_terms;
    QJsonArray m_classes;
    std::optional<QString> m_year;
    std::optional<QString> m_term;
    std::optional<QString> m_class;
    std::optional<QJsonObject> m_snapshot;
    // Why the figures or a year's terms could not be read.
    std::optional<QString> m_error;
    bool m_wide = false;
    // Made once: each learners' table goes into it.
    KeptScrollArea* m_learners;
    LatestRequest m_termReads;
    LatestRequest m_snapshotReads;
};

} // namespace velmora::app
