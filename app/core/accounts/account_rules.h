#pragma once

#include <QString>

// The input rules and failure wording of the account pages. Each check answers the message to
// show, or an empty text when the input passes. A password they pass to be set is at most 72
// bytes in UTF-8: the auth service refuses a longer one (its hashing reads no further) in the
// same words.
namespace velmora::app::accounts::account_rules {

// Registration: the e-mail is checked trimmed, the passwords exactly as typed.
QString registrationEmailError(const QString& email);
QString registrationPasswordError(const QString& password);
QString registrationConfirmationError(const QString& password, const QString& confirmation);
// The registration page's own wording of a sign-up failure, from its text form.
QString registrationFailureWording(const QString& textForm);
// The field of the registration form a wording of a failure speaks of.
enum class RegistrationField { None, Email, Password };
RegistrationField registrationFailureField(const QString& wording);

// Password recovery.
QString recoveryEmailError(const QString& trimmedEmail);
QString newPasswordError(const QString& password, const QString& confirmation);

// Teacher invitation: an existing account's current password, or a new account's password with
// its confirmation, as typed.
QString invitationPasswordError(const QString& password, const QString& confirmation,
                                bool existingAccount);

// School set-up, each on the trimmed text.
QString requiredError(const QString& text);
QString schoolCodeError(const QString& code);
QString phoneError(const QString& phone);
QString schoolEmailError(const QString& email);

} // namespace velmora::app::accounts::account_rules
