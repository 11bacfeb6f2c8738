// A learner's fee statement assembled from charge and payment rows: per-charge paid and balance,
// the totals, and what counts as cleared.
#include "app/core/common/money.h"
#include "app/core/fees/fee_statement.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using velmora::app::Money;
using namespace velmora::app::fees;

namespace {

// Builds a charge row with its fee item nested inside, as the statement code reads it. The amount
// is a QJsonValue so that a case can give it as a number, a text or null. The default year is the
// one the statements below are made for, so a charge counts unless a test names another year.
QJsonObject charge(const char* id, const QJsonValue& due, const char* year = "y1") {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("amount_due"), due},
            {QStringLiteral("fee_items"),
             QJsonObject{{QStringLiteral("name"), QString::fromUtf8(id).toUpper()},
                         {QStringLiteral("academic_year_id"), year}}}};
}

// Builds a payment row tied to a charge by its id; it counts as posted unless a case says
// otherwise.
QJsonObject payment(const char* charge, const QJsonValue& amount, const char* status = "posted") {
    return {{QStringLiteral("charge_id"), charge},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("status"), status}};
}

// "id paid/balance" for each charge, then "due/paid/balance" of the statement.
QString figures(const QJsonObject& statement) {
    // Putting all figures into one text lets a case state its whole result in a single line. A
    // charge of 100 with 40 paid reads "a 40.00/60.00; 100.00/40.00/60.00".
    QStringList parts;
    for (const QJsonValue& value : statement.value(QStringLiteral("charges")).toArray()) {
        const QJsonObject row = value.toObject();
        parts.append(row.value(QStringLiteral("id")).toString() + QLatin1Char(' ') +
                     Money::of(row.value(QStringLiteral("paid"))).plain() + QLatin1Char('/') +
                     Money::of(row.value(QStringLiteral("balance"))).plain());
    }
    // The totals are added even when there are no charges, so an empty statement still reads
    // "0.00/0.00/0.00".
    parts.append(Money::of(statement.value(QStringLiteral("amount_due"))).plain() +
                 QLatin1Char('/') +
                 Money::of(statement.value(QStringLiteral("amount_paid"))).plain() +
                 QLatin1Char('/') + Money::of(statement.value(QStringLiteral("balance"))).plain());
    return parts.join(QStringLiteral("; "));
}

} // namespace

// The balance of a charge and the balance of the statement are each held at 0 or above, but the
// total is worked out from the summed amounts and not from the charges' balances. With 150 paid on
// the first of two charges of 100, the charges show 0.00 and 100.00 open, while the total is 200 -
// 150 = 50.00.
TEST(FeeStatement, ComputesPaidAndBalanceOfEachChargeAndTheTotals) {
    // The case with 0.1 and 0.2 guards against sums in binary floating point, where 0.1 + 0.2 is
    // slightly more than 0.3 and would leave a remainder. It also gives one amount as the text
    // "0.20", since both forms must be read alike.
    const struct {
        const char* name;
        QJsonArray charges;
        QJsonArray payments;
        const char* figures;
        bool cleared;
    } cases[] = {
        {"nothing charged", {}, {}, "0.00/0.00/0.00", true},
        {"a partial payment",
         {charge("a", 100)},
         {payment("a", 40)},
         "a 40.00/60.00; 100.00/40.00/60.00",
         false},
        {"two posted payments on one charge add up",
         {charge("a", 100)},
         {payment("a", 60), payment("a", 40)},
         "a 100.00/0.00; 100.00/100.00/0.00",
         true},
        {"an overpaid charge stays at 0 while its excess lowers the total",
         {charge("a", 100), charge("b", 100)},
         {payment("a", 150)},
         "a 150.00/0.00; b 0.00/100.00; 200.00/150.00/50.00",
         false},
        {"a total overpaid is 0, never a credit",
         {charge("a", 100)},
         {payment("a", 130.5)},
         "a 130.50/0.00; 100.00/130.50/0.00",
         true},
        {"a reversed payment is listed and counts nowhere",
         {charge("a", 100)},
         {payment("a", 100, "reversed"), payment("a", 25)},
         "a 25.00/75.00; 100.00/25.00/75.00",
         false},
        {"0.10 + 0.20 paid by 0.30 is exactly cleared",
         {charge("a", 0.1), charge("b", 0.2)},
         {payment("a", 0.1), payment("b", "0.20")},
         "a 0.10/0.00; b 0.20/0.00; 0.30/0.30/0.00",
         true},
        {"a payment without a charge counts in the total only",
         {charge("a", 100)},
         {QJsonObject{{QStringLiteral("amount"), 10}, {QStringLiteral("status"), "posted"}}},
         "a 0.00/100.00; 100.00/10.00/90.00",
         false},
        {"missing amounts count as 0",
         {QJsonObject{{QStringLiteral("id"), "a"}}},
         {payment("a", QJsonValue())},
         "a 0.00/0.00; 0.00/0.00/0.00",
         true},
    };
    for (const auto& c : cases) {
        // The values go in by position: year id, student, enrolment, charges, payments, school.
        // The figures need only the year, the charges and the payments, so the others stay empty.
        const QJsonObject statement =
            feeStatement({QStringLiteral("y1"), {}, {}, c.charges, c.payments, {}});
        EXPECT_EQ(figures(statement), QString::fromUtf8(c.figures)) << c.name;
        // Cleared means that nothing is left to pay in total: a learner with no charges is
        // cleared, and so is one who paid 130.50 on 100.
        EXPECT_EQ(isCleared(statement), c.cleared) << c.name;
        // The payments must come out as they went in, in the same order and with reversed ones
        // included, even though those do not count in the sums.
        EXPECT_EQ(statement.value(QStringLiteral("payments")).toArray(), c.payments) << c.name;
    }
}

