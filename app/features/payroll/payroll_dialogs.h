#pragma once

#include "app/core/payroll/payroll_service.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <optional>

class QWidget;

namespace velmora::app {

struct NewRun {
    QString label;
    QDate start;
    QDate end;
};

// The payroll page's three forms. Each closes with "Cancel" (or a click outside) changing
// nothing, and confirms only when every field is valid.
namespace payroll_dialogs {

// "Create payroll period": a label (the current month and year) and the month's first and last
// day.
QCoro::Task<std::optional<NewRun>> createRun(QWidget* parent);
// "Salary setup • name": the staff member's four amounts, pay frequency, effective date, notes.
QCoro::Task<std::optional<payroll::Compensation>> compensation(QWidget* parent, QJsonObject staff,
                                                               std::optional<QJsonObject> current);
// "Deductions • name": the entry's three deductions and its note.
QCoro::Task<std::optional<payroll::Deductions>> deductions(QWidget* parent, QJsonObject entry);

} // namespace payroll_dialogs

} // namespace velmora::app
