/*
 * Works out the years a promotion can run between by reading the starting year out of each name.
 * Choose settles the source first, then takes the target from the years that later returns for it,
 * so a target always starts after its source.
 */
#include "app/core/term/promotion_years.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>

namespace velmora::app::term::promotion_years {

namespace {

const QString idKey = QStringLiteral("id");

std::optional<QJsonObject> rowWithId(const QJsonArray& years, const QString& id) {
    for (const QJsonValue& year : years) {
        if (year.toObject().value(idKey).toString() == id)
            return year.toObject();
    }
    return std::nullopt;
}

} // namespace

std::optional<int> start(const QJsonObject& year) {
    // Static, so the pattern is built once and not for every year.
    static const QRegularExpression yearPair(QStringLiteral("^(\\d{4})\\s*[/\\-]\\s*(\\d{4})$"));
    const QRegularExpressionMatch match =
        yearPair.match(year.value(QStringLiteral("name")).toString().trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int first = match.captured(1).toInt();
    // The second year must follow the first: "2026/2027" gives 2026, while "2026/2028" fits the
    // pattern but gives none.
    if (match.captured(2).toInt() != first + 1)
        return std::nullopt;
    return first;
}

QJsonArray later(const QJsonArray& years, const std::optional<QString>& sourceId) {
    if (!sourceId)
        return {};
    const std::optional<QJsonObject> source = rowWithId(years, *sourceId);
    const std::optional<int> sourceStart = source ? start(*source) : std::nullopt;
    if (!sourceStart)
        return {};
    QList<QPair<int, QJsonObject>> kept;
    for (const QJsonValue& value : years) {
        const QJsonObject year = value.toObject();
        const std::optional<int> yearStart = start(year);
        // Years whose names have no start are dropped, as are those that start together with the
        // source.
        if (year.value(idKey).toString() != *sourceId && yearStart && *yearStart > *sourceStart)
            kept.append({*yearStart, year});
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonArray sorted;
    for (const auto& [yearStart, year] : kept)
        sorted.append(year);
    return sorted;
}

Choice choose(const QJsonArray& years, const std::optional<QString>& preferredSource,
              const std::optional<QString>& preferredTarget) {
    Choice choice;
    if (preferredSource && rowWithId(years, *preferredSource)) {
        choice.source = preferredSource;
    } else {
        for (const QJsonValue& year : years) {
            const QJsonObject row = year.toObject();
            // Only a real true counts as current; a 1 or the text "true" does not.
            if (row.value(QStringLiteral("is_current")) == QJsonValue(true)) {
                if (row.value(idKey).isString())
                    choice.source = row.value(idKey).toString();
                // The search ends at the first current year, even if its id is not text; the first
                // year in the list is then used.
                break;
            }
        }
        if (!choice.source && !years.isEmpty())
            choice.source = years.first().toObject().value(idKey).toString();
    }
    const QJsonArray after = later(years, choice.source);
    // The target is looked up among the later years only. With 2026/2027 as source, a preferred
    // 2025/2026 is passed over and the earliest later year, say 2027/2028, is taken.
    if (preferredTarget && rowWithId(after, *preferredTarget))
        choice.target = preferredTarget;
    else if (!after.isEmpty())
        choice.target = after.first().toObject().value(idKey).toString();
    return choice;
}

} // namespace velmora::app::term::promotion_years
