#pragma once

#include "app/core/common/latest_request.h"
#include "app/core/fees/fees_service.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmora::app {

// "Record payment": the learner, one of the learner's charges, an amount above zero, the method
// and a reference. Choosing a learner reads that learner's charges; a reply for a learner no
// longer chosen is dropped, so the payment always names the learner and charge shown.
class PaymentDialog : public DialogBase {
    Q_OBJECT
public:
    // The payment to record, or none when the dialog was cancelled.
    static QCoro::Task<std::optional<fees::NewPayment>> ask(QWidget* parent, QJsonArray learners);

private:
    PaymentDialog(QWidget* parent, const QJsonArray& learners);
    QCoro::Task<void> loadCharges();
    void record();

    QComboBox* m_learner;
    QLabel* m_learnerError;
    QComboBox* m_charge;
    QLabel* m_chargeError;
    QLineEdit* m_amount;
    QLabel* m_amountError;
    QComboBox* m_method;
    QLineEdit* m_reference;
    LatestRequest m_chargeLoads;
};

} // namespace velmora::app
