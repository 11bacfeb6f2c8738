/*
 * Turns typed or imported text into checked numbers and builds a template's file name. The two
 * range checks trim the text, parse it with the shared decimal parser, then test range and
 * decimals.
 */
#include "app/core/assessment/sba_rules.h"

#include "app/core/import/tabular_parser.h"

#include <QRegularExpression>
#include <cmath>

namespace velmora::app::assessment::sba_rules {

std::optional<double> parseDecimal(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A very long run of digits passes the pattern but overflows a double, so the conversion is
    // checked too.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool hasAtMostTwoDecimals(double value) {
    // 7.25 gives 725 and then 7.25 again, while 7.125 gives 713 and then 7.13, so it fails.
    return std::isfinite(value) && std::round(value * 100) / 100 == value;
}

std::optional<double> markWithin(const QString& text, double maximum) {
    const std::optional<double> value = parseDecimal(TabularParser::trim(text));
    if (!value || *value < 0 || *value > maximum || !hasAtMostTwoDecimals(*value))
        return std::nullopt;
    return value;
}

std::optional<double> activityMaximum(const QString& text) {
    const std::optional<double> value = parseDecimal(TabularParser::trim(text));
    if (!value || *value <= 0 || *value > 10000 || !hasAtMostTwoDecimals(*value))
        return std::nullopt;
    return value;
}

QString templateFileName(const QString& title) {
    QString safe = title;
    // Works on UTF-16 units: "Quiz 1/A" becomes "Quiz_1_A", and a character outside the basic
    // plane becomes two underscores.
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                          (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!kept)
            c = u'_';
    }
    return QStringLiteral("Velmora_SBA_") + safe + QStringLiteral("_Template.xlsx");
}

} // namespace velmora::app::assessment::sba_rules
