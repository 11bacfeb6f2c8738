#pragma once

#include "app/core/common/latest_request.h"
#include "app/core/common/request_key.h"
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
// longer chosen is dropped, so the payment always names the learner and charge shown. Pressing
// "Record" again for the same payment (after a failure) repeats its request key, so a payment
// whose reply was lost is not stored twice.
class PaymentDialog : public DialogBase {
    Q_OBJECT
public:
    // Records a payment; true when one was saved, false when the dialog was cancelled. A refusal
    // stays shown in the dialog with the input kept.
    static QCoro::Task<bool> record(QWidget* parent, QJsonArray learners);

private:
    PaymentDialog(QWidget* parent, const QJsonArray& learners);
    QCoro::Task<void> loadCharges();
    QCoro::Task<void> save();

    QComboBox* m_learner;
    QLabel* m_learnerError;
    QComboBox* m_charge;
    QLabel* m_chargeError;
    QLineEdit* m_amount;
    QLabel* m_amountError;
    QComboBox* m_method;
    QLineEdit* m_reference;
    LatestRequest m_chargeLoads;
    RequestAttempt m_attempt;
    QLabel* m_saveError;
    QPushButton* m_record;
};

} // namespace velmora::app
