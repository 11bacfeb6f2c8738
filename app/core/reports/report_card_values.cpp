/*
 * Writes the JSON values of a report as the text printed on the card. Each function deals with
 * missing values first, then formats the type it expects, and hands other types to asText, so a
 * badly typed value is still printed or becomes "-" instead of failing. They share no state and
 * can be called in any order.
 */
#include "app/core/reports/report_card_values.h"

#include "app/core/common/row_values.h"

#include <QDate>
#include <QLocale>
#include <cmath>

namespace velmora::app::reports::report_card_values {

namespace {

bool missing(const QJsonValue& value) {
    return value.isNull() || value.isUndefined();
}

// Booleans are spelled out here before textOf gets the value; the other types are left to textOf.
QString asText(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return textOf(value);
}

} // namespace

QString text(const QJsonValue& value) {
    const QString trimmed = asText(value).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

QString score(const QJsonValue& value) {
    if (missing(value))
        return QStringLiteral("-");
    if (!value.isDouble())
        return asText(value);
    const double number = value.toDouble();
    if (number == std::trunc(number))
        return QString::number(number, 'f', 0);
    // One decimal is used only if it loses nothing: 24.5 gives 245 tenths and prints "24.5", while
    // 49.99 gives 499.9, which is 0.1 from a whole number, and prints "49.99". The small tolerance
    // is needed because most decimal fractions have no exact binary form.
    const double tenths = number * 10;
    if (std::abs(tenths - std::round(tenths)) < 1e-6)
        return QString::number(number, 'f', 1);
    return QString::number(number, 'f', 2);
}

QString position(const QJsonValue& value) {
    if (missing(value))
        return QStringLiteral("-");
    if (!value.isDouble())
        return asText(value);
    // A fraction is cut off, not rounded: 2.9 gives "2nd".
    const qint64 place = static_cast<qint64>(std::trunc(value.toDouble()));
    const qint64 lastTwo = std::llabs(place) % 100;
    const qint64 last = std::llabs(place) % 10;
    QString suffix = QStringLiteral("th");
    // The last two digits are checked first, since 11, 12 and 13 take "th" in every hundred: 111
    // has 11 and stays "111th", while 121 has 21 and becomes "121st".
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1)
            suffix = QStringLiteral("st");
        else if (last == 2)
            suffix = QStringLiteral("nd");
        else if (last == 3)
            suffix = QStringLiteral("rd");
    }
    return QString::number(place) + suffix;
}

QString date(const QJsonValue& value) {
    const QString written = asText(value).trimmed();
    // A date, or a date followed by its time ("2026-04-10T08:00:00Z").
    const bool withTime = written.size() > 10 && (written.at(10) == QLatin1Char('T') ||
                                                  written.at(10) == QLatin1Char(' '));
    if (written.size() != 10 && !withTime)
        return QStringLiteral("-");
    // Only the first ten characters are read, so a time or zone after them cannot move the day.
    const QDate day = QDate::fromString(written.left(10), Qt::ISODate);
    if (!day.isValid())
        return QStringLiteral("-");
    // The locale is fixed so that month names do not follow the machine's language.
    const QLocale english(QLocale::English);
    return QStringLiteral("%1 %2, %3")
        .arg(english.monthName(day.month()))
        .arg(day.day())
        .arg(day.year());
}

} // namespace velmora::app::reports::report_card_values
