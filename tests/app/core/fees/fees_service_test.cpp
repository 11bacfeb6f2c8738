// FeesService against the local backend: items, charges, payments, balances and reversals, with
// every amount exact.
#include "app/core/common/request_key.h"
#include "app/core/fees/fees_service.h"
#include "platform/backend/backend_client.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::Money;
using app::newRequestKey;
using app::fees::FeesService;
using app::fees::NewFeeItem;
using app::fees::NewPayment;

// The parsed value is dereferenced without a check, so the text must be one that Money::parse
// accepts.
Money money(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// Gives each test its own school with one current year, one class and two learners, Ama and Kofi,
// both enrolled in that class. The helpers find rows by name through the service itself, so a test
// need not keep ids.
class FeesServiceTest : public ::testing::Test {
protected:
    // The body runs after the fields below have been set up, so the year, class and learners
    // already exist when these statements use their ids. Marking the year as current is what lets
    // the overview test expect it when no year is chosen.
    FeesServiceTest() {
        TestBackend::get().sql(QStringLiteral("UPDATE public.academic_years SET is_current = true "
                                              "WHERE id = $1::uuid RETURNING id"),
                               {year});
        for (const QString& learner : {ama, kofi})
            TestBackend::get().sql(
                QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, "
                               "class_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                               "$4::uuid) RETURNING id"),
                {school.id, learner, basic7, year});
    }

    // The id of the year's item of that name.
    QString itemId(const QString& name) {
        // Returns the first item of the fixture's year with that name, or an empty string if there
        // is none, so a test should not use a name twice.
        for (const QJsonValue& item : runTask(service.feeItems(year)))
            if (item[QStringLiteral("name")].toString() == name)
                return item[QStringLiteral("id")].toString();
        return {};
    }
    // Finds a learner's charge by the name of the fee item nested in the row. The charges must
    // have been generated first; otherwise the result is an empty string.
    QString chargeOf(const QString& learner, const QString& itemName) {
        for (const QJsonValue& charge : runTask(service.charges(learner)))
            if (charge[QStringLiteral("fee_items")][QStringLiteral("name")].toString() == itemName)
                return charge[QStringLiteral("id")].toString();
        return {};
    }
    // Looks only at the fixture's year, and reads the balances anew at each call, so it can be
    // used before and after a payment to see the change. A learner without a row gives an empty
    // object.
    QJsonObject balanceOf(const QString& learner) {
        for (const QJsonValue& row : runTask(service.learnerBalances(year)))
            if (row[QStringLiteral("student_id")].toString() == learner)
                return row.toObject();
        return {};
    }
    // Takes a new request key at each call, so two calls are two payments even with the same
    // values. A test about sending the same request again must build its NewPayment itself.
    void pay(const QString& learner, const QString& charge, const char* amount,
             const QString& reference = {}) {
        runTask(service.recordPayment(
            {learner, charge, money(amount), QStringLiteral("Cash"), reference, newRequestKey()}));
    }

    // The order of the fields matters: they are set up from top to bottom, and the year, class,
    // learners and service all use the school. The service is built on the school's client, so it
    // must come after it and is destroyed before it.
    TestSchool school = TestSchool::create();
    QString year = school.addYear(QStringLiteral("2026/2027"));
    QString basic7 = school.addClass(QStringLiteral("Basic 7"), 7);
    QString ama = school.addStudent(QStringLiteral("Ama Ɔwusu"));
    QString kofi = school.addStudent(QStringLiteral("Kofi Ŋkansa"));
    FeesService service{*school.admin.client};
};

} // namespace

