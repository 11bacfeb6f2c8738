/*
 * Checks what is typed on the account pages and words sign-up failures for display. The checks are
 * pure functions that stop at the first rule broken, so their order decides which message appears.
 * The functions that set a new password share one upper limit through passwordLimitError, while
 * each keeps its own wording for the other rules. registrationFailureField works backwards from
 * the sentences registrationFailureWording produces, so the two must stay in step.
 */
#include "app/core/accounts/account_rules.h"

#include <QRegularExpression>

namespace velmora::app::accounts::account_rules {

namespace {

// The one limit on every password the account pages set, in the auth service's own sentence.
QString passwordLimitError(const QString& password) {
    // The limit counts UTF-8 bytes, not characters: 36 letters "é" make 72 bytes and pass, 37 make
    // 74 and fail.
    constexpr qsizetype maxBytes = 72;
    if (password.toUtf8().size() > maxBytes)
        return QStringLiteral(
            "Password should be at most 72 bytes (accented letters count as two or more).");
    return {};
}

} // namespace

QString registrationEmailError(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Enter your email address.");
    if (!pattern.match(trimmed).hasMatch())
        return QStringLiteral("Enter a valid email address.");
    return {};
}

QString registrationPasswordError(const QString& password) {
    if (password.isEmpty())
        return QStringLiteral("Enter a password.");
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
    // as two. Spaces count too, since the password is not trimmed.
    if (password.size() < 8)
        return QStringLiteral("Password must contain at least 8 characters.");
    return passwordLimitError(password);
}

QString registrationConfirmationError(const QString& password, const QString& confirmation) {
    if (confirmation.isEmpty())
        return QStringLiteral("Confirm your password.");
    // An exact comparison: a difference in case or a trailing space is a mismatch.
    if (confirmation != password)
        return QStringLiteral("Passwords do not match.");
    return {};
}

// Known failures are recognised by case-sensitive fragments and get a fixed sentence. Other text
// is kept with its exception wrapper removed: "AuthException(message: Rate limit reached)" becomes
// "Rate limit reached", and "Exception: Offline" becomes "Offline".
QString registrationFailureWording(const QString& textForm) {
    if (textForm.contains(QLatin1String("already registered")) ||
        textForm.contains(QLatin1String("already been registered")))
        return QStringLiteral("An account already exists with this email address.");
    if (textForm.contains(QLatin1String("Password should be")))
        return QStringLiteral("Please choose a stronger password.");
    if (textForm.contains(QLatin1String("Invalid email")))
        return QStringLiteral("Please enter a valid email address.");
    QString text = textForm;
    for (const QLatin1String prefix :
         {QLatin1String("AuthException(message: "), QLatin1String("Exception: ")}) {
        const qsizetype at = text.indexOf(prefix);
        if (at >= 0)
            text.remove(at, prefix.size());
    }
    text.remove(QLatin1Char(')'));
    return text;
}

// Obtains the sentences to compare with by running the wording function on its own trigger
// fragments, so a reworded sentence needs changing in one place. A trigger changed there must be
// changed here as well, or the field falls back to None.
RegistrationField registrationFailureField(const QString& wording) {
    if (wording == registrationFailureWording(QStringLiteral("already registered")) ||
        wording == registrationFailureWording(QStringLiteral("Invalid email")))
        return RegistrationField::Email;
    if (wording == registrationFailureWording(QStringLiteral("Password should be")))
        return RegistrationField::Password;
    return RegistrationField::None;
}

QString recoveryEmailError(const QString& trimmedEmail) {
    // The caller trims; this looks for an @ and leaves the rest unchecked.
    if (trimmedEmail.isEmpty() || !trimmedEmail.contains(QLatin1Char('@')))
        return QStringLiteral("Enter a valid email address.");
    return {};
}

QString newPasswordError(const QString& password, const QString& confirmation) {
    // An empty password is reported as too short, as there is no separate message for it here.
    if (password.size() < 8)
        return QStringLiteral("Password must be at least 8 characters.");
    if (const QString tooLong = passwordLimitError(password); !tooLong.isEmpty())
        return tooLong;
    if (confirmation != password)
        return QStringLiteral("Passwords do not match.");
    return {};
}

QString invitationPasswordError(const QString& password, const QString& confirmation,
                                bool existingAccount) {
    // This password is already set, so the length rules for new ones do not apply and the
    // confirmation is ignored.
    if (existingAccount)
        return password.isEmpty() ? QStringLiteral("Enter your current password.") : QString();
    if (password.size() < 8)
        return QStringLiteral("Password must contain at least 8 characters.");
    if (const QString tooLong = passwordLimitError(password); !tooLong.isEmpty())
        return tooLong;
    if (confirmation != password)
        return QStringLiteral("The passwords do not match.");
    return {};
}

QString requiredError(const QString& text) {
    // Text made of spaces alone counts as missing.
    return text.trimmed().isEmpty() ? QStringLiteral("Please enter this information.") : QString();
}

QString schoolCodeError(const QString& code) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{3,30}$"));
    // Asked before the pattern so that an empty field is called missing rather than malformed.
    if (const QString missing = requiredError(code); !missing.isEmpty())
        return missing;
    // Matched after trimming: " AB-1 " passes, "AB" is too short, and a space inside is refused.
    if (!pattern.match(code.trimmed()).hasMatch())
        return QStringLiteral("Use 3–30 letters, numbers, hyphens or underscores.");
    return {};
}

QString phoneError(const QString& phone) {
    if (const QString missing = requiredError(phone); !missing.isEmpty())
        return missing;
    // Only the digits 0 to 9 count and other characters are skipped: "(012) 345-6789" has ten and
    // passes, "012-345-678" has nine and fails. There is no upper limit.
    qsizetype digits = 0;
    for (const QChar ch : phone) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            ++digits;
    }
    if (digits < 10)
        return QStringLiteral("Please enter a valid phone number.");
    return {};
}

QString schoolEmailError(const QString& email) {
    const QString trimmed = email.trimmed();
    // The school's address is optional, so an empty one passes.
    if (!trimmed.isEmpty() && !trimmed.contains(QLatin1Char('@')))
        return QStringLiteral("Please enter a valid email.");
    return {};
}

} // namespace velmora::app::accounts::account_rules
