#pragma once

#include "app/core/common/money.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::app::fees {

// What the fees page shows of its rows, computed without drawing. Every amount is exact.
namespace fees_figures {

// The payments in force: the sum of `amount` over the payments whose status is "posted".
Money collected(const QJsonArray& payments);
// The sum of `balance` over every balance row, credits included.
Money outstanding(const QJsonArray& balances);
// The learners who still owe something: balance above zero in minor units.
int learnersWithBalances(const QJsonArray& balances);

// The year to show: the chosen one while there is one, else the first current year, else the
// first year, else none.
std::optional<QString> settledYear(const QJsonArray& years, const std::optional<QString>& chosen);

struct PaymentMethod {
    const char* shown;
    const char* stored;
};
inline constexpr PaymentMethod paymentMethods[] = {
    {"Cash", "Cash"},
    {"Bank transfer", "Bank"},
    {"Mobile money / electronic", "Mobile"},
    {"Other", "Other"},
};

// A fee item: "name • amount" and "class or All classes[ • Due yyyy-MM-dd]".
QString feeItemTitle(const QJsonObject& item);
QString feeItemSubtitle(const QJsonObject& item);
// A balance row: "code • Due amount • Paid amount".
QString balanceSubtitle(const QJsonObject& row);
// A payment: "learner • amount" and "method[ • Ref reference]".
QString paymentTitle(const QJsonObject& payment);
QString paymentSubtitle(const QJsonObject& payment);
// A charge in the payment dialog: "fee item • Due 1234.50 • status".
QString chargeChoice(const QJsonObject& charge);

} // namespace fees_figures

} // namespace velmora::app::fees
