/*
 * Runs the account form rules through tables of inputs and the exact sentence each must give, with
 * an empty sentence meaning that the input passes. The rules are plain functions from text to
 * text, so no backend or window is needed. Single-field rules go through expectCases(); rules that
 * take a password and its confirmation loop over their own tables. Registration, recovery,
 * invitation and school set-up word similar refusals differently, so their sentences are not
 * interchangeable.
 */
#include "app/core/accounts/account_rules.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace velmora::app::accounts::account_rules;

namespace {

// Both texts are UTF-8 bytes, decoded just before the comparison, so a table may hold letters and
// dashes outside ASCII.
struct Case {
    const char* input;
    const char* expected; // "" when the input passes
};

// Takes the rule as a function pointer, so one loop serves any rule that maps one text to one
// sentence. EXPECT_EQ lets the remaining cases run after a mismatch, and the printed input tells
// which case failed.
void expectCases(QString (*check)(const QString&), std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(check(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << "input: \"" << c.input << "\"";
}

struct PairCase {
    const char* password;
    const char* confirmation;
    const char* expected;
};

// The auth service keeps at most 72 bytes of a password (UTF-8) and refuses more in these words.
const char* const tooLong =
    "Password should be at most 72 bytes (accented letters count as two or more).";
// The tables store c_str() pointers into these strings, which therefore live as long as the
// program. The parentheses matter: with braces, 72 and 'p' would be taken as two characters.
const std::string plain72(72, 'p');
const std::string plain73(73, 'p');

// Appends whole byte sequences, so a two-byte letter repeated 36 times gives 72 bytes, not 36.
std::string repeated(const char* text, int times) {
    std::string whole;
    for (int i = 0; i < times; ++i)
        whole += text;
    return whole;
}

// The open e "ɛ" takes two bytes: 36 of them fill the limit, 40 pass it with 40 characters.
const std::string openE36 = repeated("\xC9\x9B", 36);
const std::string openE40 = repeated("\xC9\x9B", 40);

} // namespace

TEST(RegistrationRules, AdministratorEmail) {
    expectCases(&registrationEmailError, {{"", "Enter your email address."},
                                          {"   ", "Enter your email address."},
                                          {"  head@school.edu.gh  ", ""},
                                          {"head@school", "Enter a valid email address."},
                                          {"head@@school.gh", "Enter a valid email address."},
                                          {"head school@x.gh", "Enter a valid email address."},
                                          {"@school.gh", "Enter a valid email address."},
                                          {"head@school.", "Enter a valid email address."},
                                          {"a@b.c", ""}});
}

TEST(RegistrationRules, PasswordLengthCountsSpacesAsTyped) {
    // The minimum counts characters and the maximum counts bytes. Three spaces and "4567" make 7
    // characters and fail; four spaces and "5678" make 8 and pass, though trimming would leave 4.
    // The 40 open e letters clear the minimum easily but take 80 bytes, so they are refused.
    expectCases(&registrationPasswordError,
                {{"", "Enter a password."},
                 {"1234567", "Password must contain at least 8 characters."},
                 {"12345678", ""},
                 {"   4567", "Password must contain at least 8 characters."},
                 {"    5678", ""},
                 {plain72.c_str(), ""},
                 {plain73.c_str(), tooLong},
                 {openE36.c_str(), ""},
                 {openE40.c_str(), tooLong}});
}

TEST(RegistrationRules, Confirmation) {
    // An empty confirmation has its own sentence. Otherwise the two texts must match exactly: a
    // trailing space or a different capital is a mismatch.
    for (const PairCase& c :
         std::initializer_list<PairCase>{{"secret-12", "", "Confirm your password."},
                                         {"secret-12", "secret-12 ", "Passwords do not match."},
                                         {"secret-12", "Secret-12", "Passwords do not match."},
                                         {"secret-12", "secret-12", ""}})
        EXPECT_EQ(registrationConfirmationError(QString::fromUtf8(c.password),
                                                QString::fromUtf8(c.confirmation)),
                  QString::fromUtf8(c.expected))
            << c.password << " / " << c.confirmation;
}

TEST(RegistrationRules, FailureWording) {
    // Known phrases inside the raw error text select a fixed sentence. Anything else is shown
    // after clean-up: a leading "Exception: " or "AuthException(message: " goes, and so does a
    // closing parenthesis, while the status and code stay. The last case keeps its
    // PostgrestException prefix and loses just the final parenthesis.
    expectCases(
        &registrationFailureWording,
        {{"AuthException(message: User already registered, statusCode: 422, code: "
          "user_already_exists)",
          "An account already exists with this email address."},
         {"Exception: This address has already been registered",
          "An account already exists with this email address."},
         {"AuthException(message: Password should be at least 6 characters., statusCode: 422, "
          "code: weak_password)",
          "Please choose a stronger password."},
         {"AuthException(message: Invalid email address format, statusCode: 400, code: "
          "validation_failed)",
          "Please enter a valid email address."},
         // Matches are case-sensitive: other capitals fall through to the cleaned text.
         {"AuthException(message: USER ALREADY REGISTERED, statusCode: 422, code: null)",
          "USER ALREADY REGISTERED, statusCode: 422, code: null"},
         {"AuthException(message: Signups not allowed for this instance, statusCode: 403, code: "
          "signup_disabled)",
          "Signups not allowed for this instance, statusCode: 403, code: signup_disabled"},
         {"Exception: Please sign in.", "Please sign in."},
         {"PostgrestException(message: boom, code: 500, details: null, hint: null)",
          "PostgrestException(message: boom, code: 500, details: null, hint: null"}});
}

TEST(RecoveryRules, EmailNeedsAnAtSignOnly) {
    // Looser than the registration rule: "head@school" passes here and is refused there.
    expectCases(&recoveryEmailError, {{"", "Enter a valid email address."},
                                      {"head.school.gh", "Enter a valid email address."},
                                      {"head@school", ""},
                                      {"head@school.gh", ""}});
}

TEST(RecoveryRules, NewPassword) {
    // The length is judged before the confirmation. That is why 40 open e letters with an empty
    // confirmation give the length sentence and not the mismatch one. A leading space counts as a
    // character, so " 2345678" reaches the minimum of 8.
    for (const PairCase& c : std::initializer_list<PairCase>{
             {"1234567", "1234567", "Password must be at least 8 characters."},
             {"12345678", "12345678", ""},
             {"12345678", "12345678 ", "Passwords do not match."},
             {" 2345678", " 2345678", ""},
             {"", "", "Password must be at least 8 characters."},
             {plain72.c_str(), plain72.c_str(), ""},
             {plain73.c_str(), plain73.c_str(), tooLong},
             {openE36.c_str(), openE36.c_str(), ""},
             {openE40.c_str(), openE40.c_str(), tooLong},
             {openE40.c_str(), "", tooLong}})
        EXPECT_EQ(
            newPasswordError(QString::fromUtf8(c.password), QString::fromUtf8(c.confirmation)),
            QString::fromUtf8(c.expected))
            << c.password << " / " << c.confirmation;
}

TEST(InvitationRules, PasswordOfANewOrAnExistingAccount) {
    // Hides the file's two-field Case inside this test, because the invitation rule also depends
    // on whether the account already exists.
    struct Case {
        const char* password;
        const char* confirmation;
        bool existingAccount;
        const char* expected;
    };
    // For an existing account the password must just be non-empty, and the confirmation is
    // ignored: "short" with no confirmation passes. For a new account the length is checked first,
    // then the confirmation, so two empty fields give the minimum-length sentence.
    for (const Case& c : std::initializer_list<Case>{
             {"", "", true, "Enter your current password."},
             {"short", "", true, ""},
             // An existing account's password is the one it signs in with, whatever its length.
             {plain73.c_str(), "", true, ""},
             {"", "", false, "Password must contain at least 8 characters."},
             {"1234567", "1234567", false, "Password must contain at least 8 characters."},
             {"secret-12", "secret-12 ", false, "The passwords do not match."},
             {"secret-12", "secret-12", false, ""},
             {plain72.c_str(), plain72.c_str(), false, ""},
             {plain73.c_str(), plain73.c_str(), false, tooLong},
             {openE36.c_str(), openE36.c_str(), false, ""},
             {openE40.c_str(), "", false, tooLong}})
        EXPECT_EQ(invitationPasswordError(QString::fromUtf8(c.password),
                                          QString::fromUtf8(c.confirmation), c.existingAccount),
                  QString::fromUtf8(c.expected))
            << QString::fromUtf8(c.password).size() << " characters, existing "
            << c.existingAccount;
}

TEST(SchoolSetupRules, RequiredFields) {
    // A text of spaces and tabs counts as empty.
    expectCases(&requiredError, {{"", "Please enter this information."},
                                 {"  \t ", "Please enter this information."},
                                 {"Accra", ""}});
}

TEST(SchoolSetupRules, SchoolCode) {
    // A blank code is reported as missing before its format is looked at. Outer spaces are
    // ignored, inner ones are not. Letters are limited to ASCII, so "ÄBC" fails despite its three
    // letters. The two long codes have 30 and 31 characters, on either side of the upper limit.
    expectCases(&schoolCodeError, {{"", "Please enter this information."},
                                   {"   ", "Please enter this information."},
                                   {"AB", "Use 3–30 letters, numbers, hyphens or underscores."},
                                   {"abc", ""},
                                   {"  abc  ", ""},
                                   {"AB C", "Use 3–30 letters, numbers, hyphens or underscores."},
                                   {"AB.C", "Use 3–30 letters, numbers, hyphens or underscores."},
                                   {"ÄBC", "Use 3–30 letters, numbers, hyphens or underscores."},
                                   {"St_Mary-2026", ""},
                                   {"A23456789012345678901234567890", ""},
                                   {"A234567890123456789012345678901",
                                    "Use 3–30 letters, numbers, hyphens or underscores."}});
}

TEST(SchoolSetupRules, PhoneNeedsTenDigits) {
    // Digits are counted, not characters: "0-2-4-1-2-3-4-5-6" is 17 characters long but has 9
    // digits and fails. Ten is a minimum, since "+233 24 123 4567" passes with 12.
    expectCases(&phoneError, {{"", "Please enter this information."},
                              {"024 123 456", "Please enter a valid phone number."},
                              {"0-2-4-1-2-3-4-5-6", "Please enter a valid phone number."},
                              {"024-123-4567", ""},
                              {"+233 24 123 4567", ""},
                              {"0241234567", ""}});
}

TEST(SchoolSetupRules, OptionalSchoolEmail) {
    // Blank passes because the field is optional. Once filled in, it needs an @ but no dot after
    // it.
    expectCases(&schoolEmailError, {{"", ""},
                                    {"   ", ""},
                                    {"office.school.gh", "Please enter a valid email."},
                                    {"office@school", ""}});
}
