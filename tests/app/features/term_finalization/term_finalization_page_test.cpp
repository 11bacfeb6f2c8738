// The term finalization page offscreen against the local backend, as an administrator uses it:
// the readiness of the preselected term, the not-ready refusal, finalizing and reopening with
// their questions, and an overview of an earlier choice that arrives late.
#include "app/widgets/snack_bar.h"
#include "tests/support/analytics_school.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/page_helpers.h"
#include "tests/support/page_session.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Takes the term finalization page through a full round of refusal, finalizing and reopening, and
// then through two overlapping overviews. Both tests start from a school whose second term is
// preselected and not ready, while its first term can be finalized. Outcomes are read from the
// snack bar and from the status drawn on the page. The second test puts a proxy between window and
// backend to hold back the answer for the first term until the second has been chosen again.
const QString termFinalization = QStringLiteral("/term-finalization");
// The same words label the button on the page and the confirming button of the question, so a
// press has to name the widget it searches in.
const QString finalizeTerm = QStringLiteral("Finalize term");

// What the snack bar says once it says expected, or what it said last when it never did.
QString snackBarText(QWidget* page, const QString& expected) {
    QString said;
    // The result of the wait is dropped on purpose: the caller compares the returned text, and a
    // failed comparison then prints what the bar really said, or an empty text when there was no
    // bar.
    waitUntil([&] {
        const app::SnackBar* bar = app::SnackBar::current(page);
        said = bar ? bar->message() : QString();
        return said == expected;
    });
    return said;
}

// Presses the confirming button of the question shown over the window.
bool confirm(AppWindow& window, const QString& button) {
    // Without a dialog the answer is false, so a question that failed to appear fails the caller's
    // ASSERT instead of dereferencing null.
    QWidget* dialog = shownDialog(&window.window);
    return dialog && press(dialog, button);
}

// The order matters: the refusal is tried on the preselected Term 2, then Term 1 is cancelled
// once, finalized and reopened, each step starting from the state the one before left.
TEST(TermFinalizationPage, AdministratorFinalizesAReadyTermAndReopensIt) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Finalizing Page School"));
    AppWindow window(1280, 900);
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(termFinalization), termFinalization);
    QWidget* page = window.page();
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Not ready")));
    EXPECT_EQ(visibleText(dropDownLabelled(page, QStringLiteral("Academic year"))),
              QStringLiteral("2026/2027"));
    EXPECT_EQ(visibleText(dropDownLabelled(page, QStringLiteral("Term"))),
              QStringLiteral("Term 2"));
    // The texts contain a middle dot, which is not ASCII, hence the conversion from UTF-8.
    for (const char* text : {"Basic 7 · English", "Status: submitted", "ENG", "Basic 8 · Science",
                             "Resolve all unapproved assessment periods and incomplete learner "
                             "results before finalizing the term."})
        EXPECT_TRUE(findWidgetByText(page, QString::fromUtf8(text))) << text;

    ASSERT_TRUE(press(page, finalizeTerm));
    const QString notReady =
        QStringLiteral("This term is not ready. Every assessment period must be approved and "
                       "there must be no incomplete results.");
    EXPECT_EQ(snackBarText(page, notReady), notReady);
    // The refusal comes before the question: a term that is not ready gets the message and no
    // dialog to confirm.
    EXPECT_FALSE(showsDialog(&window.window));

    ASSERT_TRUE(chooseOption(page, QStringLiteral("Term"), QStringLiteral("Term 1")));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Ready to finalize")));
    // Finalizing locks the whole school: Return on the question gives "Cancel".
    ASSERT_TRUE(press(page, finalizeTerm));
    EXPECT_EQ(returnOn(shownDialog(&window.window)), QStringLiteral("Cancel"));
    ASSERT_TRUE(waitUntil([&] { return !showsDialog(&window.window); }));
    // After "Cancel" the page must be usable again, with its button showing and enabled. The
    // lookup can give null meanwhile, so it is tested first.
    EXPECT_TRUE(waitUntil([&] {
        QPushButton* finalize = buttonShowing(page, finalizeTerm);
        return finalize && finalize->isEnabled();
    }));
    EXPECT_TRUE(showsText(page, QStringLiteral("Ready to finalize")));
    ASSERT_TRUE(press(page, finalizeTerm));
    ASSERT_TRUE(confirm(window, finalizeTerm));
    EXPECT_EQ(snackBarText(page, QStringLiteral("Term finalized successfully.")),
              QStringLiteral("Term finalized successfully."));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Term locked")));
    // A locked term offers no finalizing at all: the button is gone, not just disabled.
    EXPECT_EQ(buttonShowing(page, finalizeTerm), nullptr);

    // Finalizing again takes a reopening back in one step: Return reopens.
    ASSERT_TRUE(press(page, QStringLiteral("Reopen term")));
    // Return on this question already confirms it, so no separate press follows, unlike with
    // finalizing, where Return cancels.
    EXPECT_EQ(returnOn(shownDialog(&window.window)), QStringLiteral("Reopen term"));
    EXPECT_EQ(snackBarText(page, QStringLiteral("Term reopened.")),
              QStringLiteral("Term reopened."));
    // Reopening brings the term back to where it was before finalizing: ready, with the button
    // showing again.
    EXPECT_TRUE(drawsSoon(page, QStringLiteral("Ready to finalize")));
    EXPECT_TRUE(buttonShowing(page, finalizeTerm));
}

