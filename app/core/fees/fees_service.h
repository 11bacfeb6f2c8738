#pragma once

#include "app/core/common/money.h"
#include "app/core/common/shared_client.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QString>
#include <optional>

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app::fees {

struct NewFeeItem {
    QString academicYearId;
    std::optional<QString> classId; // none: every class
    QString name;
    Money amount;
    std::optional<QDate> dueDate;
    bool mandatory = true;
};

struct NewPayment {
    QString learnerId;
    QString chargeId;
    Money amount;
    QString method; // "Cash", "Bank", "Mobile" or "Other"
    QString reference;
    // The key of the user action that records it (RequestAttempt): the school stores one payment
    // per key, so a repeat of a request whose reply was lost records nothing twice.
    QString requestKey;
};

// What the fees page shows of one year: the lists to choose from, the year shown (none without
// years), its items and balances (every year's balances without a year), and every payment.
struct FeesOverview {
    QJsonArray years;
    QJsonArray classes;
    QJsonArray items;
    QJsonArray balances;
    QJsonArray payments;
    std::optional<QString> year;
};

// The school's fee items, learners' charges and balances, and payments. The backend decides who
// is charged, what is owed and what a reversal does; amounts travel as exact Money.
class FeesService {
public:
    static inline const QString signedOut = QStringLiteral("You must be signed in.");

    explicit FeesService(backend::BackendClient& client = sharedClient());

    QCoro::Task<QString> schoolId();
    // The fees page's reads in two round trips; the year shown is the chosen one while it is
    // still a year of the school (fees_figures::settledYear).
    QCoro::Task<FeesOverview> overview(std::optional<QString> chosenYear);
    // The year's items, those with a due date first (earliest first), then Z to A by name.
    QCoro::Task<QJsonArray> feeItems(QString academicYearId);
    QCoro::Task<void> createFeeItem(NewFeeItem item);
    QCoro::Task<void> setFeeItemActive(QString feeItemId, bool active);
    QCoro::Task<void> generateCharges(QString feeItemId);
    // One row per learner of the year (every year when none is given).
    QCoro::Task<QJsonArray> learnerBalances(std::optional<QString> academicYearId);
    // Every payment of the school, of all years and statuses, newest first.
    QCoro::Task<QJsonArray> payments();
    // A repeat of the same request key stores nothing again and succeeds: the first payment stands.
    QCoro::Task<void> recordPayment(NewPayment payment);
    QCoro::Task<void> reversePayment(QString paymentId);
    // The learner's charges of all years, newest first; every charge of the school for an empty id.
    QCoro::Task<QJsonArray> charges(QString learnerId);
    QCoro::Task<QJsonArray> students();
    QCoro::Task<QJsonArray> classes();
    QCoro::Task<QJsonArray> years();

private:
    backend::BackendClient& m_client;
};

} // namespace velmora::app::fees
