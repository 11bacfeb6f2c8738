#pragma once

#include "app/core/common/latest_request.h"
#include "app/features/fees/fees_sections.h"
#include "app/widgets/titled_page.h"

#include <QCoro/QCoroTask>

class QBoxLayout;
class QPushButton;

namespace velmora::app {

class LoadingScroll;

// "Fees & Finance": the administrators' fee items of a year, learners' balances and payments.
// Recording, generating and reversing run on the backend; the page shows what it reads back.
class FeesPage : public TitledPage {
    Q_OBJECT
public:
    explicit FeesPage(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* header();
    QCoro::Task<void> load();
    void draw();
    fees_sections::Actions actions();
    QCoro::Task<void> createItem();
    QCoro::Task<void> recordPayment();
    QCoro::Task<void> generate(QString itemId, QWidget* button);
    QCoro::Task<void> setActive(QString itemId, bool active);
    QCoro::Task<void> reverse(QJsonObject payment);

    fees_sections::Lists m_lists;
    LatestRequest m_loads;
    QBoxLayout* m_headerLayout = nullptr;
    QPushButton* m_recordButton = nullptr;
    LoadingScroll* m_scroll;
};

} // namespace velmora::app
