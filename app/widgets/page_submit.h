#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

namespace velmora::app {

// What a page does when the user submits: awaits services and throws on failure.
using PageAction = std::function<QCoro::Task<void>()>;

// What a page shows while one of its actions runs and when it fails.
struct SubmitFeedback {
    std::function<void(bool busy)> setBusy;
    // Shows the failure's sentence; an empty text clears the previous one.
    std::function<void(const QString& message)> showError;
    // The sentence for a failure: FriendlyError::message unless the page words its own.
    std::function<QString(const std::exception& error)> wording = {};
};

// Runs a page's action the same way on every page: busy on and the error cleared, the action
// awaited, a failure shown as the sentence for the user, busy off again. Answers true when the
// action succeeded and page still exists, so the caller may go on with it; after false the caller
// must not touch the page (it failed, or the page is gone). The action runs inside this call, so
// what it captures lives until it ends; it must not touch the page after its own awaits.
//
//   PageAction send = [email]() -> QCoro::Task<void> {
//       co_await AuthService().sendPasswordResetEmail(email, redirect);
//   };
//   if (co_await submit(this, feedback(), std::move(send)))
//       showSentState();
QCoro::Task<bool> submit(QObject* page, SubmitFeedback feedback, PageAction action);

// Feedback for a page that shows a failure's sentence in a snack bar and shows no busy state.
SubmitFeedback snackBarFeedback(QWidget* page);

// Feedback for a form that saves: button off while the save runs, the failure's sentence in the
// form's error line (hidden while there is none), which then names no field.
SubmitFeedback formFeedback(QWidget* button, QLabel* error);

// Where in a form Return presses its main action.
enum class ReturnFrom {
    // A one-line text field: a form on a page, whose other controls belong to the page as well.
    TextField,
    // Any control of the form, the form itself included, a drop-down whose choice was just
    // changed from the keyboard among them, but a button, which Return presses itself (a date
    // field's opens its picker), a text of several lines, which takes it as a new line, and a
    // search that narrows a list: a dialog.
    AnyControl,
};

// Return (or Enter) in form presses its one main action, as a user who has typed the last field
// expects: the kit's rule for every form, on a page from its text fields, in a dialog from any of
// its controls (DialogBase keeps it for its own main action). A disabled or hidden action is not
// pressed, and the key then does nothing else.
void submitOnReturn(QWidget* form, QAbstractButton* action);
// The same where the main action is known only when the key comes (null: none, the key goes on).
void submitOnReturn(QWidget* form, std::function<QAbstractButton*()> action,
                    ReturnFrom from = ReturnFrom::TextField);
// Whether widget is a one-line text field of a form a user types into: not a drop-down's own
// line, nor a field that only narrows a list shown with the form (findsInList).
bool isTextEntry(const QWidget* widget);
// Marks field as one that narrows a list as the user types, which Return does not submit: the
// user who presses it after a search has not finished the form.
void findsInList(QLineEdit* field);

// What a press of a button that sends starts: it may ask first, then sends, and ends when all is
// done (a failure shown by the page).
using PressWork = std::function<QCoro::Task<void>()>;

// Ties a button that sends to its work: from the press until the work ends the button is
// disabled and a press on it does nothing, so a second quick press sends nothing more. Buttons
// tied with the same key share that state: a list drawn anew while the work runs ties its new
// button disabled, and a press on any of them does nothing. When the work ends each button is
// as the page last set it: one the page disabled, before or meanwhile, stays disabled.
//
//   sendOnPress(invite, [this, id] { return sendInvitation(id); }, QStringLiteral("invite:") + id);
void sendOnPress(QAbstractButton* button, PressWork work, const QString& key = {});
// Whether the work of key runs.
bool isSending(const QString& key);
// Whether the work of a press on button (or on a button tied with the same key) runs.
bool isSending(const QAbstractButton* button);

} // namespace velmora::app
