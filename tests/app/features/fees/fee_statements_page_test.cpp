// The fee statements page against the local backend: a learner's statement for the year, its
// totals and history, and the statement and a receipt handed to the printer.
#include "app/core/common/money.h"
#include "app/core/common/request_key.h"
#include "app/core/fees/fees_service.h"
#include "tests/support/file_printer.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/pdf_text.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <gtest/gtest.h>

using namespace velmora;
using test::TestBackend;
using test::waitUntil;

namespace {

// A school with the learner enrolled in Basic 7 for its year and charged the mandatory fee item
// of 100.00; further learners are added, not enrolled.
struct ChargedSchool {
    // Members are initialised in the order they stand here, so the school comes first: the year,
    // the class, the learner and the fees service all draw on it.
    test::SchoolWithStaff hill = test::SchoolWithStaff::create(QStringLiteral("Hill School"));
    QString year = hill.school.addYear(QStringLiteral("2026/2027"));
    QString basic7 = hill.school.addClass(QStringLiteral("Basic 7"), 7);
    QString learner;
    // Works through the administrator's client held by hill, so it must not be used after the
    // school is gone.
    app::fees::FeesService fees{*hill.school.admin.client};

    ChargedSchool(const QString& name, const QStringList& others, const QString& item)
        : learner(hill.school.addStudent(name)) {
        for (const QString& other : others)
            hill.school.addStudent(other);
        // The enrolment has to be stored before charges are generated below. A learner without one
        // gets none, and the second test relies on that for its other learner.
        TestBackend::get().sql(
            QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, "
                           "class_id, academic_year_id) VALUES ($1::uuid, $2::uuid, $3::uuid, "
                           "$4::uuid) RETURNING id"),
            {hill.school.id, learner, basic7, year});
        test::runTask(
            fees.createFeeItem({year, std::nullopt, item, *app::Money::parse(QStringLiteral("100")),
                                std::nullopt, true}));
        // The year has just the one item created above, so the first in the list is the one to
        // charge.
        test::runTask(fees.generateCharges(
            test::runTask(fees.feeItems(year)).first()[QStringLiteral("id")].toString()));
    }
};

} // namespace

TEST(FeeStatementsPage, AnAdministratorReadsAndPrintsALearnersStatement) {
    // Ɔ and ɛ lie outside Latin-1, so finding the name in the printed text shows that such letters
    // survive into the PDF.
    ChargedSchool made(QStringLiteral("Ama Ɔwusu"), {}, QStringLiteral("Tuition ɛ"));
    const test::SchoolWithStaff& hill = made.hill;
    const QString charge =
        test::runTask(made.fees.charges(made.learner)).first()[QStringLiteral("id")].toString();
    // A part payment against the one charge: 100.00 - 60.50 leaves the 39.50 expected as the
    // balance below.
    test::runTask(made.fees.recordPayment(
        {made.learner, charge, *app::Money::parse(QStringLiteral("60.50")), QStringLiteral("Bank"),
         QStringLiteral("BK-7"), app::newRequestKey()}));

    test::FilePrinter printer;
    test::AppWindow window{1366, 900};
    QWidget* root = &window.window;
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/fee-statements")), QStringLiteral("/fee-statements"));
    ASSERT_TRUE(
        test::showsSoon(root, QStringLiteral("Choose a learner to view the fee statement.")));
    // Checked before a learner is chosen, so it covers the page's empty state. On failure the
    // shortened texts are listed.
    EXPECT_TRUE(test::textsCutShort(root).isEmpty())
        << test::textsCutShort(root).join(" | ").toStdString();
    // There is no statement to print until a learner is chosen.
    EXPECT_FALSE(test::buttonShowing(root, QStringLiteral("Print statement"))->isEnabled());

    const QStringList learners = test::optionsOf(root, QStringLiteral("Learner"));
    ASSERT_EQ(learners.size(), 1);
    // The option is picked by the text the list offers, so the test does not depend on what else
    // it shows beside the name.
    ASSERT_TRUE(test::chooseOption(root, QStringLiteral("Learner"), learners.first()));
    ASSERT_TRUE(test::showsSoon(root, QStringLiteral("Balance")));
    EXPECT_TRUE(test::showsSoon(root, QStringLiteral("Due 100.00 • Paid 60.50")));
    EXPECT_TRUE(test::showsSoon(root, QStringLiteral("39.50")));
    EXPECT_TRUE(test::showsSoon(root, QStringLiteral("Bank • Ref BK-7")));

    ASSERT_TRUE(test::press(root, QStringLiteral("Print statement")));
    // The count separates the two jobs: 1 for the statement, 2 for the receipt. Each document is
    // read after its own job has been counted.
    ASSERT_TRUE(waitUntil([&] { return printer.jobs == 1; }));
    const QString statement = test::pdfText(printer.path());
    EXPECT_TRUE(statement.contains(QStringLiteral("LEARNER FEE STATEMENT")));
    EXPECT_TRUE(statement.contains(QStringLiteral("Ama Ɔwusu")));
    // The title is read from the PDF's own information fields, not from its pages, and must keep
    // the learner's letters too.
    EXPECT_EQ(test::pdfInfoField(printer.path(), QStringLiteral("Title")),
              QStringLiteral("Fee Statement - Ama Ɔwusu"));
    EXPECT_EQ(test::pdfAuthor(printer.path()), QStringLiteral("Velmora"));
    ASSERT_TRUE(test::press(root, QStringLiteral("Receipt")));
    ASSERT_TRUE(waitUntil([&] { return printer.jobs == 2; }));
    const QString receipt = test::pdfText(printer.path());
    EXPECT_TRUE(receipt.contains(QStringLiteral("OFFICIAL PAYMENT RECEIPT")));
    EXPECT_TRUE(receipt.contains(QStringLiteral("60.50")));
    EXPECT_EQ(test::pdfInfoField(printer.path(), QStringLiteral("Title")),
              QStringLiteral("Payment Receipt - Ama Ɔwusu"));
    EXPECT_EQ(test::pdfAuthor(printer.path()), QStringLiteral("Velmora"));
}

