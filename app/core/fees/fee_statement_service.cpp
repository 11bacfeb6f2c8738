/*
 * Reads one learner's fee data from the backend and has feeStatement make the statement map from
 * it. The learner is read first, then the enrolment, the year's charges, the payments against them
 * and the school row; the payments must follow the charges because they are looked up by charge
 * id. The reads can also be called on their own, since they work out the caller's school
 * themselves. The client is held by reference and must outlive the service and its running tasks.
 */
#include "app/core/fees/fee_statement_service.h"

#include "app/core/common/my_school.h"
#include "app/core/common/row_values.h"
#include "app/core/common/service_support.h"
#include "app/core/fees/fee_statement.h"
#include "platform/backend/backend_client.h"
#include "platform/base/errors.h"

namespace velmora::app::fees {

namespace {

const QString learnerColumns =
    QStringLiteral("id,full_name,student_code,gender,date_of_birth,photo_url,status");

} // namespace

FeeStatementService::FeeStatementService(backend::BackendClient& client)
    : m_client(client) {}

QCoro::Task<QString> FeeStatementService::schoolId() {
    co_return (co_await MySchool::resolve(m_client, signedOut)).id();
}

QCoro::Task<QJsonObject> FeeStatementService::statement(QString learnerId, QString academicYearId) {
    const std::optional<QJsonObject> learner = co_await student(learnerId);
    // Only this row tells an unknown learner from one without fees: the enrolment and the charges
    // may both be empty for a valid learner, so they cannot serve as the check.
    if (!learner)
        throw FormatError(QStringLiteral("Learner not found."));
    FeeStatementRows rows;
    rows.academicYearId = academicYearId;
    rows.student = *learner;
    // feeStatement takes the year's name from this row, so without an enrolment the map has the
    // year's id but no name from the backend.
    rows.enrolment = (co_await enrolment(learnerId, academicYearId)).value_or(QJsonObject());
    rows.charges = co_await charges(learnerId, academicYearId);
    QStringList chargeIds;
    for (const QJsonValue& charge : rows.charges)
        chargeIds.append(textOf(charge.toObject().value(QStringLiteral("id"))));
    // The ids come from charges already narrowed to the year, so payments against other years'
    // charges are not asked for.
    rows.payments = co_await paymentsForCharges(chargeIds);
    rows.school = co_await schoolProfile();
    co_return feeStatement(rows);
}

QCoro::Task<std::optional<QJsonObject>> FeeStatementService::student(QString learnerId) {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    co_return co_await school.select(QStringLiteral("students"), learnerColumns)
        .eq(QStringLiteral("id"), learnerId)
        .maybeSingle();
}

QCoro::Task<std::optional<QJsonObject>> FeeStatementService::enrolment(QString learnerId,
                                                                       QString academicYearId) {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    co_return co_await school
        .select(QStringLiteral("student_enrolments"),
                QStringLiteral("id,class_id,classes(name,level),academic_years(name)"))
        .eq(QStringLiteral("student_id"), learnerId)
        .eq(QStringLiteral("academic_year_id"), academicYearId)
        .maybeSingle();
}

QCoro::Task<QJsonArray> FeeStatementService::charges(QString learnerId, QString academicYearId) {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    // The year is a field of the embedded fee item, not of the selected charge columns, so the
    // learner's charges of all years are read and narrowed afterwards. chargesOfYear keeps the
    // order of the rows, and so newest first still holds in its result.
    const QJsonArray rows =
        co_await school
            .select(QStringLiteral("student_charges"),
                    QStringLiteral("id,student_id,fee_item_id,amount_due,status,created_at,"
                                   "fee_items(id,name,amount,due_date,academic_year_id)"))
            .eq(QStringLiteral("student_id"), learnerId)
            .order(QStringLiteral("created_at"), false)
            .execute();
    co_return chargesOfYear(rows, academicYearId);
}

QCoro::Task<QJsonArray> FeeStatementService::paymentsForCharges(QStringList chargeIds) {
    // Returning before MySchool is resolved means that a call without charges makes no request at
    // all.
    if (chargeIds.isEmpty())
        co_return QJsonArray();
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    co_return co_await school
        .select(QStringLiteral("fee_payments"),
                QStringLiteral("id,student_id,charge_id,amount,payment_method,reference,paid_at,"
                               "status,recorded_by"))
        .in(QStringLiteral("charge_id"), chargeIds)
        .order(QStringLiteral("paid_at"), false)
        .execute();
}

QCoro::Task<QJsonObject> FeeStatementService::schoolProfile() {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    // A school is found in this table by its own id, so the read goes through the client with that
    // id as the filter and not through school.select.
    const std::optional<QJsonObject> row =
        co_await m_client.from(QStringLiteral("schools"))
            .select(
                QStringLiteral("id,name,school_code,region,district,address,phone,email,logo_url"))
            .eq(QStringLiteral("id"), school.id())
            .maybeSingle();
    // The empty object lets a statement be made without the school row; its logo address is then
    // simply absent.
    co_return row.value_or(QJsonObject());
}

QCoro::Task<QJsonArray> FeeStatementService::students() {
    co_return co_await readActiveLearners(m_client, signedOut, learnerColumns);
}

QCoro::Task<QJsonArray> FeeStatementService::years() {
    co_return co_await readYearsCurrentFirst(m_client, signedOut);
}

} // namespace velmora::app::fees
