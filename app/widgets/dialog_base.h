#pragma once

#include "app/widgets/modal_overlay.h"
#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;

namespace velmora::app {

class FlowLayout;

// The shared dialog: a title, content and a row of actions. A click outside it acts as its
// "Cancel" (it is rejected and nothing is done) unless it is marked non-dismissible. While it
// saves, Escape and a click outside do nothing, so that a refusal finds it open with everything
// typed: a save through saveThenClose (nothing but its end closes the dialog), or the work of a
// press on one of its buttons tied with sendOnPress, as a dialog that saves itself runs its save.
//
// A refusal is always in sight: whenever a line in the error tone shows while the dialog is open
// (its own error line, a form's line at the end of a scrolled form, a field's error line), and
// again after each press on one of its buttons that leaves such a line standing, the first of them
// is scrolled into view, and the field it names (namesField) comes into view with it and takes the
// focus: the dialog's own line names the field given with its sentence (showError), a form's line
// the one given to showRefusal. Where a form is too tall for the field and its refusal to show
// together, the field shows, so that nothing is typed out of sight, and the refusal is told again
// above the actions until it goes. A refusal shown that grows to more lines, as its sentence is
// replaced by a longer one, comes into view whole again, every line of it.
//
// Return means the main action. A dialog's one main action (its only filled action, or the one
// named with setMainAction) is pressed by Return from any of its controls but a button, which
// Return presses itself, and a text of several lines (submitOnReturn, ReturnFrom::AnyControl): a
// dialog without a text field answers Return as one with fields does. A dialog with several such
// actions, or none, leaves Return alone. It opens with the focus on its first control in reading
// order, a field or a check box (the first to show, where its content is still being read), and
// without one on its main action: never on "Cancel", which Return would then press. Return on a
// date field opens its picker, as on any button. Tab from the last control reaches the main
// action, before the other actions of the row; Tab in a text of several lines moves on rather
// than typing a tab, and Ctrl+Return there presses the main action.
//
// A question whose answer destroys, cannot be undone or reaches others at once (deleting,
// discarding, revoking, a send that cannot be called back, applying a promotion, approving results
// parents then see, finalizing a term) names its safe answer, the one that loses nothing
// ("Cancel", "Keep editing", "Restore draft"): it is the default, focused when the dialog opens so
// that Enter gives it, and Escape gives it too, also where a click outside does nothing. Such an
// answer is therefore never given by a key pressed out of habit. That is the one difference: a
// dialog without a safe answer, one that stores what can be undone in one step, goes ahead on
// Return.
class DialogBase : public ModalOverlay {
    Q_OBJECT
public:
    explicit DialogBase(QWidget* parent, const QString& title = {});

    void setContent(QWidget* content);
    // An action that closes the dialog: accepted, or rejected for a cancelling action.
    QPushButton* addAction(const QString& text, bool accepts, const QString& variant = {});
    // A button that does not close the dialog by itself.
    QPushButton* addButton(const QString& text, const QString& variant = {});
    // The answer Enter and Escape give (one of this dialog's buttons): only a question that
    // destroys has one.
    void setSafeAnswer(QPushButton* button);
    QPushButton* safeAnswer() const { return m_safeAnswer; }
    // Names the form's main action where the dialog cannot tell it by its look: one of several
    // filled actions, or a button of its content.
    void setMainAction(QPushButton* button);
    // The action Return in a text field presses: the one named, else the only filled action shown
    // in the action row; none in a question, whose safe answer Return gives.
    QPushButton* mainAction() const;
    // A cancelling action that is the safe answer.
    QPushButton* addSafeAnswer(const QString& text = QStringLiteral("Cancel"));
    // The action that saves: a press runs the action save answers, made from the fields as they
    // stand, through saveThenClose; the button is disabled while it runs and a refusal is shown in
    // the dialog's error line, above its actions, with everything typed kept. save answers no
    // action when the fields are refused and the dialog already says why. fieldOf names the field a
    // refusal's sentence speaks of, which then takes the focus (none when it answers null).
    QPushButton* addSaveAction(const QString& text, std::function<PageAction()> save,
                               std::function<QWidget*(const QString&)> fieldOf = {});
    // Shows sentence in the dialog's error line; an empty one hides the line. The line names field,
    // the one the sentence speaks of, which takes the focus as the refusal comes into view; none
    // when it is null.
    void showError(const QString& sentence, QWidget* field = nullptr);
    // Says why the fields are refused in a snack bar over the window, where the dialog tells its
    // refusals so, and gives field, the one the sentence speaks of, the focus, brought into view.
    void refuseInSnackBar(const QString& sentence, QWidget* field);

