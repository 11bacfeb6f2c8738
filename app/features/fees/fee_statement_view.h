#pragma once

#include <QJsonObject>
#include <functional>

class QWidget;

namespace velmora::app::fee_statement_view {

// The statement of a learner: who, the three totals, the charges and the payment history, with
// "Receipt" on each posted payment.
QWidget* statement(const QJsonObject& statement,
                   const std::function<void(QJsonObject payment)>& printReceipt);
// The card shown before a learner is chosen.
QWidget* emptyState();
// A payment's date on the page: local "dd MMM yyyy, HH:mm"; unchanged when it is no instant.
QString paymentDate(const QJsonValue& paidAt);

} // namespace velmora::app::fee_statement_view
