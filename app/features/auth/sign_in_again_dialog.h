#pragma once

#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>

class QLineEdit;
class QPushButton;

namespace velmora::app {

// The sign-in offered over the window when the server has ended the account's session while it
// worked (a password changed on another device): the page and its dialogs wait under it with
// everything typed. The e-mail address of the ended account is filled in and the password takes
// the focus; "Sign in" signs in with them, "Continue with Google" in the browser, "Forgot
// password?" mails a link for a new password and comes back here, and "Sign out" gives the work
// up for the sign-in page. Only the account that signs in, or the sign-out, closes
// it (SignInAgainOffer): Escape and a click outside do nothing, since without a session nothing
// under it can go on.
class SignInAgainDialog : public DialogBase {
    Q_OBJECT
public:
    SignInAgainDialog(QWidget* parent, const QString& email);

    // What the dialog says of the ended session.
    static QString sentence();

    void reject() override;

signals:
    void signOutRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> signIn(QPushButton* button);
    QCoro::Task<void> continueWithGoogle();
    // "Forgot password?": the reset link is asked for over this dialog, which then comes back.
    QCoro::Task<void> askForResetLink();

    QLineEdit* m_email;
    QLineEdit* m_password;
};

} // namespace velmora::app
