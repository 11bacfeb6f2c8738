#pragma once

#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QPushButton;

namespace velmora::app {

// The school's assessment periods of one academic year with their counts, leading to mark entry,
// results and each period's curriculum blueprint. Administrators also create a single period and
// prepare every missing period of a term.
class AssessmentsPage : public WorkspacePage {
    Q_OBJECT
public:
    // Narrower than this, the header's buttons stand below the title.
    static constexpr int headerWidth = breakpoint::row(760);

    explicit AssessmentsPage(QWidget* parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> createPeriod();
    QCoro::Task<void> prepareTerm();
    QCoro::Task<void> openBlueprint(QJsonObject period);
    void go(const QString& path, const QString& periodId = {});
    void setPreparing(bool preparing);
    void render();
    QWidget* counts();
    QWidget* periodList();

    QJsonArray m_schemes;
    QJsonArray m_assignments;
    QJsonArray m_years;
    QJsonArray m_periods;
    bool m_admin = false;
    bool m_preparing = false;
    std::optional<QString> m_year;

    // Shown to administrators only.
    QPushButton* m_prepare;
    QPushButton* m_create;
};

} // namespace velmora::app
