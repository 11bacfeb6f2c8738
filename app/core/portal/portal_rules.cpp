/*
 * Holds the portal's decisions and wording as free functions over JSON objects and plain values,
 * with no network access and no state kept between calls. The helpers at the top read loosely
 * typed JSON and answer with none, zero or empty text instead of failing, and the functions below
 * build on that. Several work as pairs: refusedHolderField relies on isPortalEmail,
 * agreementSaveWithdraws on sameMobileNumber, and agreementNote on withdrawnNumberWarning.
 */
#include "app/core/portal/portal_rules.h"

#include "app/core/assessment/mark_rules.h"

#include <QDateTime>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace velmora::app::portal {

namespace {

const QString kDash = QStringLiteral("—");

// Only the first ten characters count, so "2026-03-05T08:00:00Z" reads as 5 March 2026. A value
// that is not text becomes an empty string and gives none.
std::optional<QDate> dateOf(const QJsonValue& value) {
    const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The fraction is dropped towards zero, so 61.9 gives 61. A number sent as text, such as "61",
// counts as 0.
int wholeNumber(const QJsonValue& value) {
    return value.isDouble() ? static_cast<int>(std::trunc(value.toDouble())) : 0;
}

QString idOf(const QJsonObject& term) {
    const QJsonValue id = term.value(QStringLiteral("id"));
    return id.isDouble() ? QString::number(id.toDouble()) : id.toString();
}

} // namespace

std::optional<QString> preferredTerm(const QList<QJsonObject>& terms, const QDate& today) {
    if (terms.isEmpty())
        return std::nullopt;
    // Both end days belong to the term. A term lacking either date cannot match here, and where
    // terms overlap the earlier one in the list wins.
    for (const QJsonObject& term : terms) {
        const std::optional<QDate> start = dateOf(term.value(QStringLiteral("start_date")));
        const std::optional<QDate> end = dateOf(term.value(QStringLiteral("end_date")));
        if (start && end && *start <= today && today <= *end)
            return idOf(term);
    }
    QList<QJsonObject> candidates;
    for (const QJsonObject& term : terms)
        if (term.value(QStringLiteral("academic_years"))
                .toObject()
                .value(QStringLiteral("is_current")) == QJsonValue(true))
            candidates.append(term);
    // Without a current academic year every term stays in the running, so candidates is never
    // empty from here on and first() below is valid.
    if (candidates.isEmpty())
        candidates = terms;
    QList<QJsonObject> started;
    for (const QJsonObject& term : candidates) {
        const std::optional<QDate> start = dateOf(term.value(QStringLiteral("start_date")));
        if (start && *start <= today)
            started.append(term);
    }
    if (started.isEmpty())
        return idOf(candidates.first());
    // The dates are compared as text, which gives the order in time because ISO dates run year,
    // month, day: "2026-01-12" beats "2025-09-08". Of equal start dates the first in the list is
    // kept.
    const auto latest = std::max_element(
        started.cbegin(), started.cend(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(QStringLiteral("start_date")).toString() <
                   b.value(QStringLiteral("start_date")).toString();
        });
    return idOf(*latest);
}

// Multiplying by 100.0 before dividing keeps the sum in floating point: 45 of 60 days gives
// "75.0%".
QString AttendanceFigure::percentText() const {
    if (schoolDays == 0)
        return kDash;
    return QString::number(present * 100.0 / schoolDays, 'f', 1) + QStringLiteral("%");
}

double AttendanceFigure::share() const {
    if (schoolDays <= 0)
        return 0.0;
    // The cast prevents integer division, which would turn 45 of 60 into 0 instead of 0.75.
    // Clamping keeps odd counts, such as 62 of 60, within the bar.
    return std::clamp(static_cast<double>(present) / schoolDays, 0.0, 1.0);
}

AttendanceFigure attendanceOf(const QJsonObject& overview) {
    const QJsonObject attendance = overview.value(QStringLiteral("attendance")).toObject();
    return {wholeNumber(attendance.value(QStringLiteral("present_days"))),
            wholeNumber(attendance.value(QStringLiteral("school_days")))};
}

// A missing report object reads as an empty one and so as not published. Once there is a
// publication time, only a JSON true in "ready" offers the card; an absent or non-boolean value
// means it is being updated.
ReportCardState reportCardState(const QJsonObject& overview) {
    const QJsonObject report = overview.value(QStringLiteral("report")).toObject();
    if (report.value(QStringLiteral("published_at")).toString().isEmpty())
        return ReportCardState::NotPublished;
    return report.value(QStringLiteral("ready")).toBool(false) ? ReportCardState::Offered
                                                               : ReportCardState::BeingUpdated;
}

QString announcementDate(const QString& publishedAt) {
    QDateTime instant = QDateTime::fromString(publishedAt, Qt::ISODateWithMs);
    if (!instant.isValid())
        instant = QDateTime::fromString(publishedAt, Qt::ISODate);
    if (!instant.isValid())
        return {};
    // setTimeZone keeps the clock reading and changes only the zone it belongs to. It must come
    // before toLocalTime, or "14:07" would be taken as already local and shown unshifted.
    if (instant.timeSpec() == Qt::LocalTime)
        instant.setTimeZone(QTimeZone::utc()); // zone-less texts are UTC
    const QDateTime local = instant.toLocalTime();
    const int hour = local.time().hour();
    // Hours 0 and 12 both leave remainder 0 and are written as 12, so 0:05 becomes "12:05 AM" and
    // 12:05 becomes "12:05 PM", while 14 becomes 2.
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1/%2/%3 · %4:%5 %6")
        .arg(local.date().day())
        .arg(local.date().month())
        .arg(local.date().year(), 4, 10, QLatin1Char('0'))
        .arg(twelve)
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString reportFileName(const QJsonObject& student) {
    const QJsonValue codeValue = student.value(QStringLiteral("student_code"));
    QString code = codeValue.isString()   ? codeValue.toString()
                   : codeValue.isDouble() ? QString::number(codeValue.toDouble())
                                          : QStringLiteral("learner");
    // Each refused character is replaced in place, so the length stays the same: "GH/014 B" gives
    // "Velmora_GH_014_B_Report.pdf". Accented letters are replaced too, as only ASCII ranges are
    // kept.
    for (QChar& c : code) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!keep)
            c = QLatin1Char('_');
    }
    return QStringLiteral("Velmora_") + code + QStringLiteral("_Report.pdf");
}