TEST(TermFinalizationPage, AnOverviewOfAnEarlierTermThatArrivesLateIsDropped) {
    const AnalyticsSchool made = AnalyticsSchool::create(QStringLiteral("Late Overview School"));
    ForwardingProxy network;
    AppWindow window(1280, 900, network.url());
    window.signInAs(made.school.admin);
    ASSERT_EQ(window.open(termFinalization), termFinalization);
    QWidget* page = window.page();
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Not ready")));

    // This is how the backend's filter on one term appears in the address of a request, and it
    // tells the requests for Term 1 from those for Term 2.
    const QByteArray term1 = "term_id=eq." + made.term1.toUtf8();
    bool lateAnswerSent = false;
    network.delayAnswers(
        [term1, &lateAnswerSent](const RecordedRequest& request) {
            // Both parts are needed: the path picks the read of the assessment periods, and the
            // filter limits the delay of 1500 milliseconds to Term 1, so that Term 2 is answered
            // without it.
            const bool late = request.target.startsWith("/rest/v1/assessment_periods") &&
                              request.target.contains(term1);
            // Once true, the flag stays true, whatever requests follow. It is raised while the
            // delay is being decided, so it tells that Term 1 has been asked for, not that its
            // answer has arrived.
            lateAnswerSent = lateAnswerSent || late;
            return late;
        },
        1500);
    ASSERT_TRUE(chooseOption(page, QStringLiteral("Term"), QStringLiteral("Term 1")));
    // Term 2 must not be chosen before the request for Term 1 is on its way, or there would be no
    // late answer to drop.
    ASSERT_TRUE(waitUntil([&] { return lateAnswerSent; }));
    EXPECT_FALSE(showsText(page, QStringLiteral("Not ready"))) << "the old overview is gone";
    ASSERT_TRUE(chooseOption(page, QStringLiteral("Term"), QStringLiteral("Term 2")));
    ASSERT_TRUE(drawsSoon(page, QStringLiteral("Not ready")));
    // The late overview goes on after its answer and ends with the term's closure.
    ASSERT_TRUE(waitUntil(
        [&] {
            // The recorded requests are searched for the read of Term 1's closure, the sign that
            // the delayed overview has run on to its last read.
            for (const RecordedRequest& request : network.requests()) {
                if (request.target.startsWith("/rest/v1/term_closures") &&
                    request.target.contains(term1))
                    return true;
            }
            return false;
        },
        std::chrono::seconds(20)));
    // The record shows that the closure was asked for, not that its answer was handled. The short
    // wait keeps the event loop running, so a wrong redraw has time to happen before the checks.
    QTest::qWait(300);
    EXPECT_TRUE(findWidgetByText(page, QStringLiteral("Not ready")));
    // "Ready to finalize" is what the overview of Term 1 would draw, so its absence, with Term 2
    // still selected, shows that the late result was dropped.
    EXPECT_FALSE(showsText(page, QStringLiteral("Ready to finalize")));
    EXPECT_EQ(visibleText(dropDownLabelled(page, QStringLiteral("Term"))),
              QStringLiteral("Term 2"));
}

} // namespace
} // namespace velmora::test
