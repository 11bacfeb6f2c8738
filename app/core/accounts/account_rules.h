#pragma once

#include <QString>

// The input rules and failure wording of the account pages. Each check answers the message to
// show, or an empty text when the input passes.
namespace velmora::app::accounts::account_rules {

// Registration: the e-mail is checked trimmed, the passwords exactly as typed.
QString registrationEmailError(const QString& email);
QString registrationPasswordError(const QString& password);
QString registrationConfirmationError(const QString& password, const QString& confirmation);
// The registration page's own wording of a sign-up failure, from its text form.
QString registrationFailureWording(const QString& textForm);

// Password recovery.
QString recoveryEmailError(const QString& trimmedEmail);
QString newPasswordError(const QString& password, const QString& confirmation);

// School set-up, each on the trimmed text.
QString requiredError(const QString& text);
QString schoolCodeError(const QString& code);
QString phoneError(const QString& phone);
QString schoolEmailError(const QString& email);

} // namespace velmora::app::accounts::account_rules
