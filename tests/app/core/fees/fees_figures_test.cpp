// The fees page's totals and row texts, computed from rows as the backend gives them.
#include "app/core/fees/fees_figures.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using velmora::app::Money;
using namespace velmora::app::fees::fees_figures;

namespace {

// The amount is a QJsonValue because the rows below mix numbers, texts and null.
QJsonObject payment(const QJsonValue& amount, const char* status) {
    return {{QStringLiteral("amount"), amount}, {QStringLiteral("status"), status}};
}

QJsonObject balance(const QJsonValue& value) {
    return {{QStringLiteral("balance"), value}};
}

QJsonObject year(const char* id, bool current) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("is_current"), current}};
}

} // namespace

// Covers the three figures made from lists of rows: the sum collected, the sum outstanding and the
// number of learners who still owe.
TEST(FeesFigures, TotalsAreExactAndCountOnlyWhatTheyShould) {
    // Worked out: 0.10 + 0.20 + 99,999,999.99 = 100,000,000.29. The null amount adds 0, and the
    // reversed 1000.30 is left out.
    const QJsonArray payments{payment(0.1, "posted"), payment(0.2, "posted"),
                              payment("1000.30", "reversed"), payment(QJsonValue(), "posted"),
                              payment(99999999.99, "posted")};
    EXPECT_EQ(collected(payments).format(), QStringLiteral("100,000,000.29"))
        << "0.1 + 0.2 is 0.30 and the reversed payment counts nowhere";

    // The sum is 0.10 + 0.20 - 0.30 + 0.01 = 0.01, with the zeros and the null adding nothing.
    const QJsonArray balances{balance(0.1),    balance(0.2),          balance(-0.3), balance(0),
                              balance("0.00"), balance(QJsonValue()), balance(0.01)};
    // What remains is a single minor unit, so taking one away must give exactly zero.
    EXPECT_TRUE((outstanding(balances) - Money::fromMinor(1)).isZero())
        << "a credit lowers the total as it comes";
    // The three are 0.1, 0.2 and 0.01; the credit of -0.3, both zeros and the null are passed
    // over.
    EXPECT_EQ(learnersWithBalances(balances), 3) << "0 and below are not counted";
}

TEST(FeesFigures, TheYearShownIsTheChosenOneElseTheCurrentElseTheFirst) {
    // In the first case "a" is chosen while "b" is current, which shows that the choice wins. With
    // no years the result is no value at all, not an empty id.
    const struct {
        const char* name;
        QJsonArray years;
        std::optional<QString> chosen;
        std::optional<QString> shown;
    } cases[] = {
        {"a choice stays",
         {year("a", false), year("b", true)},
         QStringLiteral("a"),
         QStringLiteral("a")},
        {"the current year",
         {year("a", false), year("b", true)},
         std::nullopt,
         QStringLiteral("b")},
        {"no current year: the first",
         {year("a", false), year("b", false)},
         std::nullopt,
         QStringLiteral("a")},
        {"no years", {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settledYear(c.years, c.chosen), c.shown) << c.name;
}

TEST(FeesFigures, RowTextsFallBackWhereValuesAreMissing) {
    const QJsonObject item{
        {QStringLiteral("name"), QStringLiteral("Tuition")},
        {QStringLiteral("amount"), 1234.5},
        {QStringLiteral("class_id"), QStringLiteral("c1")},
        {QStringLiteral("classes"), QJsonObject{{QStringLiteral("name"), "Basic 7"}}},
        {QStringLiteral("due_date"), QStringLiteral("2026-10-01")}};
    EXPECT_EQ(feeItemTitle(item), QStringLiteral("Tuition • 1,234.50"));
    EXPECT_EQ(feeItemSubtitle(item), QStringLiteral("Basic 7 • Due 2026-10-01"));
    // A null class reads "All classes", while a null due date drops its part together with the
    // bullet before it. The amount is not in the row and shows as 0.00.
    const QJsonObject everyone{{QStringLiteral("name"), QStringLiteral("Sports")},
                               {QStringLiteral("class_id"), QJsonValue()},
                               {QStringLiteral("due_date"), QJsonValue()}};
    EXPECT_EQ(feeItemTitle(everyone), QStringLiteral("Sports • 0.00"));
    EXPECT_EQ(feeItemSubtitle(everyone), QStringLiteral("All classes"));

    EXPECT_EQ(balanceSubtitle({{QStringLiteral("student_code"), QStringLiteral("HBS-1")},
                               {QStringLiteral("amount_due"), 300},
                               {QStringLiteral("amount_paid"), 1000.5}}),
              QStringLiteral("HBS-1 • Due 300.00 • Paid 1,000.50"));

    const QJsonObject paid{
        {QStringLiteral("amount"), 50},
        {QStringLiteral("payment_method"), QStringLiteral("Mobile")},
        {QStringLiteral("reference"), QStringLiteral("MM-1")},
        {QStringLiteral("students"), QJsonObject{{QStringLiteral("full_name"), "Ama Ɔwusu"}}}};
    EXPECT_EQ(paymentTitle(paid), QStringLiteral("Ama Ɔwusu • 50.00"));
    EXPECT_EQ(paymentSubtitle(paid), QStringLiteral("Mobile • Ref MM-1"));
    // A missing learner becomes "Learner", but a missing method and an empty reference leave the
    // subtitle empty, with no "Ref" and no bullet.
    const QJsonObject bare{{QStringLiteral("amount"), 5}, {QStringLiteral("reference"), QString()}};
    EXPECT_EQ(paymentTitle(bare), QStringLiteral("Learner • 5.00"));
    EXPECT_EQ(paymentSubtitle(bare), QString());

    // The amount here has no thousands separator, 1234.50, unlike the title of a fee item, which
    // shows the same amount as 1,234.50.
    EXPECT_EQ(chargeChoice(
                  {{QStringLiteral("amount_due"), 1234.5},
                   {QStringLiteral("status"), QStringLiteral("open")},
                   {QStringLiteral("fee_items"), QJsonObject{{QStringLiteral("name"), "Books"}}}}),
              QStringLiteral("Books • Due 1234.50 • open"));
    // An empty row keeps its last bullet before the empty status, so this text does not drop
    // missing parts as the subtitles do.
    EXPECT_EQ(chargeChoice({}), QStringLiteral("Fee • Due 0.00 • "));
}
