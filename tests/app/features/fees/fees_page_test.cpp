// The fees page against the local backend, clicking what an administrator sees: a fee item,
// its charges, a payment, an overpayment and a reversal, with the totals read back exactly; the
// payment form checked only when "Record" is pressed; a window closed over a typed payment, also
// under the sign-in offered after the session ended elsewhere, asks first; and the teacher the
// route keeps out.
#include "tests/app/features/auth/session_ended.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;
using test::clickNear;
using test::clickText;
using test::shownDialog;
using test::TestBackend;
using test::waitUntil;

namespace {

class FeesPageTest : public ::testing::Test {
protected:
    FeesPageTest() {
        TestBackend::get().sql(QStringLiteral("UPDATE public.academic_years SET is_current = true "
                                              "WHERE id = $1::uuid RETURNING id"),
                               {year});
        for (const QString& learner : {ama, kofi})
            TestBackend::get().sql(
                QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, "
                               "class_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                               "$4::uuid) RETURNING id"),
                {hill.school.id, learner, basic7, year});
    }

    QWidget* root() { return &window.window; }
    ::testing::AssertionResult shows(const QString& text) { return test::showsSoon(root(), text); }
    // The stored payments of the school as "amount:status", newest first.
    QString storedPayments() {
        QStringList shown;
        for (const QJsonValue& row : TestBackend::get().sql(
                 QStringLiteral(
                     "SELECT amount::text || ':' || status AS p FROM public.fee_payments "
                     "WHERE school_id = $1::uuid ORDER BY created_at DESC"),
                 {hill.school.id}))
            shown.append(row.toObject().value(QStringLiteral("p")).toString());
        return shown.join(QLatin1Char(','));
    }
    // Fills the payment dialog for the learner's only charge.
    void fillPayment(const QString& learner, const QString& amount) {
        QWidget* dialog = shownDialog(root());
        ASSERT_NE(dialog, nullptr);
        const QStringList learners =
            test::optionsOf(dialog, QStringLiteral("Learner")).filter(learner);
        ASSERT_EQ(learners.size(), 1) << learner.toStdString();
        ASSERT_TRUE(test::chooseOption(dialog, QStringLiteral("Learner"), learners.first()));
        ASSERT_TRUE(waitUntil(
            [&] { return test::optionsOf(dialog, QStringLiteral("Fee charge")).size() == 1; }));
        ASSERT_TRUE(
            test::chooseOption(dialog, QStringLiteral("Fee charge"),
                               test::optionsOf(dialog, QStringLiteral("Fee charge")).first()));
        test::typeInto(dialog, QStringLiteral("Amount received"), amount);
    }

    // A tuition fee of 5 charged to Ama.
    void chargeAmaTuition() {
        const QString fee =
            TestBackend::get()
                .sql(QStringLiteral("INSERT INTO public.fee_items (school_id, academic_year_id, "
                                    "name, amount) VALUES ($1::uuid, $2::uuid, 'Tuition', 5) "
                                    "RETURNING id"),
                     {hill.school.id, year})
                .first()[QStringLiteral("id")]
                .toString();
        TestBackend::get().sql(
            QStringLiteral(
                "INSERT INTO public.student_charges (school_id, student_id, fee_item_id, "
                "amount_due) VALUES ($1::uuid, $2::uuid, $3::uuid, 5) RETURNING id"),
            {hill.school.id, ama, fee});
    }

    test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    QString year = hill.school.addYear(QStringLiteral("2026/2027"));
    QString basic7 = hill.school.addClass(QStringLiteral("Basic 7"), 7);
    QString ama = hill.school.addStudent(QStringLiteral("Ama Ɔwusu"));
    QString kofi = hill.school.addStudent(QStringLiteral("Kofi Ŋkansa"));
    test::AppWindow window{1280, 900};
};

} // namespace

