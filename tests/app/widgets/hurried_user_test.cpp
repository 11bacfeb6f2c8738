// The hurried user's buttons and dialogs on every page of the route table (hurried_user.h), so a
// new route is walked without a new test:
// - F5 reads every page of the frame again.
// - The wheel over every drop-down, spin box, slider, date and time field and tab bar, clicked
//   into or not, changes nothing.
// - Two quick presses on every button, and on the confirming action of whatever it opens, send
//   each write once.
// - Enter on every question that destroys (one with a safe answer) that any button asks gives the
//   safe answer: the question closes and nothing is sent. (Return in every other dialog goes
//   ahead: return_submits_test.cpp.)
// - Every dialog that saves stays open when its save is refused, shows the refusal in sight (in
//   it, drawn inside what it shows, or in a snack bar over it) and keeps what was typed, also when
//   the user presses Escape and clicks outside it while the save runs and the refusal comes late.
// - Every dialog any button opens keeps its margins, on a wide window and at a phone's width.
#include "tests/app/widgets/hurried_user.h"

namespace velmora::test {
namespace {

// Every page of the frame reads again on F5. The pages outside it (the manual, the about page, the
// account pages) have no reload.
TEST_P(HurriedUser, F5ReadsThePageAgain) {
    app::WorkspacePage* page = framePage();
    if (!page)
        GTEST_SKIP() << "no page of the frame";
    const qsizetype before = network.requests().size();
    pressF5(page);
    settle();
    const QList<RecordedRequest>& requests = network.requests();
    EXPECT_TRUE(std::any_of(
        requests.begin() + before, requests.end(),
        [](const RecordedRequest& request) { return !request.target.startsWith("/auth/"); }))
        << "F5 sent nothing";
}

TEST_P(HurriedUser, TheWheelChangesNoValueOnThePage) {
    QList<QWidget*> fields;
    for (QWidget* widget : window.page()->findChildren<QWidget*>()) {
        if (wheelMightChange(widget) && widget->isVisible() && widget->isEnabled())
            fields.append(widget);
    }
    for (QWidget* field : fields) {
        for (const bool focused : {false, true}) {
            SCOPED_TRACE(std::string(field->metaObject()->className()) + " " +
                         field->accessibleName().toStdString() +
                         (focused ? " clicked into" : " not clicked into"));
            bringIntoView(field);
            if (focused)
                field->setFocus(Qt::MouseFocusReason);
            const std::string before = valueOf(field).toStdString();
            // Both ways, so that a field at either end of its range would show a change.
            for (const int notches : {-1, 1}) {
                wheelOver(field, notches);
                EXPECT_EQ(valueOf(field).toStdString(), before);
            }
        }
    }
    RecordProperty("fields", static_cast<int>(fields.size()));
}

TEST_P(HurriedUser, TwoQuickPressesSendEachWriteOnce) {
    walkButtons([this](QAbstractButton* button) {
        const qsizetype first = network.requests().size();
        clickTwice(button);
        settle();
        expectEachWriteOnce(first, "two presses on the button");
        ModalOverlay* dialog = openDialog(&window.window);
        if (!dialog)
            return;
        QPushButton* ahead = goingAhead(dialog);
        if (!ahead)
            return;
        SCOPED_TRACE("and on " + visibleText(ahead).toStdString() + " of what it opened");
        if (!isQuestion(dialog))
            fillIn(dialog);
        const qsizetype confirmed = network.requests().size();
        clickTwice(ahead);
        settle();
        expectEachWriteOnce(confirmed, "two presses on the dialog's action");
    });
}

TEST_P(HurriedUser, EnterOnEveryQuestionGivesTheSafeAnswer) {
    walkButtons([this](QAbstractButton* button) {
        clickWidget(button);
        settle();
        QPointer<DialogBase> question = qobject_cast<DialogBase*>(openDialog(&window.window));
        if (!question || !isQuestion(question) || !question->safeAnswer())
            return;
        SCOPED_TRACE("question " + drawnTexts(question).value(0).toStdString());
        const qsizetype first = network.requests().size();
        ASSERT_TRUE(keyOnOpened(question));
        settle();
        EXPECT_TRUE(!question || !question->isVisible()) << "Enter gave no answer";
        EXPECT_TRUE(writesSince(first).isEmpty())
            << "Enter sent " << writesSince(first).join(QLatin1Char('\n')).toStdString();
    });
}

TEST_P(HurriedUser, ARefusedSaveKeepsTheDialogOpenWithWhatWasTyped) {
    // Late enough that the walk has long stopped waiting for the network when it comes.
    refusalLateByMs = 600;
    walkButtons([this](QAbstractButton* button) {
        clickWidget(button);
        settle();
        QPointer<ModalOverlay> dialog = openDialog(&window.window);
        if (!dialog || isQuestion(dialog))
            return;
        QPushButton* save = goingAhead(dialog);
        if (!save)
            return;
        SCOPED_TRACE("dialog " + drawnTexts(dialog).value(0).toStdString() + ", action " +
                     visibleText(save).toStdString());
        fillIn(dialog);
        const QStringList typed = typedIn(dialog);
        const qsizetype first = network.requests().size();
        clickWidget(save);
        // Before the answer can come: the events go straight to the dialog on top.
        if (ModalOverlay* top = openDialog(&window.window)) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused && top->isAncestorOf(focused) ? focused : top, Qt::Key_Escape);
        }
        if (ModalOverlay* top = openDialog(&window.window))
            QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        if (writesSince(first).isEmpty())
            return; // refused by its own checks, or it saves nothing
        // The refusal shows once the application has read the answer, which a busy machine may
        // take its time over after the answer left.
        const auto refusalInSight = [&] {
            const app::SnackBar* bar = dialog ? app::SnackBar::current(dialog) : nullptr;
            return dialog &&
                   (showsTextInView(dialog, refusal) || (bar && bar->message() == refusal));
        };
        waitUntil([&] { return !dialog || !dialog->isVisible() || refusalInSight(); },
                  std::chrono::seconds(20));
        ASSERT_TRUE(dialog && dialog->isVisible()) << "it closed before its save was refused";
        EXPECT_TRUE(refusalInSight()) << "the refusal is not shown in sight over the dialog";
        EXPECT_EQ(typedIn(dialog), typed);
    });
}

