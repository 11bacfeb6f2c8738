/*
 * Chooses the scope and period to open and builds their labels from rows that embed related rows.
 * Each search takes the first match, so the caller's order decides between equal candidates. Ids
 * pass through idText before they are compared, and label parts come from the names of embedded
 * rows.
 */
#include "app/core/assessment/marks_selection.h"

#include "app/core/assessment/mark_rules.h"

#include <QStringList>

namespace velmora::app::assessment::marks_selection {

namespace {

// Ids compared as text, whatever JSON type they arrive in.
QString idText(const QJsonObject& row, const QString& key) {
    // The number 7 and the text "7" both give "7". A missing id gives an empty text.
    const QJsonValue value = row.value(key);
    return value.isString() ? value.toString() : mark_rules::plainNumber(value);
}

QString embeddedName(const QJsonObject& row, const QString& table) {
    return mark_rules::textOf(row.value(table).toObject(), QStringLiteral("name"));
}

QString joinedNames(const QJsonObject& row, const QStringList& tables) {
    // A missing name stays as an empty part, so the separators and the position of the other names
    // do not shift.
    QStringList names;
    for (const QString& table : tables)
        names.append(embeddedName(row, table));
    return names.join(QStringLiteral(" · "));
}

} // namespace

std::optional<QJsonObject> scopeOfPeriod(const QJsonArray& scopes, const QJsonObject& period) {
    // The academic year is read from the term embedded in the period, so the period must be loaded
    // with it.
    const QString yearId = idText(period.value(QStringLiteral("terms")).toObject(),
                                  QStringLiteral("academic_year_id"));
    const QString classId = idText(period, QStringLiteral("class_id"));
    const QString subjectId = idText(period, QStringLiteral("subject_id"));
    for (const QJsonValue& value : scopes) {
        const QJsonObject scope = value.toObject();
        if (idText(scope, QStringLiteral("class_id")) == classId &&
            idText(scope, QStringLiteral("subject_id")) == subjectId &&
            idText(scope, QStringLiteral("academic_year_id")) == yearId)
            return scope;
    }
    return std::nullopt;
}

std::optional<QJsonObject> periodToOpen(const QJsonArray& periods,
                                        const std::optional<QString>& preferredId) {
    if (periods.isEmpty())
        return std::nullopt;
    if (preferredId) {
        for (const QJsonValue& value : periods) {
            if (idText(value.toObject(), QStringLiteral("id")) == *preferredId)
                return value.toObject();
        }
    }
    // Also reached when the preferred id is not in the list. The status must be exactly "open", in
    // lower case.
    for (const QJsonValue& value : periods) {
        if (value.toObject().value(QStringLiteral("status")).toString() == QLatin1String("open"))
            return value.toObject();
    }
    return periods.first().toObject();
}

QString scopeLabel(const QJsonObject& scope) {
    return joinedNames(scope, {QStringLiteral("classes"), QStringLiteral("subjects"),
                               QStringLiteral("academic_years")});
}

QString periodLabel(const QJsonObject& period) {
    return joinedNames(period, {QStringLiteral("terms"), QStringLiteral("assessment_schemes")});
}

} // namespace velmora::app::assessment::marks_selection
