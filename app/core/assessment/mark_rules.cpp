/*
 * Reads numbers from JSON, recognises component kinds by name, checks typed marks and computes the
 * weighted total. The total is worked out on big integers, not on doubles: decimalOf gives each
 * input a power-of-ten scale, divide rounds at the scale that divisionScale chooses, and
 * weightedTotalHundredths adds the terms and rounds the sum once. The functions share no changing
 * state, so they can be called in any order.
 */
#include "app/core/assessment/mark_rules.h"

#include "app/core/assessment/key_phase.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <charconv>
#include <cmath>

namespace velmora::app::assessment::mark_rules {

namespace {

using boost::multiprecision::cpp_int;

// A non-negative decimal: digits ÷ 10^scale.
struct Decimal {
    // 12.5 is held as digits 125 with scale 1.
    cpp_int digits;
    int scale = 0;
};

cpp_int powerOfTen(int exponent) {
    return boost::multiprecision::pow(cpp_int(10), static_cast<unsigned>(exponent));
}

QString shortestText(double value, std::chars_format format) {
    // Without a precision, std::to_chars writes the fewest digits that read back as the same
    // double. The longest finite values in fixed notation need well under 400 characters.
    char buffer[400];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

// The decimal that a JSON number carrying value reads as: its shortest round-trip digits, with
// no trailing zeros after the point (as the backend stores marks).
Decimal decimalOf(double value) {
    const QString text = shortestText(std::abs(value), std::chars_format::scientific);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    const int exponent = text.mid(e + 1).toInt();
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(mantissa.size() - point - 1);
    mantissa.remove(QLatin1Char('.'));
    // 12.5 arrives as 1.25e+01: digits 125 with 2 decimals, less the exponent 1, gives scale 1.
    Decimal result{cpp_int(mantissa.toStdString()), decimals - exponent};
    // 30 arrives as 3e+01, which gives digits 3 and scale -1; this turns it into digits 30 and
    // scale 0. Later steps pass the scale to powerOfTen, which cannot take a negative exponent.
    if (result.scale < 0) {
        result.digits *= powerOfTen(-result.scale);
        result.scale = 0;
    }
    while (result.scale > 0 && result.digits != 0 && result.digits % 10 == 0) {
        result.digits /= 10;
        --result.scale;
    }
    if (result.digits == 0)
        result.scale = 0;
    return result;
}

// Rounds towards minus infinity, where plain integer division rounds towards zero: -1 by 4 gives
// -1, not 0. The divisor must be positive.
int floorDivide(int value, int divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// The position and value of a decimal's leading group of four digits, as the backend's numbers
// are kept in groups of four digits aligned at the point.
struct LeadingGroup {
    int weight = 0;
    cpp_int value = 0;
};

LeadingGroup leadingGroup(const Decimal& number) {
    if (number.digits == 0)
        return {};
    const int length = int(number.digits.str().size());
    // The exponent is the power of ten of the first digit. For 0.05 (digits 5, scale 2) it is -2,
    // so the weight is -1, the shift is -2 and the group value is 500, as in 0.0500. For 12.5 the
    // weight is 0 and the value 12.
    const int exponent = length - 1 - number.scale;
    LeadingGroup group;
    group.weight = floorDivide(exponent, 4);
    const int shift = number.scale + 4 * group.weight;
    group.value = shift >= 0 ? cpp_int(number.digits / powerOfTen(shift))
                             : cpp_int(number.digits * powerOfTen(-shift));
    return group;
}

// The number of decimals the backend keeps of dividend ÷ divisor: at least 16 significant
// digits, and no fewer decimals than either operand has.
int divisionScale(const Decimal& dividend, const Decimal& divisor) {
    const LeadingGroup first = leadingGroup(dividend);
    const LeadingGroup second = leadingGroup(divisor);
    int quotientWeight = first.weight - second.weight;
    // When the dividend's leading group is not the larger one, the quotient is taken to start one
    // group lower and gets four more decimals. 720 ÷ 30 keeps 16 decimals, 720 ÷ 1000 keeps 20.
    if (first.value <= second.value)
        --quotientWeight;
    const int scale = std::max({16 - quotientWeight * 4, dividend.scale, divisor.scale, 0});
    return std::min(scale, 1000);
}

// dividend ÷ divisor rounded half up at its division scale (both are non-negative).
Decimal divide(const Decimal& dividend, const Decimal& divisor) {
    const int scale = divisionScale(dividend, divisor);
    // The quotient times 10^scale equals numerator ÷ denominator in whole numbers. Adding half a
    // denominator before the truncating division rounds half up: 2 ÷ 3 at scale 2 gives (400 + 3)
    // / 6 = 67, which is 0.67. The divisor must not be zero.
    const cpp_int numerator = dividend.digits * powerOfTen(divisor.scale + scale);
    const cpp_int denominator = divisor.digits * powerOfTen(dividend.scale);
    return {(2 * numerator + denominator) / (2 * denominator), scale};
}

} // namespace

double numberOf(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

QString textOf(const QJsonObject& row, const QString& key) {
    const QJsonValue value = row.value(key);
    return value.isString() ? value.toString() : QString();
}

// Matches parts of the name in any letter case. A name can fit both kinds, and then componentTitle
// and cellSuffix treat it as a class component because they test that first.
bool isClassComponent(const QJsonObject& component) {
    const QString name = textOf(component, QStringLiteral("name")).toLower();
    return name.contains(QLatin1String("class score")) ||
           name.contains(QLatin1String("internal")) || name.contains(QLatin1String("sba"));
}

bool isExamComponent(const QJsonObject& component) {
    return textOf(component, QStringLiteral("name")).toLower().contains(QLatin1String("exam"));
}

QString componentTitle(const QJsonObject& component) {
    if (isClassComponent(component))
        return QStringLiteral("Internal Assessment (IAS)");
    if (isExamComponent(component))
        return QStringLiteral("End-of-Term Examination (ETES)");
    const QString name = textOf(component, QStringLiteral("name"));
    return name.isEmpty() ? QStringLiteral("Component") : name;
}

double componentMaximum(const QJsonObject& component) {
    return numberOf(component.value(QStringLiteral("max_score")));
}

double componentWeight(const QJsonObject& component) {
    return numberOf(component.value(QStringLiteral("weight_percent")));
}

QString cellSuffix(const QJsonObject& component) {
    if (isClassComponent(component))
        return QStringLiteral("/30");
    if (isExamComponent(component))
        return QStringLiteral("/70");
    return {};
}

std::optional<double> parseMark(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool isValidMark(const QString& text, double maximum) {
    const std::optional<double> value = parseMark(text);
    // With a maximum of 0 the only valid mark is 0.
    return value && std::isfinite(*value) && *value >= 0 && *value <= maximum;
}

QString decimalText(double value) {
    QString text = plainNumber(value);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString plainNumber(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return {};
    const double number = numberOf(value);
    // Also catches negative zero, which would otherwise be written "-0". A text that is no number
    // comes out as "0" too, through numberOf.
    if (number == 0)
        return QStringLiteral("0");
    return shortestText(number, std::chars_format::fixed);
}

QString formatScore(double value) {
    if (std::isfinite(value) && value == std::floor(value))
        return QString::number(value, 'f', 0);
    return QString::number(value, 'f', 2);
}

QString phaseLabel(const QJsonValue& level) {
    if (level.isNull() || level.isUndefined())
        return {};
    if (level.isString()) {
        // A text level must be a whole number: "7" is labelled, "B7" and "7.0" give an empty
        // label. A numeric level is cut to its whole part, so 6.5 counts as 6.
        bool ok = false;
        level.toString().trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    const int whole = int(numberOf(level));
    return QStringLiteral("%1 · Key Phase %2")
        .arg(followsCommonCore(whole) ? QStringLiteral("CCP") : QStringLiteral("SBC"))
        .arg(keyPhaseOf(whole));
}

qint64 weightedTotalHundredths(const QList<WeightedMark>& marks) {
    QList<Decimal> terms;
    // Starting at 2 keeps scale - 2 from going negative, so the rounding unit below is at least 1.
    int scale = 2;
    for (const WeightedMark& mark : marks) {
        const Decimal raw = decimalOf(mark.raw);
        const Decimal weight = decimalOf(mark.weight);
        const Decimal product{raw.digits * weight.digits, raw.scale + weight.scale};
        terms.append(divide(product, decimalOf(mark.maximum)));
        scale = std::max(scale, terms.last().scale);
    }
    cpp_int sum = 0;
    // Terms are raised to the largest scale before adding, so nothing is lost.
    for (const Decimal& term : terms)
        sum += term.digits * powerOfTen(scale - term.scale);
    const cpp_int unit = powerOfTen(scale - 2);
    // Rounding only the sum matters: two terms of 10.004 give 20.008 and so 2001, while rounding
    // each first would give 2000. Each maximum must be above zero, which previewTotalHundredths
    // checks before it calls.
    return static_cast<qint64>((2 * sum + unit) / (2 * unit));
}

QString totalText(qint64 hundredths) {
    const qint64 tenths = (hundredths + 5) / 10;
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
}

QString gradeBand(qint64 hundredths) {
    struct Band {
        qint64 from;
        int grade;
    };
    // Listed from the highest bound down, because the first bound reached decides the grade: 8000
    // is Grade 2, while 7999 falls through to Grade 3.
    static constexpr Band bands[] = {{9000, 1}, {8000, 2}, {7000, 3}, {6000, 4},
                                     {5500, 5}, {5000, 6}, {4000, 7}, {3500, 8}};
    for (const Band& band : bands) {
        if (hundredths >= band.from)
            return QStringLiteral("Grade %1").arg(band.grade);
    }
    return QStringLiteral("Grade 9");
}

} // namespace velmora::app::assessment::mark_rules