TEST_P(HurriedUser, EveryDialogKeepsItsMarginsAtEveryWidth) {
    for (const int width : {420, 1366}) {
        SCOPED_TRACE("at " + std::to_string(width));
        window.resize(width, 900);
        walkButtons([this](QAbstractButton* button) {
            clickWidget(button);
            settle();
            ModalOverlay* dialog = openDialog(&window.window);
            if (!dialog)
                return;
            SCOPED_TRACE("dialog " + drawnTexts(dialog).value(0).toStdString());
            ASSERT_TRUE(layoutSettles(&window.window));
            const QRect panel = dialog->panel()->geometry();
            EXPECT_GE(panel.left(), 24);
            EXPECT_LE(panel.right() + 1, dialog->width() - 24);
            const QMargins margins = dialog->panelLayout()->contentsMargins();
            EXPECT_EQ(inSideMargins(dialog->panel(), margins).join(QLatin1Char('\n')).toStdString(),
                      "");
            // A form takes the width there is: nothing in it scrolls sideways, and a check box's
            // label wraps rather than running on past the panel.
            EXPECT_EQ(sidewaysScrollBars(dialog).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_EQ(checkBoxTextsPast(dialog->panel(), dialog->panel()->width() - margins.right())
                          .join(QLatin1Char('\n'))
                          .toStdString(),
                      "");
        });
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, HurriedUser, ::testing::ValuesIn(everyVisit()), nameOf);

} // namespace
} // namespace velmora::test