// Choosing one learner and then another quickly: the first learner's statement, which the network
// holds back, arrives last and is dropped, so the second learner's stays shown.
TEST(FeeStatementsPage, AStatementForALearnerNoLongerChosenIsDropped) {
    const ChargedSchool made(QStringLiteral("Ama Owusu"), {QStringLiteral("Kofi Mensah")},
                             QStringLiteral("Tuition"));
    const test::SchoolWithStaff& hill = made.hill;
    const QString& ama = made.learner;

    // Declared before the window, whose requests go through it, so it is still there when the
    // window is destroyed.
    test::ForwardingProxy network;
    test::AppWindow window(1280, 900, network.url());
    QWidget* root = &window.window;
    window.signInAs(hill.school.admin);
    ASSERT_EQ(window.open(QStringLiteral("/fee-statements")), QStringLiteral("/fee-statements"));
    ASSERT_TRUE(
        test::showsSoon(root, QStringLiteral("Choose a learner to view the fee statement.")));
    // Ama's own row is read first for her statement: its answer comes 1.5 s late.
    network.delayAnswers(
        [ama](const test::RecordedRequest& request) {
            // Both parts must match, so the list of learners and the other learner's row are
            // answered without delay. The rule is set once the page is open and leaves its first
            // loading alone.
            return request.target.contains("/students?") &&
                   request.target.contains(("id=eq." + ama).toUtf8());
        },
        1500);
    const QStringList learners = test::optionsOf(root, QStringLiteral("Learner"));
    ASSERT_EQ(learners.size(), 2);
    const QString amaOption = learners.filter(QStringLiteral("Ama")).first();
    const QString kofiOption = learners.filter(QStringLiteral("Kofi")).first();
    // The two choices follow each other without a wait for the first statement, so its request is
    // still held back when the second learner is picked.
    ASSERT_TRUE(test::chooseOption(root, QStringLiteral("Learner"), amaOption));
    ASSERT_TRUE(test::chooseOption(root, QStringLiteral("Learner"), kofiOption));
    // The second learner is not enrolled and so has no charges. This text can't come from the
    // first learner's statement, which has one.
    ASSERT_TRUE(
        test::showsSoon(root, QStringLiteral("No charges for this learner and academic year.")));
    // Long enough for Ama's held-back answer and the rest of her statement to come in.
    EXPECT_FALSE(waitUntil([&] { return test::showsText(root, QStringLiteral("Due 100.00")); },
                           std::chrono::milliseconds(3000)));
    // The name is compared with whole drawn texts, so an option that merely contains the other
    // learner's name does not count as her statement.
    EXPECT_TRUE(test::drawnTexts(root).contains(QStringLiteral("Kofi Mensah")));
    EXPECT_FALSE(test::drawnTexts(root).contains(QStringLiteral("Ama Owusu")));
    // The late answer must not leave the page waiting either: the statement shown can still be
    // printed.
    EXPECT_TRUE(test::buttonShowing(root, QStringLiteral("Print statement"))->isEnabled());
}
