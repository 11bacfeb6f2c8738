#pragma once

#include "app/core/common/money.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace velmora::app::payroll {

// What the payroll page shows of its rows, computed without drawing. Every amount is exact.
namespace payroll_figures {

// The staff profile of a staff row or of an entry's staff row: the embedded record, or the first
// record of a list; empty when there is none.
QJsonObject profileOf(const QJsonObject& staffRow);
QJsonObject staffOfEntry(const QJsonObject& entry);
// Staff whose profile is active; a staff member without a profile or status counts as active.
QJsonArray activeStaff(const QJsonArray& staff);
// The set-up with the latest effective date of the staff member (the list comes newest first).
std::optional<QJsonObject> compensationFor(const QJsonArray& compensation, const QString& staffId);
// Basic salary and the three allowances of a set-up.
Money payTotal(const QJsonObject& compensation);

struct StaffCounts {
    int active = 0;
    int configured = 0; // active, with a basic salary above zero
    int needsSetup() const { return active - configured; }
};
StaffCounts staffCounts(const QJsonArray& staff, const QJsonArray& compensation);

struct EntryTotals {
    int staff = 0;
    Money gross;
    Money deductions;
    Money net;
};
EntryTotals entryTotals(const QJsonArray& entries);

// What a run of a status offers. A missing status counts as a draft.
enum class RunAction { Generate, Approve, Void, MarkPaid, Reopen };
QString statusOf(const QJsonObject& run);
QList<RunAction> actionsFor(const QString& status);
// Whether an entry's deductions may be changed in a run of this status.
bool deductionsEditable(const QString& status);
// Why these deductions cannot be saved for the entry: they add up to more than its gross pay (the
// server refuses them with the same sentence). None when they fit.
std::optional<QString> deductionsRefusal(const QJsonObject& entry, const Money& ssnitEmployee,
                                         const Money& payeTax, const Money& otherDeductions);

// "GHS 1,234.50".
QString ghs(const Money& amount);
// A run's period: "1 Jun 2026 — 30 Jun 2026", "-" for a date that does not parse.
QString period(const QJsonObject& run);

} // namespace payroll_figures

} // namespace velmora::app::payroll
