/*
 * Computes the counts, sums, labels and allowed actions that follow from payroll rows, with no
 * backend access and no state kept. Staff rows pass through profileOf to decide who is active,
 * then through compensationFor to see whose pay is set up. Run rows pass through statusOf, whose
 * result suits the action and editing rules.
 */
#include "app/core/payroll/payroll_figures.h"

#include "app/core/common/row_values.h"

#include <QDate>
#include <QLocale>

namespace velmora::app::payroll::payroll_figures {

QJsonObject profileOf(const QJsonObject& staffRow) {
    const QJsonValue profile = staffRow.value(QStringLiteral("staff_profiles"));
    if (profile.isObject())
        return profile.toObject();
    if (profile.isArray() && !profile.toArray().isEmpty() && profile.toArray().first().isObject())
        return profile.toArray().first().toObject();
    return {};
}

QJsonObject staffOfEntry(const QJsonObject& entry) {
    return rowOf(entry, QStringLiteral("school_users"));
}

QJsonArray activeStaff(const QJsonArray& staff) {
    QJsonArray active;
    for (const QJsonValue& row : staff) {
        const QJsonValue status = profileOf(row.toObject()).value(QStringLiteral("status"));
        // A null or missing status is not a string and counts as active; an empty text is a string
        // and does not.
        if (!status.isString() || status.toString() == QLatin1String("active"))
            active.append(row);
    }
    return active;
}

std::optional<QJsonObject> compensationFor(const QJsonArray& compensation, const QString& staffId) {
    // The first match wins and no dates are compared, so the list must arrive newest first, as
    // PayrollService::compensation asks for it.
    for (const QJsonValue& row : compensation)
        if (textOf(row.toObject().value(QStringLiteral("staff_user_id"))) == staffId)
            return row.toObject();
    return std::nullopt;
}

Money payTotal(const QJsonObject& compensation) {
    Money total;
    for (const char* key :
         {"basic_salary", "housing_allowance", "transport_allowance", "other_allowance"})
        total += Money::of(compensation.value(QLatin1String(key)));
    return total;
}

StaffCounts staffCounts(const QJsonArray& staff, const QJsonArray& compensation) {
    StaffCounts counts;
    for (const QJsonValue& row : activeStaff(staff)) {
        ++counts.active;
        const std::optional<QJsonObject> pay =
            compensationFor(compensation, textOf(row.toObject().value(QStringLiteral("id"))));
        // Allowances alone are not enough: a set-up with basic salary 0 and housing 200 leaves the
        // person in needsSetup().
        if (pay && Money::of(pay->value(QStringLiteral("basic_salary"))).isPositive())
            ++counts.configured;
    }
    return counts;
}

EntryTotals entryTotals(const QJsonArray& entries) {
    return {int(entries.size()), sumOf(entries, QStringLiteral("gross_salary")),
            sumOf(entries, QStringLiteral("total_deductions")),
            sumOf(entries, QStringLiteral("net_salary"))};
}

QString statusOf(const QJsonObject& run) {
    const QString status = textOf(run.value(QStringLiteral("status")));
    return status.isEmpty() ? QStringLiteral("draft") : status;
}

QList<RunAction> actionsFor(const QString& status) {
    if (status == QLatin1String("draft"))
        return {RunAction::Generate, RunAction::Approve, RunAction::Void};
    if (status == QLatin1String("approved"))
        return {RunAction::MarkPaid, RunAction::Reopen};
    // Any other status offers nothing. An empty text lands here too, so a run's status should go
    // through statusOf first to become a draft.
    return {};
}

bool deductionsEditable(const QString& status) {
    return status == QLatin1String("draft");
}

std::optional<QString> deductionsRefusal(const QJsonObject& entry, const Money& ssnitEmployee,
                                         const Money& payeTax, const Money& otherDeductions) {
    const Money gross = Money::of(entry.value(QStringLiteral("gross_salary")));
    // Equality is allowed: with a gross of 1,000, deductions of 100, 150 and 750 pass, and 0.01
    // more is refused.
    if (ssnitEmployee + payeTax + otherDeductions > gross)
        return QStringLiteral("Deductions cannot add up to more than the gross pay of ") +
               ghs(gross) + QLatin1Char('.');
    return std::nullopt;
}

QString ghs(const Money& amount) {
    return QStringLiteral("GHS ") + amount.format();
}

QString period(const QJsonObject& run) {
    const auto day = [&run](const char* key) {
        // Cutting to 10 characters drops a time part: "2026-06-01T00:00:00" becomes "2026-06-01".
        // The fixed English locale below keeps month names independent of the system language.
        const QDate date =
            QDate::fromString(textOf(run.value(QLatin1String(key))).left(10), Qt::ISODate);
        return date.isValid()
                   ? QLocale(QLocale::English).toString(date, QStringLiteral("d MMM yyyy"))
                   : QStringLiteral("-");
    };
    return day("period_start") + QStringLiteral(" — ") + day("period_end");
}

} // namespace velmora::app::payroll::payroll_figures
