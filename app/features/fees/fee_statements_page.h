#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// "Fee Statements & Receipts": one learner's statement for one year, printed whole or one
// receipt per posted payment. A statement that arrives for a learner or year no longer chosen
// is dropped, so what is shown and printed is always the chosen learner's.
class FeeStatementsPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit FeeStatementsPage(QWidget* parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> loadStatement();
    void choose();
    void drawChoosers();
    void drawStatement();
    QCoro::Task<void> printStatement();
    QCoro::Task<void> printReceipt(QJsonObject payment);

    QJsonArray m_years;
    QJsonArray m_learners;
    std::optional<QString> m_year;
    std::optional<QString> m_learner;
    std::optional<QJsonObject> m_statement;
    bool m_statementLoading = false;
    LatestRequest m_statementLoads;
    QComboBox* m_yearBox;
    QComboBox* m_learnerBox;
    QVBoxLayout* m_statementArea;
    QPushButton* m_print;
};

} // namespace velmora::app
