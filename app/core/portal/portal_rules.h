#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace velmora::app::portal {

// The term the portal shows first: the first term (in the received order) whose dates hold
// today; else, among the current year's terms (all terms when none is current), the latest one
// that has started; else the first of them. None without terms.
std::optional<QString> preferredTerm(const QList<QJsonObject>& terms, const QDate& today);

// Days present and school days of an overview's attendance, whole numbers, 0 when absent.
struct AttendanceFigure {
    int present = 0;
    int schoolDays = 0;
    // "75.0%", or "—" without school days.
    QString percentText() const;
    // The progress bar's share, between 0 and 1.
    double share() const;
};
AttendanceFigure attendanceOf(const QJsonObject& overview);

// What the overview tells of the term's report card: not published; published and ready, so it
// is offered for download; or published but no longer ready to print (a result on it is not
// approved any more), so the school is updating it and it is not offered.
enum class ReportCardState { NotPublished, Offered, BeingUpdated };
ReportCardState reportCardState(const QJsonObject& overview);

// "5/3/2026 · 2:07 PM" in the machine's local time; empty when the instant does not read.
QString announcementDate(const QString& publishedAt);

// "Velmora_<code>_Report.pdf", the code's characters other than ASCII letters, digits, "_" and
// "-" written as "_"; "learner" stands for a missing code.
QString reportFileName(const QJsonObject& student);

// The claim's refusal: names the signed-in address and the school code when the address is known.
QString noAccessSentence(const std::optional<QString>& email, const QString& schoolCode);

// An account holder's address: no blanks, one "@", a dot in the domain.
bool isPortalEmail(const QString& trimmedEmail);
// What a new account refuses of its holder as typed: the name when it is blank, else the address
// when it is not one; nothing when both will do. Both are refused with holderRefusal.
enum class RefusedHolderField { None, Name, Email };
RefusedHolderField refusedHolderField(const QString& fullName, const QString& email);
inline const QString holderRefusal =
    QStringLiteral("Enter the account holder name and a valid email address.");
// A Ghana mobile number as typed (spaces allowed): 0 or +233, then 2, 3 or 5 and eight digits.
bool isGhanaMobile(const QString& trimmedPhone);
// Whether two numbers as typed are one number as the server reads them: blanks, brackets, dots
// and dashes aside, with 00, 233 or +233 standing for the leading 0.
bool sameMobileNumber(const QString& typed, const QString& other);
// Whether saving a guardian account's SMS agreement unticked, with the number typed, withdraws SMS
// permission for that number: the account agreed, and the number is its stored one.
bool agreementSaveWithdraws(const QString& typed, const QString& storedPhone, bool storedAgreement);
// The decision that holds for a guardian number, as a portal account saved with it would count it.
struct SmsNumberDecision {
    enum class Kind { None, Permitted, Withdrawn };
    Kind kind = Kind::None;
    QString source;      // how permission was recorded: "portal account", "verbal", ...
    QDateTime decidedAt; // when
};
// What a guardian account's SMS dialog says beside the agreement of the number as typed, where the
// box alone does not tell it: a withdrawal, which saving with the agreement ticked overrides
// (warns); else, with the agreement unticked and nothing withdrawn by the save, a permission that
// holds for the number anyway; nothing otherwise.
struct AgreementNote {
    QString sentence;
    bool warns = false;
};
AgreementNote agreementNote(const SmsNumberDecision& decision, bool ticked, bool savingWithdraws);
// What saving a guardian account's SMS agreement overrides when its number's latest decision is a
// withdrawal, made at withdrawnAt.
QString withdrawnNumberWarning(const QDateTime& withdrawnAt);
// The portal sign-in address given to parents, as their invitations carry it: the website followed
// by "/#/portal-login" and, when the school's code is known, "?school=" and the code, so that the
// sign-in page opens with it filled in.
QString portalAddress(const QString& website, const QString& schoolCode);

// A score as stored, as the marks grid and the report card show it: one decimal where that is
// exact ("71.0", "24.5"), else both ("49.99", never the 50.0 of another grade); "—" when it is
// not a number.
QString scoreText(const QJsonValue& value);
// The height of a figure tile: 145 pixels times the desktop's text scale, the scale held between
// 1.0 and 1.8.
int tileHeight(qreal textScale);
// A text or number as written, or "—" when missing or empty.
QString valueOrDash(const QJsonValue& value);

} // namespace velmora::app::portal
