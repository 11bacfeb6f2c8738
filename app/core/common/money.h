#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>
#include <compare>
#include <functional>
#include <optional>

namespace velmora::app {

// An amount of the school's currency, held exactly as a whole number of minor units (pesewas),
// so that sums, differences and comparisons are exact: 0.10 + 0.20 is 0.30 and a cleared balance
// is zero. Fees and payroll keep every amount in this type; the database keeps numeric(12,2).
class Money {
public:
    // The largest amount a numeric(12,2) column holds: 9,999,999,999.99.
    static constexpr qint64 maxMinor = 999'999'999'999;

    constexpr Money() = default;
    static constexpr Money fromMinor(qint64 minor) { return Money(minor); }

    // An amount typed by a user: digits with an optional point and at most two decimals
    // ("1000", "1000.5", "1000.50", ".5"), blanks around it ignored. None for anything else: a
    // sign, a thousands separator, a third decimal, an exponent, or more than a numeric(12,2)
    // holds.
    static std::optional<Money> parse(const QString& text);
    // An amount typed where the form leaves its sign to the backend's rules (a fee, a payment):
    // as parse, with a sign allowed before the digits, "-" or the minus sign "−" (what a
    // spreadsheet or a word processor copies), or "+". "-0" is zero.
    static std::optional<Money> parseSigned(const QString& text);
    // An amount of a backend row: a JSON number, or a number written as text (a sign and further
    // decimals allowed; rounded half away from zero to minor units); a missing or null value is
    // zero. None for any other value or one outside what numeric(12,2) holds.
    static std::optional<Money> fromJson(const QJsonValue& value);
    // fromJson, with zero for a value it refuses: how screens read amounts of rows.
    static Money of(const QJsonValue& value);

    constexpr qint64 minor() const { return m_minor; }
    constexpr bool isZero() const { return m_minor == 0; }
    constexpr bool isPositive() const { return m_minor > 0; }
    constexpr bool isNegative() const { return m_minor < 0; }

    // "#,##0.00": a comma between thousands, a point and two decimals ("-1,234.50").
    QString format() const;
    // Two decimals, no grouping ("1234.50"): what an amount field is filled with.
    QString plain() const;
    // The amount as a JSON number for the backend. The quotient of two integers is the double
    // nearest the decimal, which JSON writes back in its shortest form, so 1234.5 travels as
    // 1234.5 and never as 1234.4999….
    QJsonValue toJson() const;

    constexpr Money operator+(Money other) const { return Money(m_minor + other.m_minor); }
    constexpr Money operator-(Money other) const { return Money(m_minor - other.m_minor); }
    constexpr Money operator-() const { return Money(-m_minor); }
    constexpr Money& operator+=(Money other) {
        m_minor += other.m_minor;
        return *this;
    }
    constexpr Money& operator-=(Money other) {
        m_minor -= other.m_minor;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 minor)
        : m_minor(minor) {}

    qint64 m_minor = 0;
};

// The larger of the amount and zero.
constexpr Money atLeastZero(Money amount) {
    return amount.isNegative() ? Money() : amount;
}

// The sum of the amounts under key of the rows of a list that pass the filter (every row when
// none is given), each read as Money::of reads it; entries that are not rows are skipped.
Money sumOf(const QJsonArray& rows, const QString& key,
            const std::function<bool(const QJsonObject&)>& filter = {});

} // namespace velmora::app
