#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/page/workspace_page.h"
#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class KeptScrollArea;

// Where staff pick an assessment period, have the backend calculate its results and review them;
// administrators also approve or reopen the period and tell guardians that results are ready.
class ResultsPage : public WorkspacePage {
    Q_OBJECT
public:
    // Pages at least this wide show the controls in one row, the tiles in one row and a table.
    static constexpr int wideWidth = 760;
    // Narrower than this, the tiles stand one to a row.
    static constexpr int narrowWidth = 360;

    explicit ResultsPage(std::optional<QString> periodId, QWidget* parent = nullptr);
    const std::optional<QString>& periodId() const { return m_periodId; }

protected:
    bool arrangeFor(int width) override;

private:
    enum class Layout { Wide, Medium, Narrow };

    QCoro::Task<void> load();
    QCoro::Task<void> choosePeriod(QString periodId);
    QCoro::Task<void> calculate();
    QCoro::Task<void> approve();
    QCoro::Task<void> reopen();
    QCoro::Task<void> notifyParents();
    QCoro::Task<void> confirmThenRun(QString title, QString message, QString confirmText,
                                     PageAction action, DialogBase::Question kind);
    // One send attempt of the results notice; a retry of it goes out with the same key.
    QCoro::Task<void> sendResultsSms(QString periodId, QString requestKey);

    Layout layoutFor(int width) const;
    QString selectedStatus() const;
    // What an action shows: busy on its controls, its failure in a snack bar.
    SubmitFeedback actionFeedback();
    void setBusy(bool busy);
    void render();
    void updateControls();
    QWidget* controlsCard();
    QWidget* resultsCard();

    std::optional<QString> m_periodId;
    std::optional<QString> m_selected;
    QJsonArray m_periods;
    QJsonArray m_results;
    bool m_busy = false;
    bool m_admin = false;
    // Whether the drop-down had the focus when its period was chosen.
    bool m_pickerFocused = false;
    Layout m_layout = Layout::Wide;
    LatestRequest m_resultReads;

    // Made once: each table of the wide layout goes into it.
    KeptScrollArea* m_table;
    QComboBox* m_picker = nullptr;
    QPushButton* m_calculate = nullptr;
    QPushButton* m_reopen = nullptr;
    QPushButton* m_sms = nullptr;
    QPushButton* m_approve = nullptr;
};

} // namespace velmora::app