// Items come by due date, earliest first, with undated ones at the end; on the same date the names
// run backwards, so Tuition stands before Books.
TEST_F(FeesServiceTest, ItemsAreStoredTrimmedAndListedByDueDateThenZToA) {
    // The spaces around the name must be gone when the item is read back, and an amount of 0 is
    // accepted.
    runTask(service.createFeeItem(
        {year, std::nullopt, QStringLiteral("  Sports  "), money("0"), std::nullopt, false}));
    runTask(service.createFeeItem(
        {year, basic7, QStringLiteral("Books"), money("45.5"), QDate(2026, 10, 1), true}));
    runTask(service.createFeeItem({year, std::nullopt, QStringLiteral("Tuition"),
                                   money("99999999.99"), QDate(2026, 10, 1), true}));
    runTask(service.createFeeItem(
        {year, std::nullopt, QStringLiteral("Exam"), money("10"), QDate(2026, 9, 15), true}));
    // Each item becomes one line of text, so a single comparison checks order and content. The
    // argument to toString is used when the value is not a string, which turns a missing due date
    // into "none" and a missing class into "all".
    QStringList shown;
    for (const QJsonValue& item : runTask(service.feeItems(year)))
        shown.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(item[QStringLiteral("name")].toString(),
                              Money::of(item[QStringLiteral("amount")]).format(),
                              item[QStringLiteral("due_date")].toString(QStringLiteral("none")),
                              item[QStringLiteral("classes")][QStringLiteral("name")].toString(
                                  QStringLiteral("all"))));
    EXPECT_EQ(shown, QStringList({QStringLiteral("Exam 10.00 2026-09-15 all"),
                                  QStringLiteral("Tuition 99,999,999.99 2026-10-01 all"),
                                  QStringLiteral("Books 45.50 2026-10-01 Basic 7"),
                                  QStringLiteral("Sports 0.00 none all")}));

    // Finding "Sports" without its spaces relies on the stored name being trimmed. It has no due
    // date and so stays last in the list, which is why last() reads it, and it is still listed
    // once inactive.
    runTask(service.setFeeItemActive(itemId(QStringLiteral("Sports")), false));
    EXPECT_FALSE(runTask(service.feeItems(year)).last()[QStringLiteral("active")].toBool());
}

// Follows the money through its whole course: charges are generated, paid, overpaid and reversed,
// and the balance is compared exactly after each stage. The small amounts are ones that binary
// fractions cannot hold exactly.
TEST_F(FeesServiceTest, ChargesPaymentsAndReversalsKeepExactBalances) {
    runTask(service.createFeeItem(
        {year, std::nullopt, QStringLiteral("Tuition"), money("0.10"), std::nullopt, true}));
    runTask(service.createFeeItem(
        {year, basic7, QStringLiteral("Books"), money("0.20"), std::nullopt, true}));
    runTask(service.generateCharges(itemId(QStringLiteral("Tuition"))));
    // Run a second time on purpose: learners who already have this charge must not get another.
    runTask(service.generateCharges(itemId(QStringLiteral("Tuition"))));
    runTask(service.generateCharges(itemId(QStringLiteral("Books"))));
    // Two learners times two items makes 4; a repeated run that added charges would give 6. The
    // empty learner id asks for the charges of all learners.
    EXPECT_EQ(runTask(service.charges(QString())).size(), 4) << "generating twice adds nothing";

    pay(ama, chargeOf(ama, QStringLiteral("Tuition")), "0.1");
    // The reference is only spaces here, to see below how a blank one is stored.
    pay(ama, chargeOf(ama, QStringLiteral("Books")), "0.20", QStringLiteral("   "));
    EXPECT_TRUE(Money::of(balanceOf(ama)[QStringLiteral("balance")]).isZero())
        << "0.10 + 0.20 paid by 0.10 and 0.20 is cleared";
    EXPECT_EQ(Money::of(balanceOf(ama)[QStringLiteral("amount_paid")]), money("0.3"));

    // Kofi owes 0.10 + 0.20 = 0.30 and pays 1000.50, so his balance is 0.30 - 1000.50 = -1000.20.
    // This balance may go below zero, whereas the one on a fee statement stops at 0.
    pay(kofi, chargeOf(kofi, QStringLiteral("Tuition")), "1000.5", QStringLiteral(" MM-1 "));
    EXPECT_EQ(Money::of(balanceOf(kofi)[QStringLiteral("balance")]), -money("1000.20"))
        << "an overpayment is a credit";

    const QJsonArray payments = runTask(service.payments());
    ASSERT_EQ(payments.size(), 3);
    // The list starts with the latest payment, so the first row is Kofi's and the one after it is
    // Ama's for Books.
    const QJsonObject newest = payments.first().toObject();
    EXPECT_EQ(newest[QStringLiteral("reference")].toString(), QStringLiteral("MM-1"));
    EXPECT_EQ(newest[QStringLiteral("students")][QStringLiteral("full_name")].toString(),
              QStringLiteral("Kofi Ŋkansa"));
    // Compared as a JSON value because toString() would give an empty text for null as well and
    // hide the difference.
    EXPECT_EQ(payments.at(1)[QStringLiteral("reference")], QJsonValue(QString()))
        << "a blank reference is stored empty, not null";

    // Without the 1000.50 Kofi owes his full 0.30 again. The payment is not removed: it keeps its
    // place in the list and only its status changes.
    runTask(service.reversePayment(newest[QStringLiteral("id")].toString()));
    EXPECT_EQ(Money::of(balanceOf(kofi)[QStringLiteral("balance")]), money("0.30"));
    EXPECT_EQ(runTask(service.payments()).first()[QStringLiteral("status")].toString(),
              QStringLiteral("reversed"));
    // A second reversal must fail, as the payment's amount has already been taken out of the
    // balance.
    EXPECT_EQ(failureOf(service.reversePayment(newest[QStringLiteral("id")].toString())),
              QStringLiteral("This payment has already been reversed."));
}

