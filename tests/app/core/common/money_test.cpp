// Amounts of fees and payroll: parsing what users type and what rows hold, formatting, exact sums.
#include "app/core/common/money.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using velmora::app::Money;

namespace {

// Turns a failed parse and an amount into one comparable type, so a single EXPECT_EQ covers both
// and gtest can print the number.
std::optional<qint64> minorOf(const std::optional<Money>& money) {
    return money ? std::optional<qint64>(money->minor()) : std::nullopt;
}

} // namespace

// Expected values are in hundredths: "1000.5" is 100050 and ".5" is 50. One side of the point may
// be empty, but not both. The largest amount accepted is 9999999999.99, and the next whole number
// fails instead of being cut down to it.
TEST(Money, ParsesWhatAUserTypes) {
    const struct {
        const char* text;
        std::optional<qint64> minor;
    } cases[] = {
        {"1000", 100000},
        {"1000.5", 100050},
        {"1000.50", 100050},
        {" 0.10 ", 10},
        {".5", 50},
        {"5.", 500},
        {"0", 0},
        {"99999999.99", 9999999999},
        {"9999999999.99", Money::maxMinor},
        {"10000000000", std::nullopt}, // more than numeric(12,2) holds
        {"1,000", std::nullopt},       // no thousands separator
        {"1.234", std::nullopt},       // a third decimal
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"GHS 5", std::nullopt},
        {"5 000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(minorOf(Money::parse(QString::fromUtf8(c.text))), c.minor) << c.text;
}

// Where the form leaves the sign to the backend's rules: a sign before the digits, the minus sign
// a word processor copies included.
TEST(Money, ParsesASignedAmount) {
    const struct {
        const char* text;
        std::optional<qint64> minor;
    } cases[] = {
        {"-150", -15000},
        {"\u2212150", -15000},
        {" -0.50 ", -50},
        {"+20", 2000},
        {"0", 0},
        {"-0", 0},
        {"150", 15000},
        {"--150", std::nullopt},
        {"- 150", std::nullopt},
        {"-", std::nullopt},
        {"-1.234", std::nullopt},
        {"-1,000", std::nullopt},
        {"1-50", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(minorOf(Money::parseSigned(QString::fromUtf8(c.text))), c.minor) << c.text;
}

TEST(Money, ReadsAmountsOfRows) {
    // Rows may hold a number or a text. Null and a missing value count as 0, but true, an array or
    // unreadable text is a failure, so a damaged amount isn't mistaken for nothing owed. Extra
    // decimals are rounded here, where parse refuses them: "2.005" is 200.5 hundredths and becomes
    // 201, and its negative becomes -201.
    const struct {
        QJsonValue value;
        std::optional<qint64> minor;
    } cases[] = {
        {QJsonValue(1234.5), 123450},
        {QJsonValue(0.1), 10},
        {QJsonValue(-99999999.99), -9999999999},
        {QJsonValue(9999999999.99), Money::maxMinor},
        {QJsonValue(1e13), std::nullopt},
        {QJsonValue(QStringLiteral("1234.50")), 123450},
        {QJsonValue(QStringLiteral("-0.30")), -30},
        {QJsonValue(QStringLiteral("2.005")), 201}, // half away from zero
        {QJsonValue(QStringLiteral("-2.005")), -201},
        {QJsonValue(QStringLiteral("abc")), std::nullopt},
        {QJsonValue(QStringLiteral("1,000.00")), std::nullopt},
        {QJsonValue(QJsonValue::Null), 0},
        {QJsonValue(QJsonValue::Undefined), 0},
        {QJsonValue(true), std::nullopt},
        {QJsonValue(QJsonArray{1}), std::nullopt},
    };
    for (const auto& c : cases) {
        // The value is wrapped in an array because QJsonDocument can hold only an object or an
        // array at its top.
        EXPECT_EQ(minorOf(Money::fromJson(c.value)), c.minor)
            << QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString();
    }
    EXPECT_EQ(Money::of(QJsonValue(QStringLiteral("abc"))), Money()) << "screens read it as 0";
}

// format() groups the thousands and plain() doesn't. -5 must give "-0.05": its whole part is 0 and
// has no sign of its own, so the minus has to be added separately.
TEST(Money, FormatsWithThousandsAndTwoDecimals) {
    const struct {
        qint64 minor;
        const char* formatted;
        const char* plain;
    } cases[] = {
        {0, "0.00", "0.00"},
        {5, "0.05", "0.05"},
        {123450, "1,234.50", "1234.50"},
        {100000, "1,000.00", "1000.00"},
        {99999, "999.99", "999.99"},
        {9999999999, "99,999,999.99", "99999999.99"},
        {Money::maxMinor, "9,999,999,999.99", "9999999999.99"},
        {-123450, "-1,234.50", "-1234.50"},
        {-5, "-0.05", "-0.05"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Money::fromMinor(c.minor).format(), QString::fromUtf8(c.formatted));
        EXPECT_EQ(Money::fromMinor(c.minor).plain(), QString::fromUtf8(c.plain));
    }
}

TEST(Money, SumsExactly) {
    // As doubles, 0.1 + 0.2 is not equal to 0.3. In hundredths it is 10 + 20 = 30, so the
    // comparison and isZero() below can be exact.
    const Money sum = *Money::fromJson(QJsonValue(0.1)) + *Money::fromJson(QJsonValue(0.2));
    EXPECT_EQ(sum, *Money::parse(QStringLiteral("0.30")));
    EXPECT_TRUE((sum - *Money::fromJson(QJsonValue(0.3))).isZero())
        << "0.10 + 0.20 paid by 0.30 leaves nothing";

    // Covers a number, a text, a reversed row, a row without an amount and an entry that isn't an
    // object; the last two add nothing.
    const QJsonArray rows{
        QJsonObject{{QStringLiteral("amount"), 0.1}, {QStringLiteral("status"), "posted"}},
        QJsonObject{{QStringLiteral("amount"), "0.20"}, {QStringLiteral("status"), "posted"}},
        QJsonObject{{QStringLiteral("amount"), 500}, {QStringLiteral("status"), "reversed"}},
        QJsonObject{{QStringLiteral("status"), "posted"}},
        QJsonValue(7),
    };
    // 10 + 20 + 50000 = 50030 hundredths. With the filter below the reversed 500 drops out and 30
    // remain.
    EXPECT_EQ(velmora::app::sumOf(rows, QStringLiteral("amount")).minor(), 50030);
    const auto posted = [](const QJsonObject& row) {
        return row.value(QStringLiteral("status")).toString() == QLatin1String("posted");
    };
    EXPECT_EQ(velmora::app::sumOf(rows, QStringLiteral("amount"), posted).minor(), 30);

    Money many;
    // A thousand steps of one hundredth make exactly 10.00; a sum kept in doubles could drift.
    for (int i = 0; i < 1000; ++i)
        many += *Money::parse(QStringLiteral("0.01"));
    EXPECT_EQ(many.format(), QStringLiteral("10.00"));
    EXPECT_EQ(velmora::app::atLeastZero(Money::fromMinor(-1)), Money());
}

// Amounts leave as JSON numbers, so closing zeros go: "1234.50" is sent as 1234.5. The text must
// not show a binary remainder such as 0.30000000000000004.
TEST(Money, TravelsAsTheDecimalItIs) {
    const struct {
        const char* typed;
        const char* sent;
    } cases[] = {
        {"0.10", "[0.1]"},
        {"0.30", "[0.3]"},
        {"1234.50", "[1234.5]"},
        {"0.07", "[0.07]"},
        {"99999999.99", "[99999999.99]"},
        {"9999999999.99", "[9999999999.99]"},
    };
    for (const auto& c : cases) {
        const Money money = *Money::parse(QString::fromUtf8(c.typed));
        const QByteArray json =
            QJsonDocument(QJsonArray{money.toJson()}).toJson(QJsonDocument::Compact);
        EXPECT_EQ(json, QByteArray(c.sent)) << c.typed;
        // Reads the amount back from the text that was sent, not from the value in memory, so the
        // whole round trip has to keep each hundredth.
        EXPECT_EQ(Money::fromJson(QJsonDocument::fromJson(json).array().first()), money);
    }
}
