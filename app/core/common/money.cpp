/*
 * Turns typed text and backend values into whole minor units, and those back into text or JSON.
 * Typed amounts pass a strict pattern that refuses a third decimal, stored text a looser one whose
 * extra decimals are rounded; both hand their digits to minorUnits, which works in integers alone.
 * A refusal is an empty optional, which Money::of, and so sumOf, turns into zero: a caller that
 * must notice a bad amount needs fromJson.
 */
#include "app/core/common/money.h"

#include <QRegularExpression>
#include <cmath>

namespace velmora::app {

namespace {

// Whole units and up to two decimals as minor units; none past the largest amount.
std::optional<qint64> minorUnits(QStringView whole, QStringView decimals) {
    qint64 units = 0;
    // The limit is checked after each digit, so input of any length stops long before units could
    // overflow.
    for (const QChar digit : whole) {
        units = units * 10 + digit.digitValue();
        if (units > Money::maxMinor / 100)
            return std::nullopt;
    }
    qint64 cents = 0;
    // A missing decimal counts as 0: ".5" gives 50 and "7" gives 700.
    for (qsizetype i = 0; i < 2; ++i)
        cents = cents * 10 + (i < decimals.size() ? decimals.at(i).digitValue() : 0);
    return units * 100 + cents;
}

std::optional<Money> parseStored(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = pattern.match(trimmed);
    // Every part of the pattern is optional, so "", "." and "-" match it too; without a digit on
    // either side there is no amount.
    if (!match.hasMatch() || (match.capturedLength(2) == 0 && match.capturedLength(3) == 0))
        return std::nullopt;
    const QStringView decimals = match.capturedView(3);
    std::optional<qint64> minor = minorUnits(match.capturedView(2), decimals.left(2));
    if (!minor)
        return std::nullopt;
    // Rounding the magnitude before the sign is applied gives half away from zero: "-1.005" goes
    // from 100 to 101, then to -101.
    if (decimals.size() > 2 && decimals.at(2).digitValue() >= 5)
        ++*minor;
    // Rounding can carry past the limit that minorUnits checked: 9999999999.995 comes to maxMinor
    // + 1 and is refused.
    if (*minor > Money::maxMinor)
        return std::nullopt;
    return Money::fromMinor(match.capturedView(1) == u"-" ? -*minor : *minor);
}

} // namespace

std::optional<Money> Money::parse(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]*)(?:\\.([0-9]{0,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch() || (match.capturedLength(1) == 0 && match.capturedLength(2) == 0))
        return std::nullopt;
    const std::optional<qint64> minor = minorUnits(match.capturedView(1), match.capturedView(2));
    if (!minor || *minor > maxMinor)
        return std::nullopt;
    return Money(*minor);
}

std::optional<Money> Money::parseSigned(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QChar sign = trimmed.front();
    const bool minus = sign == QLatin1Char('-') || sign == QChar(0x2212);
    if (!minus && sign != QLatin1Char('+'))
        return parse(trimmed);
    const QString digits = trimmed.mid(1);
    // The sign stands right before the amount: "- 150" is no amount, nor is "--150".
    if (digits.isEmpty() || digits.front().isSpace())
        return std::nullopt;
    const std::optional<Money> amount = parse(digits);
    if (!amount)
        return std::nullopt;
    return minus ? -*amount : *amount;
}

std::optional<Money> Money::fromJson(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return Money();
    case QJsonValue::Double: {
        // A numeric(12,2) value read into a double lies within a rounding step of its minor units.
        const double scaled = value.toDouble() * 100.0;
        // Tested before llround, which has no defined result for a value that is not finite or
        // does not fit.
        if (!std::isfinite(scaled) || std::fabs(scaled) > double(maxMinor) + 0.5)
            return std::nullopt;
        // 0.29 * 100 lies just under 29 as a double; rounding gives 29 where a plain cast would
        // give 28.
        return Money(std::llround(scaled));
    }
    case QJsonValue::String:
        return parseStored(value.toString());
    default:
        return std::nullopt;
    }
}

Money Money::of(const QJsonValue& value) {
    return fromJson(value).value_or(Money());
}

QString Money::plain() const {
    // The sign is split off first because integer division drops it for small amounts: -5 / 100 is
    // 0, yet -5 must print as "-0.05".
    const qint64 magnitude = m_minor < 0 ? -m_minor : m_minor;
    return (m_minor < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
           QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString Money::format() const {
    const qint64 magnitude = m_minor < 0 ? -m_minor : m_minor;
    QString whole = QString::number(magnitude / 100);
    // Working from the right keeps the remaining positions valid: "1234567" takes a comma at 4,
    // then at 1, giving "1,234,567".
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    return (m_minor < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QJsonValue Money::toJson() const {
    return QJsonValue(double(m_minor) / 100.0);
}

Money sumOf(const QJsonArray& rows, const QString& key,
            const std::function<bool(const QJsonObject&)>& filter) {
    Money total;
    for (const QJsonValue& value : rows) {
        if (!value.isObject())
            continue;
        const QJsonObject row = value.toObject();
        if (!filter || filter(row))
            total += Money::of(row.value(key));
    }
    return total;
}

} // namespace velmora::app