// A payment request whose reply was lost is sent again with its key, also while the first is
// still in flight: the school stores the payment once. Another key is another payment.
TEST_F(FeesServiceTest, APaymentRequestSentAgainIsStoredOnce) {
    runTask(service.createFeeItem(
        {year, std::nullopt, QStringLiteral("Tuition"), money("100"), std::nullopt, true}));
    runTask(service.generateCharges(itemId(QStringLiteral("Tuition"))));
    // The key is part of the request, so passing this same object twice sends the same request
    // twice.
    const NewPayment payment{ama,         chargeOf(ama, QStringLiteral("Tuition")),
                             money("40"), QStringLiteral("Cash"),
                             QString(),   newRequestKey()};
    runTask(service.recordPayment(payment));
    runTask(service.recordPayment(payment));
    // A second client signed in as the same administrator, so that the repeated request comes from
    // a separate session.
    const auto otherWindow = signedInClient(school.admin.email, school.admin.password);
    FeesService other(*otherWindow);
    // Only the key differs from the first payment. The same learner, charge and amount must still
    // be stored as a new payment, because it is the key that tells requests apart.
    NewPayment next = payment;
    next.requestKey = newRequestKey();
    // A QCoro task starts running when it is created, so both requests are under way before either
    // is waited for. Waiting for the first before creating the second would test only a plain
    // repeat.
    QCoro::Task<void> first = service.recordPayment(next);
    QCoro::Task<void> second = other.recordPayment(next);
    runTask(std::move(first));
    runTask(std::move(second));
    // Four requests with two keys leave two payments of 40, which makes 80.
    EXPECT_EQ(runTask(service.payments()).size(), 2);
    EXPECT_EQ(Money::of(balanceOf(ama)[QStringLiteral("amount_paid")]), money("80"));
}

// The fees page's reads in one call: the same rows as the service's own reads, of the year shown.
TEST_F(FeesServiceTest, TheOverviewReadsTheShownYearsItemsAndBalances) {
    runTask(service.createFeeItem(
        {year, std::nullopt, QStringLiteral("Tuition"), money("5"), std::nullopt, true}));
    runTask(service.generateCharges(itemId(QStringLiteral("Tuition"))));
    pay(ama, chargeOf(ama, QStringLiteral("Tuition")), "2");
    // This year has no items or charges of its own, so choosing it shows whether items and
    // balances follow the choice.
    const QString older = school.addYear(QStringLiteral("2025/2026"));
    const struct {
        const char* name;
        std::optional<QString> chosen;
        QString shown;
    } cases[] = {
        {"none chosen: the current year", std::nullopt, year},
        {"a chosen year", older, older},
    };
    // Each part is compared with the service's own read of the same data. Items and balances are
    // read for the year shown; payments, classes and years are read without one.
    for (const auto& c : cases) {
        const app::fees::FeesOverview shown = runTask(service.overview(c.chosen));
        EXPECT_EQ(shown.year, c.shown) << c.name;
        EXPECT_EQ(shown.years, runTask(service.years())) << c.name;
        EXPECT_EQ(shown.classes, runTask(service.classes())) << c.name;
        EXPECT_EQ(shown.payments, runTask(service.payments())) << c.name;
        EXPECT_EQ(shown.items, runTask(service.feeItems(c.shown))) << c.name;
        EXPECT_EQ(shown.balances, runTask(service.learnerBalances(c.shown))) << c.name;
    }
    // Kofi has paid nothing and still has a row, so there is one for each of the two learners.
    EXPECT_EQ(runTask(service.overview(std::nullopt)).balances.size(), 2);

    // A teacher may not see balances, and that refusal fails the whole overview; it does not come
    // back with the balances left out.
    const StaffAccount teacher =
        school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kwame"));
    EXPECT_EQ(failureOf(FeesService(*teacher.client).overview(std::nullopt)),
              QStringLiteral("Only a school administrator can view fee balances."));
    auto signedOut = signedOutClient();
    EXPECT_EQ(failureOf(FeesService(*signedOut).overview(std::nullopt)),
              QStringLiteral("You must be signed in."));
}

