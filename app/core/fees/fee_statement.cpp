/*
 * Turns the rows read for one learner and year into the statement map, without any reads or state
 * of its own. feeStatement adds up the posted payments per charge id, gives each charge its own
 * paid and balance from those sums, and then works out the totals from the raw rows. isCleared
 * reads the total balance back out of such a map.
 */
#include "app/core/fees/fee_statement.h"

#include "app/core/common/money.h"
#include "app/core/common/row_values.h"

#include <QHash>

namespace velmora::app::fees {

namespace {

bool isPosted(const QJsonObject& payment) {
    return payment.value(QStringLiteral("status")).toString() == QLatin1String("posted");
}

} // namespace

QJsonArray chargesOfYear(const QJsonArray& charges, const QString& academicYearId) {
    QJsonArray kept;
    for (const QJsonValue& charge : charges) {
        const QJsonValue item = charge.toObject().value(QStringLiteral("fee_items"));
        // The object check keeps a charge without a readable fee item from being compared by the
        // text of an absent value.
        if (item.isObject() &&
            textOf(item.toObject().value(QStringLiteral("academic_year_id"))) == academicYearId)
            kept.append(charge);
    }
    return kept;
}

QJsonObject feeStatement(const FeeStatementRows& rows) {
    QHash<QString, Money> paidByCharge;
    for (const QJsonValue& value : rows.payments) {
        const QJsonObject payment = value.toObject();
        const QJsonValue charge = payment.value(QStringLiteral("charge_id"));
        // A posted payment that names no charge is left out of these sums, yet it still counts in
        // the total paid below.
        if (isPosted(payment) && !charge.isNull() && !charge.isUndefined())
            paidByCharge[textOf(charge)] += Money::of(payment.value(QStringLiteral("amount")));
    }

    QJsonArray charges;
    for (const QJsonValue& value : rows.charges) {
        QJsonObject charge = value.toObject();
        // A charge without posted payments has no entry in the hash, and value() then gives a
        // default Money without adding one.
        const Money paid = paidByCharge.value(textOf(charge.value(QStringLiteral("id"))));
        const Money due = Money::of(charge.value(QStringLiteral("amount_due")));
        charge.insert(QStringLiteral("paid"), paid.toJson());
        charge.insert(QStringLiteral("balance"), atLeastZero(due - paid).toJson());
        charges.append(charge);
    }

    // The totals come from the raw rows and not from the balances above. With charges of 100 and
    // 50 and a payment of 120 on the first, the charges show balances of 0 and 50, while the total
    // is 150 - 120 = 30.
    const Money due = sumOf(rows.charges, QStringLiteral("amount_due"));
    const Money paid = sumOf(rows.payments, QStringLiteral("amount"), isPosted);
    const QJsonObject year{
        {QStringLiteral("id"), rows.academicYearId},
        {QStringLiteral("name"), textOf(rowOf(rows.enrolment, QStringLiteral("academic_years"))
                                            .value(QStringLiteral("name")))},
    };
    return {
        {QStringLiteral("school"), rows.school},
        {QStringLiteral("student"), rows.student},
        {QStringLiteral("enrolment"), rows.enrolment},
        {QStringLiteral("academic_year"), year},
        {QStringLiteral("charges"), charges},
        {QStringLiteral("payments"), rows.payments},
        {QStringLiteral("amount_due"), due.toJson()},
        {QStringLiteral("amount_paid"), paid.toJson()},
        {QStringLiteral("balance"), atLeastZero(due - paid).toJson()},
    };
}

bool isCleared(const QJsonObject& statement) {
    return Money::of(statement.value(QStringLiteral("balance"))).isZero();
}

} // namespace velmora::app::fees
