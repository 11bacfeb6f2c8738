/*
 * Picks the academic year for an export and builds its file names. selectedYearId settles the id,
 * exportYearName turns an id into a name, and the file name functions pass that name through
 * safeYear.
 */
#include "app/core/statistics/ges_export_names.h"

#include "app/core/common/row_values.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace velmora::app::statistics {

namespace {

QString safeYear(QString yearName) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    // The slash goes first, or the pattern would make it "_": "2026/27 (A)" becomes "2026-27__A_".
    return yearName.replace(QLatin1Char('/'), QLatin1Char('-'))
        .replace(unsafe, QStringLiteral("_"));
}

} // namespace

QString selectedYearId(const QJsonArray& years, const QString& selectedId) {
    QString current;
    for (const QJsonValue& year : years) {
        const QString id = textOf(year[QStringLiteral("id")]);
        if (!selectedId.isEmpty() && id == selectedId)
            return id;
        // The search goes on after a current year is found, as the selected one may follow.
        if (current.isEmpty() && year[QStringLiteral("is_current")].toBool())
            current = id;
    }
    if (!current.isEmpty() || years.isEmpty())
        return current;
    return textOf(years.first()[QStringLiteral("id")]);
}

QString exportYearName(const QJsonArray& years, const QString& selectedId) {
    for (const QJsonValue& year : years) {
        if (selectedId.isEmpty() || textOf(year[QStringLiteral("id")]) != selectedId)
            continue;
        const QString name = textOf(year[QStringLiteral("name")]).trimmed();
        if (!name.isEmpty())
            return name;
        // The first matching row decides, even if it has no name. There is no fallback to the
        // current year here.
        break;
    }
    return QStringLiteral("Unknown year");
}

QString enrolmentFileName(const QString& yearName) {
    return QStringLiteral("Velmora_GES_Enrolment_") + safeYear(yearName) + QStringLiteral(".xlsx");
}

QString staffingFileName(const QString& yearName) {
    return QStringLiteral("Velmora_GES_Staffing_") + safeYear(yearName) + QStringLiteral(".xlsx");
}

} // namespace velmora::app::statistics
