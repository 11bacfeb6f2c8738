/*
 * Reads and writes a school's payroll through the backend client. The run, entry, compensation and
 * staff reads resolve the caller's school anew and select through it. A run starts as a draft in
 * createRun, and its later steps go through move to database procedures instead of writing the
 * status here. Negative amounts are refused before a request is made. Rows come back as JSON with
 * related records embedded, in the shape and order that payroll_figures relies on.
 */
#include "app/core/payroll/payroll_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "app/core/common/status_move.h"
#include "platform/backend/backend_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"

namespace velmora::app::payroll {

// Holds a reference, so the client must outlive the service, and the service must outlive tasks
// that are still suspended.
PayrollService::PayrollService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QString> PayrollService::schoolId() {
    co_return (co_await MySchool::resolve(m_client)).id();
}

QCoro::Task<QJsonArray> PayrollService::runs() {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_return co_await school
        .select(QStringLiteral("payroll_runs"),
                QStringLiteral("id,label,period_start,period_end,status,currency,total_gross,"
                               "total_deductions,total_net,total_employer_cost,created_at,"
                               "approved_at,paid_at"))
        .order(QStringLiteral("period_start"), false)
        .execute();
}

QCoro::Task<QJsonObject> PayrollService::run(QString runId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    co_return co_await school.select(QStringLiteral("payroll_runs"))
        .eq(QStringLiteral("id"), runId)
        .single();
}

QCoro::Task<QJsonArray> PayrollService::entries(QString runId) {
    const MySchool school = co_await MySchool::resolve(m_client);
    // The embed goes two levels deep, from entry to staff member to staff profile, which is what
    // staffOfEntry followed by profileOf unpacks. Sorting is by staff id, so the order is steady
    // between reads but not alphabetical.
    co_return co_await school
        .select(QStringLiteral("payroll_entries"),
                QStringLiteral("id,staff_user_id,basic_salary,housing_allowance,"
                               "transport_allowance,other_allowance,gross_salary,ssnit_employee,"
                               "paye_tax,other_deductions,total_deductions,net_salary,"
                               "ssnit_employer,total_employer_cost,note,"
                               "school_users(full_name,role,staff_profiles(staff_code,job_title))"))
        .eq(QStringLiteral("payroll_run_id"), runId)
        .order(QStringLiteral("staff_user_id"), false)
        .execute();
}

QCoro::Task<QJsonArray> PayrollService::compensation() {
    const MySchool school = co_await MySchool::resolve(m_client);
    // Newest first is a requirement, not a display choice: compensationFor takes the first row it
    // meets for a staff member.
    co_return co_await school
        .select(QStringLiteral("staff_compensation"),
                QStringLiteral("staff_user_id,basic_salary,housing_allowance,transport_allowance,"
                               "other_allowance,effective_from,pay_frequency,active,notes"))
        .order(QStringLiteral("effective_from"), false)
        .execute();
}

QCoro::Task<QJsonArray> PayrollService::staff() {
    const MySchool school = co_await MySchool::resolve(m_client);
    const QStringList roles{QStringLiteral("school_admin"), QStringLiteral("teacher"),
                            QStringLiteral("class_teacher")};
    // The profile status is read but not filtered on here; activeStaff decides that later and
    // treats a missing one as active.
    co_return co_await school
        .select(QStringLiteral("school_users"),
                QStringLiteral("id,full_name,role,staff_profiles(staff_code,job_title,status)"))
        .in(QStringLiteral("role"), roles)
        .order(QStringLiteral("full_name"), false)
        .execute();
}

QCoro::Task<QString> PayrollService::createRun(QString label, QDate start, QDate end) {
    // A one-day run with equal dates passes. The test comes first, so a reversed period causes no
    // request.
    if (end < start)
        throw FormatError(QStringLiteral("Payroll end date cannot be before the start date."));
    const Caller me = co_await Caller::read(m_client);
    const MySchool school = me.school();
    const QJsonObject row = school.stamped({
        {QStringLiteral("label"), label.trimmed()},
        {QStringLiteral("period_start"), dayValue(start)},
        {QStringLiteral("period_end"), dayValue(end)},
        {QStringLiteral("status"), QStringLiteral("draft")},
        {QStringLiteral("currency"), QStringLiteral("GHS")},
        {QStringLiteral("created_by"), me.userId()},
    });
    // Asking the insert for the id gives the new run's key without a second read, so the caller
    // can go on to generateRun with it.
    const QJsonObject created = co_await m_client.from(QStringLiteral("payroll_runs"))
                                    .insert(row)
                                    .select(QStringLiteral("id"))
                                    .single();
    co_return created.value(QStringLiteral("id")).toString();
}

QCoro::Task<void> PayrollService::move(QString procedure, QString runId) {
    // Pairs the procedure with the name of its run argument. The five public steps differ in the
    // procedure name alone, so a change to how a step is sent belongs here.
    co_await moveStatus(m_client, {std::move(procedure), QStringLiteral("p_run_id")}, runId);
}

QCoro::Task<void> PayrollService::generateRun(QString runId) {
    co_await move(QStringLiteral("generate_payroll_run"), runId);
}

QCoro::Task<void> PayrollService::approveRun(QString runId) {
    co_await move(QStringLiteral("approve_payroll_run"), runId);
}

QCoro::Task<void> PayrollService::markPaid(QString runId) {
    co_await move(QStringLiteral("mark_payroll_run_paid"), runId);
}

// actionsFor offers this for an approved run, beside marking it paid; a run with the status "paid"
// is no longer offered it.
QCoro::Task<void> PayrollService::reopenRun(QString runId) {
    co_await move(QStringLiteral("reopen_payroll_run"), runId);
}

QCoro::Task<void> PayrollService::voidRun(QString runId) {
    co_await move(QStringLiteral("void_payroll_run"), runId);
}

// The procedure checks the entry's school and run before it writes anything.
QCoro::Task<void> PayrollService::updateEntry(Deductions deductions) {
    // Zero passes. The sum is not compared with the gross pay here; deductionsRefusal holds that
    // rule for the page.
    if (deductions.ssnitEmployee.isNegative() || deductions.payeTax.isNegative() ||
        deductions.otherDeductions.isNegative())
        throw FormatError(QStringLiteral("Deduction amounts cannot be negative."));
    // The school itself is not used. The await acts as a gate: if it throws, the coroutine ends
    // before the procedure is called.
    co_await MySchool::resolve(m_client);
    const QJsonObject args{
        {QStringLiteral("p_entry_id"), deductions.entryId},
        {QStringLiteral("p_ssnit_employee"), deductions.ssnitEmployee.toJson()},
        {QStringLiteral("p_paye_tax"), deductions.payeTax.toJson()},
        {QStringLiteral("p_other_deductions"), deductions.otherDeductions.toJson()},
        {QStringLiteral("p_note"), cleanText(deductions.note)},
    };
    co_await m_client.rpc(QStringLiteral("update_payroll_entry"), args);
}

QCoro::Task<void> PayrollService::saveCompensation(Compensation compensation) {
    if (compensation.basicSalary.isNegative() || compensation.housingAllowance.isNegative() ||
        compensation.transportAllowance.isNegative() || compensation.otherAllowance.isNegative())
        throw FormatError(QStringLiteral("Salary and allowance amounts cannot be negative."));
    const MySchool school = co_await MySchool::resolve(m_client);
    // An upsert overwrites a stored row that has the same key, so the whole set-up is sent, and
    // active and updated_at are set again on each save.
    const QJsonObject row{
        {QStringLiteral("staff_user_id"), compensation.staffUserId},
        {QStringLiteral("school_id"), school.id()},
        {QStringLiteral("basic_salary"), compensation.basicSalary.toJson()},
        {QStringLiteral("housing_allowance"), compensation.housingAllowance.toJson()},
        {QStringLiteral("transport_allowance"), compensation.transportAllowance.toJson()},
        {QStringLiteral("other_allowance"), compensation.otherAllowance.toJson()},
        {QStringLiteral("pay_frequency"), compensation.payFrequency},
        {QStringLiteral("effective_from"), dayValue(compensation.effectiveFrom)},
        {QStringLiteral("active"), true},
        {QStringLiteral("notes"), cleanText(compensation.notes)},
        {QStringLiteral("updated_at"), Clock::now().toUTC().toString(Qt::ISODateWithMs)},
    };
    co_await m_client.from(QStringLiteral("staff_compensation")).upsert(row).execute();
}

QCoro::Task<QJsonObject> PayrollService::payslipSchool() {
    // The school is embedded under the name schools, through the foreign key named in the text.
    // Without a staff row the result is an empty object, so its fields, logo_url among them, read
    // as undefined.
    const std::optional<QJsonObject> row = co_await readStaffRow(
        m_client,
        QStringLiteral("schools:schools!school_users_school_id_fkey(name,address,email,logo_url)"));
    co_return row ? rowOf(*row, QStringLiteral("schools")) : QJsonObject();
}

} // namespace velmora::app::payroll