TEST(FeeStatement, CarriesTheLearnerEnrolmentYearAndSchool) {
    const QJsonObject student{{QStringLiteral("id"), "s1"}, {QStringLiteral("full_name"), "Ɛsi"}};
    const QJsonObject enrolment{
        {QStringLiteral("id"), "e1"},
        {QStringLiteral("classes"), QJsonObject{{QStringLiteral("name"), "Basic 7"}}},
        {QStringLiteral("academic_years"), QJsonObject{{QStringLiteral("name"), "2026/2027"}}}};
    const QJsonObject school{{QStringLiteral("name"), "Hill School"}};
    const QJsonObject statement =
        feeStatement({QStringLiteral("y1"), student, enrolment, {}, {}, school});
    // QJsonObject gives its keys in sorted order, so the expected list is alphabetical. It is the
    // full set: a key added to the statement must be added here too.
    EXPECT_EQ(statement.keys(),
              QStringList({"academic_year", "amount_due", "amount_paid", "balance", "charges",
                           "enrolment", "payments", "school", "student"}));
    // The year is put together from two places: its id is the one asked for, its name is taken
    // from the enrolment's "academic_years".
    EXPECT_EQ(statement.value(QStringLiteral("academic_year")).toObject(),
              QJsonObject({{"id", "y1"}, {"name", "2026/2027"}}));
    EXPECT_EQ(statement.value(QStringLiteral("student")).toObject(), student);
    EXPECT_EQ(statement.value(QStringLiteral("school")).toObject(), school);

    // With no enrolment there is nowhere to take the year's name from, but the id is still
    // carried.
    const QJsonObject unenrolled = feeStatement({QStringLiteral("y1"), student, {}, {}, {}, {}});
    EXPECT_EQ(unenrolled.value(QStringLiteral("academic_year")).toObject(),
              QJsonObject({{"id", "y1"}, {"name", ""}}))
        << "without an enrolment the year has an empty name";
    EXPECT_TRUE(unenrolled.value(QStringLiteral("enrolment")).toObject().isEmpty());
}

// A charge belongs to the year only if its "fee_items" is an object with that year's id; a row of
// another shape is dropped without an error.
TEST(FeeStatement, KeepsOnlyChargesOfTheYear) {
    // Of the four rows, the first matches, the second is of another year, the third has null for
    // its fee item, and the last holds the right year but inside an array, which does not count.
    const QJsonArray charges{
        charge("this", 1, "y1"),
        charge("other", 1, "y2"),
        QJsonObject{{QStringLiteral("id"), "unreadable"},
                    {QStringLiteral("fee_items"), QJsonValue()}},
        QJsonObject{
            {QStringLiteral("id"), "listed"},
            {QStringLiteral("fee_items"), QJsonArray{QJsonObject{{"academic_year_id", "y1"}}}}},
    };
    const QJsonArray kept = chargesOfYear(charges, QStringLiteral("y1"));
    // Stops the test here if the count is wrong, so that the next line reads the one row that was
    // kept.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().toObject().value(QStringLiteral("id")).toString(), "this");
}