QString noAccessSentence(const std::optional<QString>& email, const QString& schoolCode) {
    if (!email)
        return QStringLiteral("Portal access could not be claimed. Please sign in again.");
    return QStringLiteral("No active portal access was found for ") + *email +
           QStringLiteral(" at school ") + schoolCode +
           QStringLiteral(". Make sure you are using the same email address registered by the "
                          "school.");
}

// The caller trims first, since a blank at either end fails the match. "ama@school" is refused for
// want of a dot after the "@".
bool isPortalEmail(const QString& trimmedEmail) {
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(trimmedEmail).hasMatch();
}

// The name is checked first, so Name is the answer when both fields are bad. The address is
// trimmed and lowered only for the check; the caller's text is unchanged.
RefusedHolderField refusedHolderField(const QString& fullName, const QString& email) {
    if (fullName.trimmed().isEmpty())
        return RefusedHolderField::Name;
    if (!isPortalEmail(email.trimmed().toLower()))
        return RefusedHolderField::Email;
    return RefusedHolderField::None;
}

// Blanks are removed from a copy, so "024 123 4567" passes. The country code needs its plus sign
// here: "233241234567" is refused, though sameMobileNumber understands it.
bool isGhanaMobile(const QString& trimmedPhone) {
    static const QRegularExpression pattern(
        QStringLiteral("^(0[235][0-9]{8}|\\+233[235][0-9]{8})$"));
    return pattern.match(QString(trimmedPhone).remove(QLatin1Char(' '))).hasMatch();
}

