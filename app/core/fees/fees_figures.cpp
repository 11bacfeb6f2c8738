/*
 * Works out the sums and the lines of text shown for fee rows, from the JSON alone. Amounts are
 * read, added and formatted through Money, and names from embedded rows such as classes or
 * students are reached through rowOf. settledYear also steers loading: FeesService::overview calls
 * it to fix the year whose items and balances it reads.
 */
#include "app/core/fees/fees_figures.h"

#include "app/core/common/row_values.h"

namespace velmora::app::fees::fees_figures {

namespace {

QString text(const QJsonObject& row, const char* key) {
    return textOf(row.value(QLatin1String(key)));
}

} // namespace

Money collected(const QJsonArray& payments) {
    return sumOf(payments, QStringLiteral("amount"), [](const QJsonObject& payment) {
        return payment.value(QStringLiteral("status")).toString() == QLatin1String("posted");
    });
}

Money outstanding(const QJsonArray& balances) {
    return sumOf(balances, QStringLiteral("balance"));
}

// A credit is not counted here but does lower outstanding(): balances of 50, 0 and -20 give one
// learner and 30 outstanding.
int learnersWithBalances(const QJsonArray& balances) {
    int count = 0;
    for (const QJsonValue& row : balances)
        count += Money::of(row.toObject().value(QStringLiteral("balance"))).isPositive() ? 1 : 0;
    return count;
}

std::optional<QString> settledYear(const QJsonArray& years, const std::optional<QString>& chosen) {
    if (chosen)
        return chosen;
    // The first year marked current wins if several are; a missing or non-boolean mark counts as
    // not current.
    for (const QJsonValue& year : years)
        if (year.toObject().value(QStringLiteral("is_current")).toBool())
            return textOf(year.toObject().value(QStringLiteral("id")));
    // Without this check an empty list would give an id made from an absent value, and overview()
    // would take it for a real year and not read the balances of all years.
    if (years.isEmpty())
        return std::nullopt;
    return textOf(years.first().toObject().value(QStringLiteral("id")));
}

QString feeItemTitle(const QJsonObject& item) {
    return text(item, "name") + QStringLiteral(" • ") +
           Money::of(item.value(QStringLiteral("amount"))).format();
}

QString feeItemSubtitle(const QJsonObject& item) {
    const QString className =
        textOf(rowOf(item, QStringLiteral("classes")).value(QStringLiteral("name")));
    // The id decides and not the name, so an item for one class whose class row did not come along
    // is not shown as one for all classes.
    QString subtitle = item.value(QStringLiteral("class_id")).isString()
                           ? className
                           : QStringLiteral("All classes");
    const QString due = text(item, "due_date");
    if (!due.isEmpty())
        subtitle += QStringLiteral(" • Due ") + due;
    return subtitle;
}

QString balanceSubtitle(const QJsonObject& row) {
    return text(row, "student_code") + QStringLiteral(" • Due ") +
           Money::of(row.value(QStringLiteral("amount_due"))).format() +
           QStringLiteral(" • Paid ") +
           Money::of(row.value(QStringLiteral("amount_paid"))).format();
}

QString paymentTitle(const QJsonObject& payment) {
    const QString learner =
        textOf(rowOf(payment, QStringLiteral("students")).value(QStringLiteral("full_name")));
    // The fallback word keeps the title readable when the payment row carries no learner name.
    return (learner.isEmpty() ? QStringLiteral("Learner") : learner) + QStringLiteral(" • ") +
           Money::of(payment.value(QStringLiteral("amount"))).format();
}

QString paymentSubtitle(const QJsonObject& payment) {
    // The method is shown as stored, not by its label in paymentMethods: "Bank" with reference A17
    // reads "Bank • Ref A17", and without a reference just "Bank".
    QString subtitle = text(payment, "payment_method");
    const QString reference = text(payment, "reference");
    if (!reference.isEmpty())
        subtitle += QStringLiteral(" • Ref ") + reference;
    return subtitle;
}

QString chargeChoice(const QJsonObject& charge) {
    const QString item =
        textOf(rowOf(charge, QStringLiteral("fee_items")).value(QStringLiteral("name")));
    // A charge without a fee item name and with 1234.50 due starts "Fee • Due 1234.50 • ",
    // followed by its status as stored.
    return (item.isEmpty() ? QStringLiteral("Fee") : item) + QStringLiteral(" • Due ") +
           Money::of(charge.value(QStringLiteral("amount_due"))).plain() + QStringLiteral(" • ") +
           text(charge, "status");
}

} // namespace velmora::app::fees::fees_figures