// The limits differ: a payment must be above zero, while a fee amount may be zero but not
// negative.
TEST_F(FeesServiceTest, APaymentIsAboveZero) {
    runTask(service.createFeeItem(
        {year, std::nullopt, QStringLiteral("Tuition"), money("5"), std::nullopt, true}));
    runTask(service.generateCharges(itemId(QStringLiteral("Tuition"))));
    const QString charge = chargeOf(ama, QStringLiteral("Tuition"));
    // Money() is zero, the nearest amount that must be refused; the charge itself is valid, so the
    // amount is the only reason to fail.
    for (const Money amount : {Money(), -money("5")})
        EXPECT_EQ(failureOf(service.recordPayment(
                      {ama, charge, amount, QStringLiteral("Cash"), QString(), newRequestKey()})),
                  QStringLiteral("A payment must be more than 0.00."))
            << amount.format().toStdString();
    EXPECT_EQ(failureOf(service.createFeeItem(
                  {year, std::nullopt, QStringLiteral("Refund"), -money("1"), std::nullopt, true})),
              QStringLiteral("A fee amount cannot be negative."));
    // The refused payments must not have left a row behind.
    EXPECT_TRUE(runTask(service.payments()).isEmpty());
}

// Tries three kinds of caller in turn: an administrator of another school, a teacher of this
// school and someone who is not signed in.
TEST_F(FeesServiceTest, OnlyTheSchoolsAdministratorsReachTheMoney) {
    const TestSchool other = TestSchool::create(QStringLiteral("Other School"));
    const QString otherYear = other.addYear(QStringLiteral("2026/2027"));
    runTask(service.createFeeItem(
        {year, std::nullopt, QStringLiteral("Tuition"), money("5"), std::nullopt, true}));
    const QString item = itemId(QStringLiteral("Tuition"));

    FeesService otherAdmin(*other.admin.client);
    EXPECT_EQ(errorCodeOf(otherAdmin.generateCharges(item)), QStringLiteral("42501"))
        << "another school's item";
    // The refused call must not have generated any charges in the first school.
    EXPECT_TRUE(runTask(service.charges(QString())).isEmpty());
    // The service's learnerBalances takes only a year, so the function is called directly here,
    // with the first school's id put in by hand. The refusal must therefore come from the backend.
    const QJsonObject forged{{QStringLiteral("p_school_id"), school.id},
                             {QStringLiteral("p_academic_year_id"), QJsonValue()}};
    EXPECT_EQ(errorCodeOf(other.admin.client->rpc(QStringLiteral("school_fee_balances"), forged)),
              QStringLiteral("42501"))
        << "another school's balances";
    // The same administrator can read the balances of their own school. The list is empty because
    // no learner was added there, so the refusal above is about the school asked for.
    EXPECT_TRUE(runTask(otherAdmin.learnerBalances(otherYear)).isEmpty());

    const StaffAccount teacher =
        school.addStaff(QStringLiteral("teacher"), QStringLiteral("Kwame"));
    FeesService teacherService(*teacher.client);
    // The teacher belongs to the item's own school, so it is the role that is refused here, and
    // the message names the action.
    EXPECT_EQ(failureOf(teacherService.generateCharges(item)),
              QStringLiteral("Only a school administrator can generate fee charges."));
    EXPECT_EQ(failureOf(teacherService.learnerBalances(year)),
              QStringLiteral("Only a school administrator can view fee balances."));

    // The client is held in a variable because the service is given a reference to it and is
    // itself only a temporary.
    auto signedOut = signedOutClient();
    EXPECT_EQ(failureOf(FeesService(*signedOut).payments()),
              QStringLiteral("You must be signed in."));
}

} // namespace velmora::test
