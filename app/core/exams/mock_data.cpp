/*
 * Turns loosely typed JSON values and typed text into numbers, checks them, and turns numbers back
 * into text for the screen. Reading goes through parsed() and number(), which give an empty
 * optional for whatever is not a finite number; checkedAmount() then refuses absence, range and
 * decimals with one sentence. Text for display goes through formatted(). Input a user can correct
 * fails with FormatError, while a malformed row list fails with std::runtime_error. No state is
 * kept between calls.
 */
#include "app/core/exams/mock_data.h"

#include "platform/base/errors.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <cmath>
#include <stdexcept>

namespace velmora::app::exams {

namespace {

// Absorbs binary rounding: 0.29 * 100 gives 28.999999999999996, which must still count as 29 whole
// hundredths. The sum of paper weights is compared with the same allowance.
constexpr double kTolerance = 0.000001;
constexpr int kMaxPapers = 50;
constexpr int kMaxTitle = 100;

std::optional<double> parsed(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// 12.34 becomes 1234 and passes; 12.345 becomes 1234.5, half a hundredth from a whole one, and
// fails.
bool hasAtMostTwoDecimals(double value) {
    const double hundredths = value * 100;
    return std::abs(hundredths - std::round(hundredths)) <= kTolerance;
}

// The amount when it lies from 0 to maximum with at most two decimals; throws otherwise.
double checkedAmount(std::optional<double> value, double maximum) {
    // The empty test comes first because the other tests dereference the optional.
    if (!value || *value < 0 || *value > maximum || !hasAtMostTwoDecimals(*value))
        throw FormatError(MockData::amountRule(maximum));
    return *value;
}

QString formatted(double value) {
    QString text = QString::number(value, 'f', 2);
    // Cutting ".00" comes before the zero test, which therefore has to match only "-0".
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    // A value that rounds to zero from below is no negative number.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Seventeen significant digits keep different numbers apart as text. Null, a boolean or an absent
// field gives empty text, which validatePapers() refuses.
QString textOfField(const QJsonObject& row, const QString& key) {
    const QJsonValue value = row.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return {};
}

} // namespace

QList<QJsonObject> MockData::rows(const QJsonValue& value) {
    QList<QJsonObject> result;
    if (!value.isArray())
        return result;
    const QJsonArray list = value.toArray();
    result.reserve(list.size());
    for (const QJsonValue& element : list) {
        // One wrong element fails the whole call; no partial list is returned.
        if (!element.isObject())
            throw std::runtime_error("a mock list holds an element of the wrong type");
        result.append(element.toObject());
    }
    return result;
}

std::optional<double> MockData::number(const QJsonValue& value) {
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? std::optional<double>(value.toDouble())
                                               : std::nullopt;
    if (value.isString())
        return parsed(value.toString());
    return std::nullopt;
}

// Rounds for reading and refuses nothing: 66.666 shows as "66.67".
QString MockData::display(const QJsonValue& value) {
    const std::optional<double> amount = number(value);
    return amount ? formatted(*amount) : missing;
}

QString MockData::fieldText(const QJsonValue& rawScore) {
    return number(rawScore) ? display(rawScore) : QString();
}

QString MockData::amountRule(double maximum) {
    return QStringLiteral("Enter a mark from 0 to ") + formatted(maximum) +
           QStringLiteral(", with at most two decimals.");
}

std::optional<double> MockData::score(const QString& text, double maximum) {
    // Blank is caught before parsing, since parsed() answers blank and "abc" alike and
    // checkedAmount() would throw for both.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return checkedAmount(parsed(text), maximum);
}

QList<double> MockData::minima(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char(','));
    QList<std::optional<double>> values;
    for (const QString& piece : pieces)
        values.append(parsed(piece));
    // split() keeps empty pieces, so a trailing comma after nine numbers makes a tenth piece and
    // is refused.
    if (values.size() != 9 || values.contains(std::nullopt))
        throw FormatError(QStringLiteral("Enter nine comma-separated grade minimum percentages."));
    QList<double> result;
    // Starts above the highest amount allowed, so Grade 1 may be 100. The strict comparison below
    // refuses equal neighbours such as 80, 80.
    double previous = 101;
    for (const std::optional<double>& value : values) {
        const double minimum = checkedAmount(value, 100);
        if (!(minimum < previous))
            throw FormatError(
                QStringLiteral("Grade minima must decrease from Grade 1 to Grade 9."));
        result.append(minimum);
        previous = minimum;
    }
    if (result.last() != 0)
        throw FormatError(QStringLiteral("Grade 9 must start at zero."));
    return result;
}

void MockData::validatePapers(const QJsonArray& papers) {
    if (papers.isEmpty() || papers.size() > kMaxPapers)
        throw FormatError(QStringLiteral("Add between 1 and 50 papers."));
    QSet<QString> seen;
    QHash<QString, double> weights;
    for (const QJsonValue& value : papers) {
        // An element that is not an object becomes an empty one and fails as a paper without a
        // subject.
        const QJsonObject paper = value.toObject();
        const QString subjectId = textOfField(paper, QStringLiteral("subject_id"));
        const QString title = textOfField(paper, QStringLiteral("title")).trimmed();
        const std::optional<double> maximum = number(paper.value(QStringLiteral("max_score")));
        const std::optional<double> weight = number(paper.value(QStringLiteral("weight_percent")));
        if (subjectId.isEmpty() || title.isEmpty() || title.size() > kMaxTitle || !maximum ||
            *maximum <= 0 || !weight || *weight <= 0)
            throw FormatError(QStringLiteral(
                "Every paper needs a subject, title, positive maximum and positive weight."));
        // These calls matter only for their throw: they add the upper limits and the two-decimal
        // rule. A maximum of 0.005 is positive but stops here.
        checkedAmount(maximum, 10000);
        checkedAmount(weight, 100);
        const QString key = subjectId + QStringLiteral("::") + title.toLower();
        if (seen.contains(key))
            throw FormatError(QStringLiteral("Use a different title for each paper in a subject."));
        seen.insert(key);
        weights[subjectId] += *weight;
    }
    for (const double total : std::as_const(weights)) {
        // Weights of 33.33, 33.33 and 33.34 pass; three of 33.33 total 99.99 and are refused.
        if (std::abs(total - 100) > kTolerance)
            throw FormatError(QStringLiteral("Paper weights for each subject must add to 100%."));
    }
}

QString MockData::movement(const QJsonValue& first, const QJsonValue& latest) {
    const std::optional<double> from = number(first);
    const std::optional<double> to = number(latest);
    if (!from || !to)
        return QStringLiteral("Not comparable");
    const QString change = formatted(*to - *from);
    // The rounded text is tested too, so a rise of 0.001 prints as "0" without a plus sign.
    const bool rise = *to - *from > 0 && change != QLatin1String("0");
    return (rise ? QStringLiteral("+") : QString()) + change + QStringLiteral(" percentage points");
}

} // namespace velmora::app::exams
