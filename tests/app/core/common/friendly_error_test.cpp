/*
 * Builds errors of many kinds and compares, character for character, the text a user would read
 * for each. Fixed tables feed FriendlyError::message with exception pointers and
 * FriendlyError::ownWords with a caught std::exception. A scan of the SQL files under server/sql
 * supplies further texts, so a sentence added to a migration is tested without an edit here. The
 * last test sends coroutines through PerformanceTrace::measure to see that a result and an
 * exception both come out at the other end.
 */
#include "app/core/common/friendly_error.h"
#include "app/core/common/performance_trace.h"
#include "platform/base/errors.h"
#include "tests/support/run_task.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace velmora;
using namespace velmora;
using app::FriendlyError;

namespace {

// One row of a table: the name goes into the failure output, the factory makes the exception, and
// the expected text is the whole message, not a part of it.
struct WordingCase {
    const char* name;
    // A factory, so a row is only turned into an exception when the loop reaches it.
    std::function<std::exception_ptr()> error;
    QString expected;
};

// E is deduced from the argument and captured by copy, so the exception has exactly the type
// written in the row. Passing an error through a reference to its base would slice it and test the
// base's wording instead.
template <typename E> std::function<std::exception_ptr()> make(E error) {
    return [error] { return std::make_exception_ptr(error); };
}

// Expected for a FunctionError whose body holds no text to show: an array in place of an object,
// or the number 42 under "error".
const QString unreachable =
    QStringLiteral("The service could not be reached. Check your connection and try again.");
// Expected for a database error that no rule claims, such as the text of a known rule arriving
// with XX000 in place of P0001.
const QString generic = QStringLiteral(
    "We could not complete this request. Refresh and try again, or contact your administrator.");
// The last resort: expected for a PlainError with unlisted words, for a thrown int and for an
// empty exception_ptr.
const QString somethingWrong = QStringLiteral("Something went wrong — Please try again. If the "
                                              "problem continues, contact your administrator.");

// The error field takes any JSON value, so a row can vary its type alone: body(42) gives success
// false and error 42. An empty QString stays a JSON string, and its row expects an empty message,
// not a fallback sentence.
QJsonObject body(const QJsonValue& error) {
    return {{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
}

// Several rows are pairs that differ in one point, so keep both halves when editing. "Complete all
// required marks" is shown under P0001 but replaced under XX000. Code 42501 gives "Access denied"
// for a message of "failed" with row-level security in its details, yet the suspended school's
// sentence is shown as written under that same code, so the code alone doesn't decide.
std::vector<WordingCase> cases() {
    return {
        {"function_error_sentence",
         make(FunctionError(400, body(QStringLiteral("Only admins may invite.")))),
         QStringLiteral("Only admins may invite.")},
        {"function_error_not_a_map", make(FunctionError(500, QJsonArray{1, 2})), unreachable},
        {"function_error_number", make(FunctionError(500, body(42))), unreachable},
        {"function_error_empty_text", make(FunctionError(400, body(QString()))), QString()},
        {"auth_invalid_login", make(AuthError(QStringLiteral("Invalid login credentials"), 400)),
         QStringLiteral("Sign-in failed — Please check your email and password and try again.")},
        {"auth_not_confirmed", make(AuthError(QStringLiteral("Email not confirmed"), 400)),
         QStringLiteral("Email not verified — Please verify your email before signing in.")},
        {"auth_already_registered", make(AuthError(QStringLiteral("User already registered"), 422)),
         QStringLiteral("Account already exists — Try signing in instead.")},
        {"auth_session_missing", make(AuthError::sessionMissing()),
         QStringLiteral("Session expired — Please sign in again to continue.")},
        {"auth_other",
         make(AuthError(QStringLiteral("Weak password"), 422, AuthErrorVariant::WeakPassword)),
         QStringLiteral("Authentication problem — Please try again.")},
        {"db_stripped_prefix",
         make(DatabaseError(QStringLiteral("SBA: Choose an activity first."),
                            QStringLiteral("P0001"))),
         QStringLiteral("Choose an activity first.")},
        {"db_stripped_invitation",
         make(DatabaseError(QStringLiteral("Invitation: This invitation has expired."),
                            QStringLiteral("P0001"))),
         QStringLiteral("This invitation has expired.")},
        {"db_exact_rule",
         make(DatabaseError(QStringLiteral("Choose Male or Female."), QStringLiteral("P0001"))),
         QStringLiteral("Choose Male or Female.")},
        {"db_rule_prefix_any_case",
         make(DatabaseError(QStringLiteral("COMPLETE ALL REQUIRED MARKS for Basic 4"),
                            QStringLiteral("P0001"))),
         QStringLiteral("COMPLETE ALL REQUIRED MARKS for Basic 4")},
        {"db_rule_prefix_needs_p0001",
         make(
             DatabaseError(QStringLiteral("Complete all required marks"), QStringLiteral("XX000"))),
         generic},
        // Every sentence our procedures raise is shown as written, whatever its words.
        {"db_p0001_permission",
         make(DatabaseError(QStringLiteral("You lack permission for this"),
                            QStringLiteral("P0001"))),
         QStringLiteral("You lack permission for this")},
        {"db_p0001_plain",
         make(DatabaseError(QStringLiteral("Something odd"), QStringLiteral("P0001"))),
         QStringLiteral("Something odd")},
        {"db_missing_procedure",
         make(DatabaseError(QStringLiteral("Could not find the function"),
                            QStringLiteral("PGRST202"))),
         QStringLiteral("This feature needs the latest database update. Ask your administrator to "
                        "apply the supplied "
                        "migration, then retry.")},
        {"db_missing_relationship",
         make(DatabaseError(QStringLiteral("x"), QStringLiteral("PGRST201"))),
         QStringLiteral("This page needs the latest Velmora update. Contact your administrator to "
                        "update the app and "
                        "database.")},
        {"db_unique_violation",
         make(DatabaseError(
             QStringLiteral("duplicate key value violates unique constraint \"x_key\""),
             QStringLiteral("23505"))),
         QStringLiteral("This record already exists — Please use a different value.")},
        {"db_keyword_in_details",
         make(DatabaseError(QStringLiteral("failed"), QStringLiteral("42501"),
                            QStringLiteral("Row-Level Security blocked it"))),
         QStringLiteral("Access denied — You don't have permission to perform this action.")},
        // A refusal of access that is a sentence of ours, telling why.
        {"db_suspended_school",
         make(DatabaseError(
             QStringLiteral("This school workspace is suspended. Changes are not allowed."),
             QStringLiteral("42501"))),
         QStringLiteral("This school workspace is suspended. Changes are not allowed.")},
        {"db_foreign_key",
         make(DatabaseError(QStringLiteral("update or delete violates"), QStringLiteral("23503"))),
         QStringLiteral("This record is linked to other data and cannot be changed yet.")},
        {"format_error", make(FormatError(QStringLiteral("Import up to 500 learners at a time."))),
         QStringLiteral("Import up to 500 learners at a time.")},
        {"plain_not_found", make(PlainError(QStringLiteral("Learner not found"))),
         QStringLiteral("The requested record could not be found.")},
        {"plain_school_profile_sentence",
         make(PlainError(QStringLiteral("Your school profile could not be found."))),
         QStringLiteral("School profile not found — Please contact the school administrator.")},
        {"plain_sign_in", make(PlainError(QStringLiteral("Please sign in."))), somethingWrong},
        {"plain_active_invitation",
         make(PlainError(QStringLiteral("An active invitation already exists for this teacher."))),
         QStringLiteral(
             "Invitation already sent — An active invitation already exists for this teacher.")},
        {"plain_email", make(PlainError(QStringLiteral("Invalid email"))),
         QStringLiteral("Invalid email address — Please enter a valid email address.")},
        {"socket_failure", make(NetworkError(QStringLiteral("Connection refused"))),
         QStringLiteral(
             "Connection problem — Please check your internet connection and try again.")},
        {"timeout", make(TimeoutError(QStringLiteral("after 30 s"))),
         QStringLiteral("The request took too long — Please try again.")},
        {"plain_school_profile", make(PlainError(QStringLiteral("School profile missing"))),
         QStringLiteral("School profile not found — Please contact the school administrator.")},
        {"foreign_exception", make(std::runtime_error("socket closed: network down")),
         QStringLiteral(
             "Connection problem — Please check your internet connection and try again.")},
    };
}

} // namespace

TEST(FriendlyError, WordsEveryKindOfFailure) {
    for (const WordingCase& entry : cases()) {
        // Adds the row's name to a failure below. EXPECT_EQ doesn't stop the loop, so one run can
        // report several rows.
        SCOPED_TRACE(entry.name);
        // Compared as UTF-8 std::string, which gtest prints as readable text. The long dash in
        // many sentences has to match too; a hyphen in its place fails.
        EXPECT_EQ(FriendlyError::message(entry.error()).toStdString(),
                  entry.expected.toStdString());
    }
}

// The portal's sign-in shows the auth service's refusal in its own words and our own sentences as
// written; a connection or a server that failed, and any other foreign failure, in the shared
// sentence.
TEST(FriendlyError, OwnWordsAreTheAuthServicesRefusalsAndOurSentences) {
    const QString connection =
        QStringLiteral("Connection problem — Please check your internet connection and try again.");
    // Some rows repeat errors of the first table to show where the two functions part: "Invalid
    // login credentials" with 400 stays as it is here, while message() turns it into "Sign-in
    // failed — …". The text is trimmed, as the unconfirmed row shows with its outer spaces. A 502
    // marked RetryableFetch is a failed server, not a refusal, so its "Bad Gateway" must not reach
    // the user.
    const WordingCase ownWords[] = {
        {"wrong password", make(AuthError(QStringLiteral("Invalid login credentials"), 400)),
         QStringLiteral("Invalid login credentials")},
        {"unconfirmed, with its code",
         make(AuthError(QStringLiteral(" Email not confirmed "), 400, AuthErrorVariant::Api,
                        QStringLiteral("email_not_confirmed"))),
         QStringLiteral("Email not confirmed")},
        {"too many", make(AuthError(QStringLiteral("Request rate limit reached"), 429)),
         QStringLiteral("Request rate limit reached")},
        {"auth server away",
         make(AuthError(QStringLiteral("Bad Gateway"), 502, AuthErrorVariant::RetryableFetch)),
         QStringLiteral("Authentication problem — Please try again.")},
        {"no connection", make(NetworkError(QStringLiteral("Connection refused"))), connection},
        {"our sentence", make(FormatError(QStringLiteral("No active portal access was found."))),
         QStringLiteral("No active portal access was found.")},
        {"a procedure's sentence",
         make(
             DatabaseError(QStringLiteral("Portal access is suspended."), QStringLiteral("P0001"))),
         QStringLiteral("Portal access is suspended.")},
        {"a foreign refusal",
         make(DatabaseError(QStringLiteral("permission denied for function x"),
                            QStringLiteral("42501"))),
         QStringLiteral("Access denied — You don't have permission to perform this action.")},
    };
    for (const WordingCase& entry : ownWords) {
        SCOPED_TRACE(entry.name);
        try {
            // ownWords takes the exception itself, not a pointer to it, so the error is rethrown
            // and passed on from inside the handler, where the reference is valid. A row whose
            // error doesn't derive from std::exception would escape this catch and fail the test.
            std::rethrow_exception(entry.error());
        } catch (const std::exception& error) {
            EXPECT_EQ(FriendlyError::ownWords(error).toStdString(), entry.expected.toStdString());
        }
    }
}

// Every `raise exception` of the server's functions as they stand after the last migration (a
// later `create or replace` of a function replaces its earlier raises), with its SQLSTATE.
struct ServerRaise {
    // The SQL file's name, used to locate a failing text; the function's name is not kept.
    QString where;
    QString state;
    // The text as PostgreSQL reads it, with doubled quotes made single, but with each %
    // placeholder still unfilled.
    QString text;
};

// Cuts each file into parts at its function definitions and stores the raises of a part under the
// function's name. If a function has two raises in one file and is defined again with one raise in
// a later file, only that one remains. Raises ahead of a file's first function are kept under the
// file's name. A folder that isn't found gives an empty list, which the caller has to check for.
QList<ServerRaise> serverRaises() {
    const QDir folder(test::sourcePath(QStringLiteral("server/sql")));
    // Captures the name with its schema when one is written: "create or replace function public.f"
    // gives "public.f".
    const QRegularExpression function(
        QStringLiteral(R"(create\s+(?:or\s+replace\s+)?function\s+([\w.]+))"),
        QRegularExpression::CaseInsensitiveOption);
    // Group 1 is the text, in which a doubled quote doesn't end the literal; group 2 is the rest
    // up to the semicolon, with the arguments and the using clause. For raise exception 'Can''t'
    // using errcode = '42501'; they are Can''t and using errcode = '42501'.
    const QRegularExpression raise(
        QStringLiteral(R"(raise\s+exception\s+'((?:[^']|'')*)'([^;]*);)"),
        QRegularExpression::CaseInsensitiveOption);
    // For a code chosen by a case expression this takes the value after else: case when a then
    // '42501' else 'P0001' end counts as P0001. The dot has to match line ends because such an
    // expression may run over several lines.
    const QRegularExpression code(QStringLiteral(R"(errcode\s*=\s*(?:case\b.*\belse\s+)?'(\w+)')"),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption);
    QMap<QString, QList<ServerRaise>> byFunction;
    // The name order matters: a later file overwrites the functions of an earlier one, so sorting
    // in any other way could bring back replaced raises.
    for (const QString& name :
         folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString sql = QString::fromUtf8(file.readAll());
        // starts and owners run in parallel, with part 0 standing for the text ahead of the first
        // function. In a file of 900 characters with functions at 100 and 500, starts ends up as
        // 0, 100, 500, 900 beside three owners.
        QList<qsizetype> starts{0};
        QStringList owners{name};
        for (const QRegularExpressionMatch& found : function.globalMatch(sql)) {
            starts.append(found.capturedStart());
            // Lower case, since SQL ignores the case of unquoted names; otherwise the same
            // function spelt in two ways would be kept twice.
            owners.append(found.captured(1).toLower());
        }
        // The end of the file closes the last part, so starts[part + 1] exists for each owner.
        starts.append(sql.size());
        for (qsizetype part = 0; part < owners.size(); ++part) {
            // A part runs to the next function, so statements between two functions count with the
            // earlier one.
            const QString body = sql.mid(starts[part], starts[part + 1] - starts[part]);
            QList<ServerRaise> raises;
            for (const QRegularExpressionMatch& found : raise.globalMatch(body)) {
                // Searched only behind the text, so a message that mentions errcode can't set its
                // own state. Without a code PostgreSQL raises P0001, hence the default below.
                const QRegularExpressionMatch state = code.match(found.captured(2));
                raises.append(
                    {name, state.hasMatch() ? state.captured(1) : QStringLiteral("P0001"),
                     found.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"))});
            }
            // Functions are assigned, not appended, even when the list is empty: a new definition
            // without raises must drop those of the old one.
            if (part == 0)
                byFunction[name] += raises;
            else
                byFunction[owners[part]] = raises;
        }
    }
    QList<ServerRaise> all;
    for (const QList<ServerRaise>& raises : std::as_const(byFunction))
        all += raises;
    return all;
}

// A procedure's sentence for the user is raised as P0001 and reaches the user as written (without
// the name of its area); anything else raised as P0001 would be shown too, so every P0001 text
// must be a sentence: a capital or a filled-in value first, a full stop or a value last. The
// timetable's four refusals are the one exception: they end without a full stop and are kept
// word for word.
TEST(FriendlyError, ShowsEverySentenceTheServerRaisesAsWritten) {
    const QList<ServerRaise> raises = serverRaises();
    // Without this floor an empty scan would run the loop zero times and pass. ASSERT ends the
    // test here.
    ASSERT_GT(raises.size(), 100) << "the migrations were not found";
    // These tags must be the ones FriendlyError removes, since its result is compared with the
    // text stripped here. "SBA: Choose an activity first." becomes "Choose an activity first."
    const QRegularExpression areaTag(QStringLiteral("^(Invitation|SBA|Mock|Promotion): "));
    // A % at either end passes because the value that fills it is unknown here: "% is already
    // enrolled." is accepted, "already enrolled." is not.
    const QRegularExpression sentence(QStringLiteral(R"(^[A-Z%].*[.%]$)"),
                                      QRegularExpression::DotMatchesEverythingOption);
    // Matched as whole texts, so rewording one of these in the SQL fails the test until this list
    // follows.
    const QStringList contractWording{
        QStringLiteral("Timetable end time must be after start time"),
        QStringLiteral("Teacher must be assigned to this class and subject for the selected "
                       "academic year"),
        QStringLiteral("This class already has an overlapping period"),
        QStringLiteral("This teacher already has an overlapping period")};
    for (const ServerRaise& raised : raises) {
        // Other states aren't promised to be shown as written, and a lone % has no wording of its
        // own to judge.
        if (raised.state != QLatin1String("P0001") || raised.text == QLatin1String("%"))
            continue;
        SCOPED_TRACE((raised.where + QStringLiteral(": ") + raised.text).toStdString());
        QString shown = raised.text;
        shown.remove(areaTag);
        EXPECT_TRUE(sentence.match(shown).hasMatch() || contractWording.contains(shown))
            << "not a sentence for the user";
        // Built from the raw text, tag included, so that message() has to do the stripping itself.
        // Placeholders go through unfilled, as plain characters.
        const DatabaseError error(raised.text, QStringLiteral("P0001"));
        EXPECT_EQ(FriendlyError::message(error), shown);
    }
}

// Neither value offers a what() to read: an int isn't a std::exception, and rethrowing an empty
// exception_ptr is undefined in C++, so it can't be handled by rethrowing it.
TEST(FriendlyError, NeverFailsOnUnknownThrows) {
    EXPECT_EQ(FriendlyError::message(std::make_exception_ptr(42)), somethingWrong);
    EXPECT_EQ(FriendlyError::message(std::exception_ptr()), somethingWrong);
}

namespace {
QCoro::Task<int> answer() {
    co_return 42;
}
QCoro::Task<int> failing() {
    throw FormatError(QStringLiteral("Bad file."));
    // Never reached, but it makes the function a coroutine. Without it the exception would leave
    // the call itself, before there was a task to carry it, and the test would no longer cover an
    // error that arrives through awaiting.
    co_return 0;
}
} // namespace

// measure is given the functions themselves, not tasks already started, and each task is run to
// its end by runTask. The int must come back as the result and the FormatError must keep its type,
// since callers choose wording by type.
TEST(PerformanceTrace, PassesResultsAndErrorsThrough) {
    EXPECT_EQ(test::runTask(app::PerformanceTrace::measure(QStringLiteral("marks.load"), answer)),
              42);
    EXPECT_THROW(
        test::runTask(app::PerformanceTrace::measure(QStringLiteral("marks.load"), failing)),
        FormatError);
}