    // Opens the dialog and waits without blocking the event loop for how it closes: Accepted,
    // Rejected, or the code given to done(). The dialog then deletes itself later, so its fields
    // can still be read right after the wait; a dialog destroyed meanwhile answers Rejected.
    QCoro::Task<int> run();

    // Runs save with the dialog open: a click outside, Escape and "Cancel" do nothing until it
    // ends, so nothing is saved behind the user's back. After a success the dialog closes
    // accepted; after a failure it stays open and feedback shows the sentence. Answers true when
    // saved; a second save while one runs is refused.
    QCoro::Task<bool> saveThenClose(PageAction save, SubmitFeedback feedback);
    bool isSaving() const { return m_saving; }
    // Refused while a save runs.
    void reject() override;
    void done(int result) override;

    enum class Question {
        // Going ahead destroys, cannot be undone or reaches others at once (deleting, discarding,
        // revoking, a chargeable send, approving results, finalizing a term, creating what no
        // one step takes back): a click outside, Enter or Escape give the safe answer.
        Ordinary,
        // The same where a click outside does nothing (deleting for good, reversing a payment,
        // signing others out): Enter and Escape give the safe answer.
        Destructive,
        // Going ahead changes what one step changes back (archiving and restoring, reopening, a
        // book marked returned), or only adds what is missing and keeps all there is: Return
        // goes ahead, as in every dialog that stores; Escape and a click outside answer
        // "Cancel".
        Storing,
    };

    // Asks with the safe answer ("Cancel" unless named) and the confirm action and waits without
    // blocking the event loop; true when confirmed. A storing question has no safe answer: its
    // "Cancel" only cancels. Check the asking page still exists before touching it afterwards.
    static QCoro::Task<bool> ask(QWidget* parent, QString title, QString message,
                                 QString confirmText, Question kind = Question::Ordinary,
                                 QString safeText = QStringLiteral("Cancel"));
    // The same in a nested event loop.
    static bool confirm(QWidget* parent, const QString& title, const QString& message,
                        const QString& confirmText, bool dismissible = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Whether a save runs, through saveThenClose or a press on one of its buttons.
    bool saveRuns() const;

    // Brings the first refusal shown into view once the events at hand are handled, and gives the
    // field it names the focus when focusing.
    void revealRefusalSoon(bool focusing = true);
    void revealRefusal();
    QLabel* firstRefusal() const;
    // Tells the refusal of line again above the actions, where the field it names took its place
    // in view; none hides it.
    void echo(QLabel* line);
    // Brings field into view and gives it the focus, when it can take it.
    void focusField(QWidget* field);

    // What Tab stops on, in its order: the content's controls as they come, then the main action
    // where it stands in the action row, then the other actions.
    QList<QWidget*> tabStops() const;
    // Tab and Ctrl+Return in a text of several lines; false for any other key.
    bool keyInNote(QObject* watched, QEvent* event);

    // Gives the focus to the first control, or else the main action (see the class comment).
    void focusFirstControl();
    void focusFirstControlSoon();

    static DialogBase* question(QWidget* parent, const QString& title, const QString& message,
                                const QString& confirmText, Question kind, const QString& safeText);

    QLabel* m_title;
    QLabel* m_error;
    QLabel* m_echo;
    QPointer<QLabel> m_echoed;
    FlowLayout* m_actions;
    bool m_saving = false;
    // How often it has closed: a save whose dialog was closed from outside meanwhile (the part of
    // the window that opened it went) closes nothing at its end.
    int m_closes = 0;
    bool m_revealing = false;
    bool m_focusOnReveal = false;
    bool m_focusing = false;
    QPointer<QPushButton> m_safeAnswer;
    QPointer<QPushButton> m_mainAction;
};

} // namespace velmora::app
