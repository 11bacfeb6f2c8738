// FeeStatementService against the local backend: one learner's statement for one year.
#include "app/core/common/request_key.h"
#include "app/core/fees/fee_statement.h"
#include "app/core/fees/fee_statement_service.h"
#include "app/core/fees/fees_service.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {

using app::Money;
using app::fees::FeesService;
using app::fees::FeeStatementService;

// Ama has two charges of 100 in 2026/2027 and one of 70 in the year before. Payments of 100.10 and
// 49.90 go to Tuition, 30 to Books and 70 to the old charge, and the 30 is then reversed. The
// statement for 2026/2027 must come to 200.00 due, 150.00 paid and 50.00 open.
TEST(FeeStatementServiceTest, AStatementCountsPostedPaymentsOfTheYearsCharges) {
    const TestSchool school = TestSchool::create(QStringLiteral("Hill School"));
    const QString year = school.addYear(QStringLiteral("2026/2027"));
    const QString lastYear = school.addYear(QStringLiteral("2025/2026"));
    const QString basic7 = school.addClass(QStringLiteral("Basic 7"), 7);
    const QString ama = school.addStudent(QStringLiteral("Ama Ɔwusu"));
    // Ama is enrolled in Basic 7 in both years; this row is what ties her to the class whose name
    // the statement is checked for below.
    for (const QString& y : {year, lastYear})
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, "
                           "class_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                           "$4::uuid) RETURNING id"),
            {school.id, ama, basic7, y});
    FeesService fees(*school.admin.client);
    // Creates a fee item, looks up its id by name, generates its charges and returns the id of
    // Ama's charge, or an empty string if none is found. The last loop matches on the item's name
    // alone, so each item here needs a name of its own, hence "Old tuition" for the earlier year.
    const auto charge = [&](const QString& y, const QString& name, const char* amount) {
        runTask(fees.createFeeItem(
            {y, std::nullopt, name, *Money::parse(QLatin1String(amount)), std::nullopt, true}));
        for (const QJsonValue& item : runTask(fees.feeItems(y)))
            if (item[QStringLiteral("name")].toString() == name)
                runTask(fees.generateCharges(item[QStringLiteral("id")].toString()));
        for (const QJsonValue& row : runTask(fees.charges(ama)))
            if (row[QStringLiteral("fee_items")][QStringLiteral("name")].toString() == name)
                return row[QStringLiteral("id")].toString();
        return QString();
    };
    const QString tuition = charge(year, QStringLiteral("Tuition"), "100");
    const QString books = charge(year, QStringLiteral("Books"), "100");
    const QString old = charge(lastYear, QStringLiteral("Old tuition"), "70");
    // Each call takes a new request key, so the two payments on Tuition are stored as two.
    const auto pay = [&](const QString& on, const char* amount) {
        runTask(fees.recordPayment({ama, on, *Money::parse(QLatin1String(amount)),
                                    QStringLiteral("Bank"), QString(), app::newRequestKey()}));
    };
    pay(tuition, "100.10");
    pay(tuition, "49.90");
    pay(books, "30");
    pay(old, "70");
    // The payment's id is not at hand after recording it, so the one to reverse is found by the
    // charge it was paid on.
    for (const QJsonValue& payment : runTask(fees.payments()))
        if (payment[QStringLiteral("charge_id")].toString() == books)
            runTask(fees.reversePayment(payment[QStringLiteral("id")].toString()));

    FeeStatementService service(*school.admin.client);
    const QJsonObject statement = runTask(service.statement(ama, year));
    EXPECT_EQ(statement[QStringLiteral("academic_year")][QStringLiteral("name")].toString(),
              QStringLiteral("2026/2027"));
    EXPECT_EQ(
        statement[QStringLiteral("enrolment")][QStringLiteral("classes")][QStringLiteral("name")]
            .toString(),
        QStringLiteral("Basic 7"));
    EXPECT_EQ(statement[QStringLiteral("school")][QStringLiteral("name")].toString(),
              QStringLiteral("Hill School"));
    EXPECT_EQ(statement[QStringLiteral("charges")].toArray().size(), 2)
        << "last year's charge is left out";
    EXPECT_EQ(statement[QStringLiteral("payments")].toArray().size(), 3)
        << "the reversed payment is listed";
    // Only the two charges of the year add up here: 100 + 100, without the 70 of the year before.
    EXPECT_EQ(Money::of(statement[QStringLiteral("amount_due")]).plain(), QStringLiteral("200.00"));
    EXPECT_EQ(Money::of(statement[QStringLiteral("amount_paid")]).plain(), QStringLiteral("150.00"))
        << "the 30.00 reversed on the books counts nowhere";
    // Tuition is overpaid by 50 and Books is open with 100, so the excess on one charge lowers
    // what is owed in total: 200 - 150 = 50.
    EXPECT_EQ(Money::of(statement[QStringLiteral("balance")]).plain(), QStringLiteral("50.00"));
    EXPECT_FALSE(app::fees::isCleared(statement));

    const TestSchool other = TestSchool::create(QStringLiteral("Other School"));
    // An administrator of another school gets an error for Ama's id, not an empty statement.
    EXPECT_EQ(failureOf(FeeStatementService(*other.admin.client).statement(ama, year)),
              QStringLiteral("Learner not found."));
    // No charges to look for gives an empty list, not an error.
    EXPECT_TRUE(runTask(service.paymentsForCharges({})).isEmpty());
}

} // namespace velmora::test