TEST_F(FeesPageTest, AnAdministratorChargesTakesPaymentsAndReverses) {
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/fees")), QStringLiteral("/fees"));
    ASSERT_TRUE(shows(QStringLiteral("No fee items yet.")));
    EXPECT_TRUE(
        shows(QStringLiteral("No balances yet. Generate charges for a fee item to begin.")));
    EXPECT_TRUE(shows(QStringLiteral("No payments recorded yet.")));

    // A fee item: a name and an amount are needed; a thousands separator or a third decimal is
    // no amount. A negative amount is an amount: the form lets it through and the backend answers
    // in its own words, with the dialog open and what was typed kept.
    ASSERT_TRUE(clickText(root(), QStringLiteral("Fee item")));
    QWidget* dialog = shownDialog(root());
    ASSERT_NE(dialog, nullptr);
    const struct {
        const char* name;
        const char* amount;
        const char* refusal;
    } refused[] = {
        {"", "10", "Required"},
        {"Tuition", "1,000", "Enter a valid amount"},
        {"Tuition", "10.005", "Enter a valid amount"},
    };
    for (const auto& c : refused) {
        test::typeInto(dialog, QStringLiteral("Fee name"), QString::fromUtf8(c.name));
        test::typeInto(dialog, QStringLiteral("Amount"), QString::fromLatin1(c.amount));
        ASSERT_TRUE(test::press(dialog, QStringLiteral("Create")));
        EXPECT_TRUE(test::showsSoon(dialog, QString::fromLatin1(c.refusal))) << c.amount;
    }
    for (const QString& negative : {QStringLiteral("-5"), QStringLiteral("\u2212150")}) {
        test::typeInto(dialog, QStringLiteral("Amount"), negative);
        ASSERT_TRUE(test::press(dialog, QStringLiteral("Create")));
        EXPECT_TRUE(test::showsSoon(dialog, QStringLiteral("A fee amount cannot be negative.")))
            << negative.toStdString();
        EXPECT_FALSE(test::showsText(dialog, QStringLiteral("Enter a valid amount")));
        EXPECT_EQ(test::fieldLabelled(dialog, QStringLiteral("Amount"))->text(), negative);
    }
    test::typeInto(dialog, QStringLiteral("Amount"), QStringLiteral("0.10"));
    ASSERT_TRUE(test::press(dialog, QStringLiteral("Create")));
    ASSERT_TRUE(shows(QStringLiteral("Tuition • 0.10")));
    EXPECT_TRUE(shows(QStringLiteral("All classes")));

    // Generating twice charges each enrolled learner once.
    ASSERT_TRUE(
        clickNear(root(), QStringLiteral("Tuition • 0.10"), QStringLiteral("Generate charges")));
    EXPECT_EQ(test::snackBarSaying(
                  root(), QStringLiteral("Charges generated for the matching enrolled learners.")),
              QStringLiteral("Charges generated for the matching enrolled learners."));
    ASSERT_TRUE(shows(QStringLiteral("Ama Ɔwusu")));
    ASSERT_TRUE(
        clickNear(root(), QStringLiteral("Tuition • 0.10"), QStringLiteral("Generate charges")));
    ASSERT_TRUE(shows(QStringLiteral("Kofi Ŋkansa")));
    EXPECT_EQ(TestBackend::get()
                  .sql(QStringLiteral("SELECT count(*)::text AS n FROM public.student_charges "
                                      "WHERE school_id = $1::uuid"),
                       {hill.school.id})
                  .first()[QStringLiteral("n")]
                  .toString(),
              QStringLiteral("2"));

    // A payment of zero or below passes the form and the backend refuses it in its own words;
    // 0.1 clears Ama exactly.
    ASSERT_TRUE(clickText(root(), QStringLiteral("Record payment")));
    fillPayment(QStringLiteral("Ama Ɔwusu • "), QStringLiteral("0"));
    dialog = shownDialog(root());
    for (const QString& amount : {QStringLiteral("0"), QStringLiteral("\u2212150")}) {
        test::typeInto(dialog, QStringLiteral("Amount received"), amount);
        ASSERT_TRUE(test::press(dialog, QStringLiteral("Record")));
        EXPECT_TRUE(test::showsSoon(dialog, QStringLiteral("A payment must be more than 0.00.")))
            << amount.toStdString();
        EXPECT_FALSE(test::showsText(dialog, QStringLiteral("Enter a valid amount")));
    }
    EXPECT_EQ(storedPayments(), QString());
    test::typeInto(dialog, QStringLiteral("Amount received"), QStringLiteral("0.1"));
    ASSERT_TRUE(test::press(dialog, QStringLiteral("Record")));
    ASSERT_TRUE(shows(QStringLiteral("Ama Ɔwusu • 0.10")));

    // Kofi overpays: a credit lowers "Outstanding" and he owes nothing.
    ASSERT_TRUE(clickText(root(), QStringLiteral("Record payment")));
    fillPayment(QStringLiteral("Kofi Ŋkansa • "), QStringLiteral("1000.20"));
    ASSERT_TRUE(test::press(shownDialog(root()), QStringLiteral("Record")));
    ASSERT_TRUE(shows(QStringLiteral("Kofi Ŋkansa • 1,000.20")));
    EXPECT_TRUE(shows(QStringLiteral("1,000.30"))) << "collected";
    EXPECT_TRUE(shows(QStringLiteral("-1,000.10"))) << "outstanding";
    EXPECT_EQ(storedPayments(), QStringLiteral("1000.20:posted,0.10:posted"));

    // A reversal asks first; a click outside does not answer it.
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Kofi Ŋkansa • 1,000.20"),
                          QStringLiteral("Reverse payment")));
    dialog = shownDialog(root());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::press(dialog, QStringLiteral("Cancel")));
    EXPECT_EQ(storedPayments(), QStringLiteral("1000.20:posted,0.10:posted"));
    ASSERT_TRUE(clickNear(root(), QStringLiteral("Kofi Ŋkansa • 1,000.20"),
                          QStringLiteral("Reverse payment")));
    ASSERT_TRUE(test::press(shownDialog(root()), QStringLiteral("Reverse payment")));
    ASSERT_TRUE(shows(QStringLiteral("reversed")));
    EXPECT_EQ(storedPayments(), QStringLiteral("1000.20:reversed,0.10:posted"));
    EXPECT_TRUE(shows(QStringLiteral("0.10"))) << "Kofi owes his tuition again";
}

