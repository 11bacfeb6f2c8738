#pragma once

#include "app/core/common/money.h"
#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::payroll {

struct Compensation {
    QString staffUserId;
    Money basicSalary;
    Money housingAllowance;
    Money transportAllowance;
    Money otherAllowance;
    QString payFrequency; // "monthly", "weekly" or "biweekly"
    QDate effectiveFrom;
    QString notes;
};

struct Deductions {
    QString entryId;
    Money ssnitEmployee;
    Money payeTax;
    Money otherDeductions;
    QString note;
};

// Staff pay: compensation set-ups, payroll runs and their entries. Every pay figure of a run is
// the backend's; this service sends set-ups, deductions and the moves of a run, and reads rows.
class PayrollService {
public:
    explicit PayrollService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QString> schoolId();
    // The school's runs, the newest period first.
    QCoro::Task<QJsonArray> runs();
    QCoro::Task<QJsonObject> run(QString runId);
    QCoro::Task<QJsonArray> entries(QString runId);
    // The school's set-ups, the latest effective date first.
    QCoro::Task<QJsonArray> compensation();
    // The school's staff accounts with their profiles, Z to A by name.
    QCoro::Task<QJsonArray> staff();
    // The new run's id.
    QCoro::Task<QString> createRun(QString label, QDate start, QDate end);
    QCoro::Task<void> generateRun(QString runId);
    QCoro::Task<void> approveRun(QString runId);
    QCoro::Task<void> markPaid(QString runId);
    QCoro::Task<void> reopenRun(QString runId);
    QCoro::Task<void> voidRun(QString runId);
    QCoro::Task<void> updateEntry(Deductions deductions);
    QCoro::Task<void> saveCompensation(Compensation compensation);
    // The caller's school as a payslip prints it (name, address, email, logo_url); empty when
    // signed out or without a school.
    QCoro::Task<QJsonObject> payslipSchool();

private:
    QCoro::Task<void> move(QString procedure, QString runId);

    backend::BackendClient& m_client;
};

} // namespace velmora::app::payroll
