#pragma once

#include "app/core/payroll/payroll_service.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

class QWidget;

namespace velmora::app {

// The payroll page's three forms. Each closes with "Cancel" (or a click outside) changing
// nothing; confirming saves only when every field is valid and closes the form once saved, while a
// refusal stays shown in it with the input kept.
namespace payroll_dialogs {

// "Create payroll period": a label (the current month and year) and the month's first and last
// day.
// The new run's id, or none when cancelled.
QCoro::Task<std::optional<QString>> createRun(QWidget* parent);
// "Salary setup • name": the staff member's four amounts, pay frequency, effective date, notes.
// True when saved.
QCoro::Task<bool> compensation(QWidget* parent, QJsonObject staff,
                               std::optional<QJsonObject> current);
// "Deductions • name": the entry's three deductions and its note.
// True when saved.
QCoro::Task<bool> deductions(QWidget* parent, QJsonObject entry);

} // namespace payroll_dialogs

} // namespace velmora::app
