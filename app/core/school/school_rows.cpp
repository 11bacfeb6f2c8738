/*
 * Reads flags and texts from backend rows, with a fallback for each value that is missing or of
 * another type.
 */
#include "app/core/school/school_rows.h"

#include "app/core/common/row_values.h"

namespace velmora::app::school::school_rows {

bool isActive(const QJsonObject& row) {
    const QJsonValue active = row.value(QStringLiteral("active"));
    // Only a JSON boolean false makes a row inactive; the text "false" or the number 0 still
    // counts as active.
    return !(active.isBool() && !active.toBool());
}

QString text(const QJsonObject& row, const QString& key) {
    return textOf(row.value(key));
}

QString defaultYearId(const QJsonArray& years) {
    for (const QJsonValue& year : years) {
        if (year.toObject().value(QStringLiteral("is_current")).toBool())
            return text(year.toObject(), QStringLiteral("id"));
    }
    return years.isEmpty() ? QString() : text(years.first().toObject(), QStringLiteral("id"));
}

} // namespace velmora::app::school::school_rows
