#pragma once

#include "app/widgets/modal_overlay.h"
#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velmora::app {

// The shared dialog: a title, content and a row of actions. A click outside it acts as its
// "Cancel" (it is rejected and nothing is done) unless it is marked non-dismissible; while it
// saves, nothing closes it but the end of the save.
class DialogBase : public ModalOverlay {
    Q_OBJECT
public:
    explicit DialogBase(QWidget* parent, const QString& title = {});

    void setContent(QWidget* content);
    // An action that closes the dialog: accepted, or rejected for a cancelling action.
    QPushButton* addAction(const QString& text, bool accepts, const QString& variant = {});
    // A button that does not close the dialog by itself.
    QPushButton* addButton(const QString& text, const QString& variant = {});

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

    enum class Question {
        Ordinary,    // a click outside or Escape answers "Cancel"
        Destructive, // only the buttons answer: deleting, removing, signing others out
    };

    // Asks with "Cancel" and the confirm action and waits without blocking the event loop; true
    // when confirmed. Check the asking page still exists before touching it afterwards.
    static QCoro::Task<bool> ask(QWidget* parent, QString title, QString message,
                                 QString confirmText, Question kind = Question::Ordinary);
    // The same in a nested event loop.
    static bool confirm(QWidget* parent, const QString& title, const QString& message,
                        const QString& confirmText, bool dismissible = true);

private:
    static DialogBase* question(QWidget* parent, const QString& title, const QString& message,
                                const QString& confirmText, bool dismissible);

    QLabel* m_title;
    QHBoxLayout* m_actions;
    bool m_saving = false;
};

} // namespace velmora::app
