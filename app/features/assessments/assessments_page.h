#pragma once

#include "app/core/common/latest_request.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>
#include <optional>

class QPushButton;

namespace velmora::app {

class LoadingScroll;

// The school's assessment periods of one academic year with their counts, leading to mark entry,
// results and each period's curriculum blueprint. Administrators also create a single period and
// prepare every missing period of a term.
class AssessmentsPage : public QWidget {
    Q_OBJECT
public:
    // Narrower than this, the header's buttons stand below the title.
    static constexpr int headerWidth = 760;

    explicit AssessmentsPage(QWidget* parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> createPeriod();
    QCoro::Task<void> prepareTerm();
    QCoro::Task<void> openBlueprint(QJsonObject period);
    void go(const QString& path, const QString& periodId = {});
    void setPreparing(bool preparing);
    void render();
    QWidget* header();
    QWidget* counts();
    QWidget* periodList();

    QJsonArray m_schemes;
    QJsonArray m_assignments;
    QJsonArray m_years;
    QJsonArray m_periods;
    bool m_loading = true;
    bool m_admin = false;
    bool m_preparing = false;
    std::optional<QString> m_year;
    LatestRequest m_loads;

    LoadingScroll* m_body;
    QPushButton* m_prepare = nullptr;
    QPushButton* m_create = nullptr;
};

} // namespace velmora::app