// The question a close over typed work asks, once it shows over the window; null when none does.
QWidget* closeQuestionIn(QWidget* window) {
    if (!test::showsSoon(window, QStringLiteral("Close Velmora?")))
        return nullptr;
    return shownDialog(window);
}

TEST_F(FeesPageTest, ClosingTheWindowOverATypedPaymentAsksFirst) {
    chargeAmaTuition();
    test::StaffAccount admin = hill.school.admin;
    window.signInAs(admin);
    ASSERT_EQ(window.open(QStringLiteral("/fees")), QStringLiteral("/fees"));
    ASSERT_TRUE(clickText(root(), QStringLiteral("Record payment")));
    fillPayment(QStringLiteral("Ama Ɔwusu • "), QStringLiteral("2.50"));
    const QPointer<QWidget> payment = shownDialog(root());
    ASSERT_TRUE(payment);
    const auto stillTyped = [&] {
        return payment && payment->isVisible() &&
               test::fieldLabelled(payment, QStringLiteral("Amount received"))->text() ==
                   QLatin1String("2.50");
    };

    // Each time the safe answer keeps the window and the payment as typed: in a working session,
    // and with the sign-in offered over the payment once the session ended elsewhere.
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "under the offer" : "in a working session");
        if (ended) {
            test::endSessionElsewhere(admin);
            ASSERT_TRUE(test::press(payment, QStringLiteral("Record")));
            ASSERT_NE(test::offerIn(root()), nullptr);
        }
        EXPECT_FALSE(root()->close());
        QWidget* question = closeQuestionIn(root());
        ASSERT_NE(question, nullptr) << "the window closed without asking";
        EXPECT_TRUE(test::showsText(question, QStringLiteral("What you typed in the open window "
                                                             "has not been saved. Closing "
                                                             "Velmora loses it.")));
        // A second close while it asks asks nothing more.
        EXPECT_FALSE(root()->close());
        ASSERT_TRUE(test::press(question, QStringLiteral("Keep editing")));
        ASSERT_TRUE(
            waitUntil([&] { return !test::showsText(root(), QStringLiteral("Close Velmora?")); }));
        EXPECT_TRUE(root()->isVisible());
        EXPECT_TRUE(stillTyped());
    }
    EXPECT_EQ(storedPayments(), QString());

    EXPECT_FALSE(root()->close());
    QWidget* question = closeQuestionIn(root());
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(test::press(question, QStringLiteral("Close Velmora")));
    EXPECT_TRUE(waitUntil([&] { return !root()->isVisible(); })) << "the window stays";
}

TEST_F(FeesPageTest, ThePaymentFormIsCheckedWhenRecordIsPressed) {
    chargeAmaTuition();
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/fees")), QStringLiteral("/fees"));
    ASSERT_TRUE(clickText(root(), QStringLiteral("Record payment")));
    QWidget* dialog = shownDialog(root());
    ASSERT_NE(dialog, nullptr);
    const QStringList refusals{QStringLiteral("Select a learner"),
                               QStringLiteral("Select a fee charge"),
                               QStringLiteral("Enter a valid amount")};
    const auto refusalsShown = [&] {
        QStringList shown;
        for (const QString& refusal : refusals)
            if (test::showsText(dialog, refusal))
                shown.append(refusal);
        return shown;
    };

    // Ama chosen from the keyboard, by her first letter.
    QComboBox* learner = test::dropDownLabelled(dialog, QStringLiteral("Learner"));
    ASSERT_NE(learner, nullptr);
    learner->setFocus(Qt::TabFocusReason);
    QTest::keyClick(learner, Qt::Key_A);
    ASSERT_TRUE(learner->currentText().startsWith(QStringLiteral("Ama")));
    ASSERT_TRUE(waitUntil(
        [&] { return test::optionsOf(dialog, QStringLiteral("Fee charge")).size() == 1; }));
    EXPECT_EQ(refusalsShown(), QStringList()) << "nothing is checked before \"Record\"";
    EXPECT_EQ(shownDialog(root()), dialog);

    // Return there, as "Record" does, checks the form; a charge picked then takes its refusal
    // away.
    ASSERT_TRUE(test::waitUntilOpened(dialog));
    learner->setFocus(Qt::TabFocusReason);
    QTest::keyClick(learner, Qt::Key_Return);
    EXPECT_EQ(refusalsShown(), (QStringList{QStringLiteral("Select a fee charge"),
                                            QStringLiteral("Enter a valid amount")}));
    ASSERT_TRUE(test::chooseOption(dialog, QStringLiteral("Fee charge"),
                                   test::optionsOf(dialog, QStringLiteral("Fee charge")).first()));
    EXPECT_EQ(refusalsShown(), QStringList{QStringLiteral("Enter a valid amount")});
    EXPECT_EQ(storedPayments(), QString());
}

TEST_F(FeesPageTest, ATeacherIsKeptOut) {
    window.signInAs(hill.teacher);
    EXPECT_NE(window.open(QStringLiteral("/fees")), QStringLiteral("/fees"));
}
