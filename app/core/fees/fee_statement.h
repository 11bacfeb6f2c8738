#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace velmora::app::fees {

// What one learner's statement for one academic year is made from, as read from the backend.
struct FeeStatementRows {
    QString academicYearId;
    QJsonObject student;
    QJsonObject enrolment; // empty when the learner is not enrolled that year
    QJsonArray charges;    // the learner's charges of the year, newest first
    QJsonArray payments;   // every payment against those charges, newest first
    QJsonObject school;    // empty when the school row was not found
};

// The statement map: `school`, `student`, `enrolment`, `academic_year` (`id`, `name`),
// `charges` (each charge with what its posted payments come to as `paid` and what is left as
// `balance`, never below 0), `payments` (all, reversed ones included), and the totals
// `amount_due`, `amount_paid` (posted payments only) and `balance` (their difference, never below
// 0). Payments count only against the charge they name; an overpaid charge keeps a balance of 0
// while its excess lowers the total balance. Every amount is summed exactly.
QJsonObject feeStatement(const FeeStatementRows& rows);

// The charges whose embedded fee item is of the academic year; charges whose fee item could not
// be read are left out.
QJsonArray chargesOfYear(const QJsonArray& charges, const QString& academicYearId);

// Whether nothing is left to pay on the statement: its balance is zero in minor units.
bool isCleared(const QJsonObject& statement);

} // namespace velmora::app::fees
