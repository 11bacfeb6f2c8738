/*
 * Turns an exception into a sentence for the user. The exception's type picks a translator, which
 * tries exact codes or sentences first where it has them, then searches the lower-cased text for
 * known words, and ends in a general sentence. In these searches the first match wins, so the
 * order of the tests is part of the behaviour. Besides this, ownText gives the error's own
 * message, and ownWords prefers the wording of a sign-in error when the request itself was
 * refused.
 */
#include "app/core/common/friendly_error.h"

#include "platform/base/errors.h"

#include <QJsonObject>
#include <QStringList>
#include <array>

namespace velmora::app {

namespace {

// A sentence our own procedures raise for the user travels with SQLSTATE P0001, the code of a
// PL/pgSQL `raise exception` without its own code: neither PostgreSQL nor the gateway ever uses
// it, so it marks our sentences apart from every foreign failure. Some procedures open their
// sentence with the name of their area, which the user does not need.
const QString ownSentence = QStringLiteral("P0001");
// Each tag includes the space after its colon, so the sentence that is left starts with its first
// word.
constexpr std::array areaTags{"Invitation: ", "SBA: ", "Mock: ", "Promotion: "};
// The refusal a school suspended by the platform meets on every road is a refusal of access
// (42501), but a sentence of ours that says why.
const QString accessRefusal = QStringLiteral("42501");
// Compared as a whole, character for character: a change of wording in the database must be made
// here too, or the user gets the general access sentence.
const QString suspendedSchool =
    QStringLiteral("This school workspace is suspended. Changes are not allowed.");

// The search minds case, so the text must be lower-cased beforehand and the words written in lower
// case.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QString functionMessage(const FunctionError& error) {
    const QJsonValue details = error.details();
    if (details.isObject()) {
        // A function that explains itself does so in the "error" field, and that text is shown
        // unchanged. Without it, or when it is not a string, the failure is told as a connection
        // problem.
        const QJsonValue text = details.toObject().value(QStringLiteral("error"));
        if (text.isString())
            return text.toString();
    }
    return QStringLiteral("The service could not be reached. Check your connection and try again.");
}

QString authMessage(const AuthError& error) {
    const QString text = error.message().toLower();
    if (containsAny(text, {"invalid login", "invalid credentials"}))
        return QStringLiteral(
            "Sign-in failed — Please check your email and password and try again.");
    if (text.contains(QLatin1String("email not confirmed")))
        return QStringLiteral("Email not verified — Please verify your email before signing in.");
    // Tested before the session words, so a text holding both kinds is reported as an existing
    // account.
    if (containsAny(text, {"already registered", "already exists"}))
        return QStringLiteral("Account already exists — Try signing in instead.");
    if (containsAny(text, {"expired", "session"}))
        return QStringLiteral("Session expired — Please sign in again to continue.");
    return QStringLiteral("Authentication problem — Please try again.");
}

QString databaseMessage(const DatabaseError& error) {
    const QString& message = error.message();
    const QString lower = message.toLower();
    const QString& code = error.code();
    // Must stay ahead of the word search below: the sentence contains "not allowed" and would
    // otherwise be replaced by the general "Access denied" text.
    if (code == accessRefusal && message == suspendedSchool)
        return message;
    if (code == ownSentence) {
        for (const char* tag : areaTags) {
            // "SBA: Marks are locked" loses its first 5 characters and becomes "Marks are locked".
            // Only a tag at the very start is cut, and only one.
            if (message.startsWith(QLatin1String(tag)))
                return message.mid(qsizetype(qstrlen(tag)));
        }
        return message;
    }
    // PostgREST's answer when it finds no function with the given name and arguments, which points
    // to a database older than the app.
    if (code == QLatin1String("PGRST202"))
        return QStringLiteral(
            "This feature needs the latest database update. Ask your administrator "
            "to apply the supplied migration, then retry.");
    // PostgREST could not settle an embedded table: 200 means it found no relationship, 201 more
    // than one.
    if (code == QLatin1String("PGRST200") || code == QLatin1String("PGRST201"))
        return QStringLiteral(
            "This page needs the latest Velmora update. Contact your administrator "
            "to update the app and database.");
    // The details are searched as well, since the telling words may stand only there. The space
    // keeps the end of one text and the start of the other from forming a word together.
    const QString text = lower + QLatin1Char(' ') + error.detailsText().toLower();
    if (containsAny(text, {"duplicate", "unique constraint"}))
        return QStringLiteral("This record already exists — Please use a different value.");
    if (containsAny(text, {"permission", "row-level security", "not allowed"}))
        return QStringLiteral("Access denied — You don't have permission to perform this action.");
    // The SQLSTATE codes for a foreign key violation and a restrict violation.
    if (code == QLatin1String("23503") || code == QLatin1String("23001"))
        return QStringLiteral("This record is linked to other data and cannot be changed yet.");
    return QStringLiteral("We could not complete this request. Refresh and try again, or contact "
                          "your administrator.");
}

QString otherMessage(const QString& textForm) {
    const QString text = textForm.toLower();
    if (containsAny(text, {"active invitation", "invitation already"}))
        return QStringLiteral(
            "Invitation already sent — An active invitation already exists for this teacher.");
    if (containsAny(text, {"invalid email", "email address"}))
        return QStringLiteral("Invalid email address — Please enter a valid email address.");
    // Comes before the timeout test, so "Connection timed out" is reported as a connection problem
    // and not as a slow request.
    if (containsAny(text, {"socketexception", "network", "connection"}))
        return QStringLiteral(
            "Connection problem — Please check your internet connection and try again.");
    if (containsAny(text, {"timed out", "timeout"}))
        return QStringLiteral("The request took too long — Please try again.");
    if (text.contains(QLatin1String("not found")))
        return QStringLiteral("The requested record could not be found.");
    if (text.contains(QLatin1String("school profile")))
        return QStringLiteral(
            "School profile not found — Please contact the school administrator.");
    return QStringLiteral("Something went wrong — Please try again. If the problem continues, "
                          "contact your administrator.");
}

} // namespace

