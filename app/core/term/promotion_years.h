#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// Which academic years a promotion runs between, from the years' names ("2026/2027" starts in
// 2026). Pure functions over `academic_years` rows (id, name, is_current).
namespace velmora::app::term::promotion_years {

// The first calendar year of a name made of a year, "/" or "-" and the next year ("2026/2027",
// " 2026 - 2027 "); none for any other name.
std::optional<int> start(const QJsonObject& year);

// The years that start after the source year, earliest first (equal starts keep their order);
// empty when the source is not in the list or its name has no start.
QJsonArray later(const QJsonArray& years, const std::optional<QString>& sourceId);

struct Choice {
    std::optional<QString> source;
    std::optional<QString> target;
};
// The preferred source when it is in the list, else the current year, else the first; the
// preferred target when it comes after that source, else the earliest later year.
Choice choose(const QJsonArray& years, const std::optional<QString>& preferredSource,
              const std::optional<QString>& preferredTarget);

} // namespace velmora::app::term::promotion_years