bool sameMobileNumber(const QString& typed, const QString& other) {
    const auto digits = [](const QString& phone) {
        static const QRegularExpression separators(QStringLiteral("[\\s().-]"));
        // Separators go first so that the prefix test sees the bare number: "+233 24-123-4567"
        // becomes "+233241234567" and then "0241234567", equal to "024 123 4567".
        QString written = QString(phone).remove(separators);
        for (const QString& prefix :
             {QStringLiteral("+233"), QStringLiteral("00233"), QStringLiteral("233")})
            if (written.startsWith(prefix))
                return written.replace(0, prefix.size(), QStringLiteral("0"));
        return written;
    };
    return digits(typed) == digits(other);
}

// Typing a different number is not a withdrawal, even when the account had agreed, because the
// stored agreement belongs to the stored number.
bool agreementSaveWithdraws(const QString& typed, const QString& storedPhone,
                            bool storedAgreement) {
    return storedAgreement && sameMobileNumber(typed, storedPhone);
}

AgreementNote agreementNote(const SmsNumberDecision& decision, bool ticked, bool savingWithdraws) {
    switch (decision.kind) {
    // A withdrawal is reported whether or not the box is ticked, and ahead of savingWithdraws,
    // which matters only for a permission.
    case SmsNumberDecision::Kind::Withdrawn:
        return {withdrawnNumberWarning(decision.decidedAt), true};
    case SmsNumberDecision::Kind::Permitted:
        if (ticked || savingWithdraws)
            return {};
        return {decision.source == QLatin1String("portal account")
                    ? QStringLiteral("SMS permission for this number is recorded through a "
                                     "guardian portal account.")
                    : QStringLiteral("SMS permission for this number is recorded on Guardian "
                                     "Contacts."),
                false};
    case SmsNumberDecision::Kind::None:
        break;
    }
    return {};
}

// The day is taken after conversion to local time, so it can differ from the UTC day. The fixed
// English locale keeps the month's name in the sentence's language, as in "5 Mar 2026".
QString withdrawnNumberWarning(const QDateTime& withdrawnAt) {
    return QStringLiteral("SMS permission for this number was withdrawn on %1. Saving with the "
                          "agreement ticked records permission for this number again.")
        .arg(QLocale(QLocale::English)
                 .toString(withdrawnAt.toLocalTime().date(), QStringLiteral("d MMM yyyy")));
}

QString portalAddress(const QString& website, const QString& schoolCode) {
    QString base = website;
    // All trailing slashes are dropped, because the path added next brings its own.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString signIn = base + QStringLiteral("/#/portal-login");
    if (schoolCode.isEmpty())
        return signIn;
    // Encoding keeps reserved characters inside the value: "A&B" is sent as "A%26B", where a bare
    // "&" would start another parameter.
    return signIn + QStringLiteral("?school=") +
           QString::fromLatin1(QUrl::toPercentEncoding(schoolCode));
}

QString scoreText(const QJsonValue& value) {
    bool ok = value.isDouble();
    const double number = ok ? value.toDouble() : value.toString().toDouble(&ok);
    // Text such as "nan" or "inf" can parse as a double, so it is stopped here, before llround,
    // which has no meaningful result for it.
    if (!ok || !std::isfinite(number))
        return kDash;
    // Working in whole hundredths fixes the rounding once: 49.99 becomes 4999. The sign is taken
    // from the rounded value, so -0.004 becomes 0 and shows no minus.
    const qint64 hundredths = std::llround(number * 100);
    const QString sign = hundredths < 0 ? QStringLiteral("-") : QString();
    return sign + assessment::mark_rules::totalText(std::llabs(hundredths));
}

// A scale of 1.25 gives 181.25, rounded to 181; the limits make 145 the smallest height and 261
// the largest.
int tileHeight(qreal textScale) {
    return static_cast<int>(std::lround(145 * std::clamp(textScale, 1.0, 1.8)));
}

// A boolean, array or object has no text form here and so also gives the dash.
QString valueOrDash(const QJsonValue& value) {
    if (value.isDouble())
        return QString::number(value.toDouble());
    const QString text = value.toString();
    return text.isEmpty() ? kDash : text;
}

} // namespace velmora::app::portal