// VelmoraError is tried last, because placed earlier it would catch each error type derived from
// it and its special handling would be lost. A FormatError's message is shown as it is, so whoever
// throws one must write it for the user; the refusals thrown for a caller without a school arrive
// this way.
QString FriendlyError::message(const std::exception& error) {
    if (const auto* function = dynamic_cast<const FunctionError*>(&error))
        return functionMessage(*function);
    if (const auto* auth = dynamic_cast<const AuthError*>(&error))
        return authMessage(*auth);
    if (const auto* database = dynamic_cast<const DatabaseError*>(&error))
        return databaseMessage(*database);
    if (const auto* format = dynamic_cast<const FormatError*>(&error))
        return format->message();
    if (const auto* known = dynamic_cast<const VelmoraError*>(&error))
        return otherMessage(known->textForm());
    return otherMessage(QStringLiteral("Exception: ") + QString::fromUtf8(error.what()));
}

QString FriendlyError::ownText(const std::exception& error) {
    if (const auto* known = dynamic_cast<const VelmoraError*>(&error))
        return known->message();
    QString text = QString::fromUtf8(error.what());
    const QLatin1String prefix("Exception: ");
    // The first occurrence is removed wherever it stands, so text in front of it is kept.
    const qsizetype at = text.indexOf(prefix);
    if (at >= 0)
        text.remove(at, prefix.size());
    return text;
}

QString FriendlyError::ownWords(const std::exception& error) {
    const auto* auth = dynamic_cast<const AuthError*>(&error);
    // Status 400 to 499 means the service turned the request down, and its own words are kept; a
    // sign-in error with another status gets the friendly sentence like the rest.
    if (auth && auth->status() >= 400 && auth->status() < 500)
        return auth->message().trimmed();
    return message(error).trimmed();
}

// An exception_ptr cannot be inspected directly, so the error is thrown again to reach it by type.
// A null pointer, or something thrown that is not a std::exception, drops out of the block and
// gets the general "Something went wrong" sentence.
QString FriendlyError::message(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return message(caught);
    } catch (...) {
    }
    return otherMessage(QString());
}

} // namespace velmora::app
