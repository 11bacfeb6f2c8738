#pragma once

#include "app/features/fees/fees_sections.h"
#include "app/widgets/page/workspace_page.h"

#include <QCoro/QCoroTask>

class QPushButton;

namespace velmora::app {

// "Fees & Finance": the administrators' fee items of a year, learners' balances and payments.
// Recording, generating and reversing run on the backend; the page shows what it reads back.
class FeesPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit FeesPage(QWidget* parent = nullptr);

private:
    QCoro::Task<void> load();
    void draw();
    fees_sections::Actions actions();
    QCoro::Task<void> createItem();
    QCoro::Task<void> recordPayment();
    QCoro::Task<void> generate(QString itemId);
    QCoro::Task<void> setActive(QString itemId, bool active);
    QCoro::Task<void> reverse(QJsonObject payment);

    fees_sections::Lists m_lists;
    QPushButton* m_recordButton = nullptr;
};

} // namespace velmora::app
