#include "app/core/common/friendly_error.h"

#include "platform/base/errors.h"

#include <QJsonObject>
#include <QStringList>
#include <array>

namespace velmora::app {

namespace {

constexpr std::array strippedRulePrefixes{"Invitation: ", "SBA: ", "Mock: ", "Promotion: "};

constexpr std::array exactRuleMessages{
    "Only an active school administrator can prepare term assessments.",
    "Choose a term belonging to your school.",
    "Choose an active assessment scheme belonging to your school.",
    "Assessment component weights must total 100 percent.",
    "Your school admin must enable learner management for this assigned class.",
    "This learner is not enrolled in your assigned class.",
    "This learner code is already in use.",
    "Enter a learner code and full name.",
    "Choose Male or Female.",
    "Date of birth must be a valid past date.",
    "Admission date must be a valid past date.",
    "Use valid dates in YYYY-MM-DD format.",
    "Enter a valid guardian email.",
    "A learner field is too long.",
    "Learner photo access is unavailable for this class.",
    "Upload a photo for this learner before attaching it.",
    "Enter the applicant's full name.",
    "An accepted application cannot change status.",
    "This application has already been accepted.",
    "Use Accept to turn an application into a learner.",
    "Choose draft, submitted, under review, waitlisted or rejected.",
    "An admission field is too long.",
    "Upload the applicant photo for this application before attaching it.",
    "Select a term from your assigned class.",
    "Published report comments are locked. Ask your school admin to reopen the report.",
    "Class teachers cannot set headteacher remarks, promotion, fees or publication.",
    "Report comments must contain up to 1000 characters.",
    "This examination paper could not be found.",
    "This paper cannot be published in its current status.",
    "Question marks must equal the declared total marks before publishing.",
    "This paper cannot be reopened in its current status.",
    "This paper is scheduled. Cancel its sessions before reopening it.",
    "This paper cannot be archived in its current status.",
    "Choose a valid timezone and reminder time from 0 to 60 minutes.",
    "This class already has an overlapping period",
    "This teacher already has an overlapping period",
    "Timetable end time must be after start time",
    "Teacher must be assigned to this class and subject for the selected academic year",
    "Only submitted or approved assessments can be reopened.",
    "Attendance changes are not allowed for a finalized term. Ask your school administrator to "
    "reopen the term.",
    "A library title cannot have fewer copies than are on loan.",
    "Return all copies before archiving this title.",
    "This title is archived and cannot be lent.",
    "No copies of this title are available.",
    "This loan has already been returned.",
    "Choose one borrower: a learner or a teacher.",
    "Choose a due date from today onwards.",
};

constexpr std::array lowerCaseRulePrefixes{
    "complete all required marks",
    "cannot approve results",
    "approved results are locked",
    "this teaching assignment is linked",
    "select an active subject",
    "no learners are enrolled",
    "you are not assigned to this assessment",
    "teacher removal",
    "select an academic year",
    "select an active class",
    "choose a teacher",
    "only a school administrator",
    "class teacher assignments",
    "import ",
    "report styling",
    "portal access",
    "report card",
    "marks changed",
    "this staff account is inactive",
    "import mark",
    "only an authorised class teacher",
    "a learner code",
    "a learner account",
    "a selected learner",
    "learner does not belong",
};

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
    if (code == QLatin1String("P0001")) {
        for (const char* prefix : strippedRulePrefixes) {
            if (message.startsWith(QLatin1String(prefix)))
                return message.mid(qsizetype(qstrlen(prefix)));
        }
        for (const char* rule : exactRuleMessages) {
            if (message == QLatin1String(rule))
                return message;
        }
        for (const char* prefix : lowerCaseRulePrefixes) {
            if (lower.startsWith(QLatin1String(prefix)))
                return message;
        }
    }
    if (code == QLatin1String("PGRST202"))
        return QStringLiteral(
            "This feature needs the latest database update. Ask your administrator "
            "to apply the supplied migration, then retry.");
    if (code == QLatin1String("PGRST200") || code == QLatin1String("PGRST201"))
        return QStringLiteral(
            "This page needs the latest Velmora update. Contact your administrator "
            "to update the app and database.");
    const QString text = lower + QLatin1Char(' ') + error.detailsText().toLower();
    if (containsAny(text, {"duplicate", "unique constraint"}))
        return QStringLiteral("This record already exists — Please use a different value.");
    if (containsAny(text, {"permission", "row-level security", "not allowed"}))
        return QStringLiteral("Access denied — You don't have permission to perform this action.");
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
