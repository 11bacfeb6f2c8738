/*
 * Reads loosely typed row fields without raising errors: a value of an unexpected type comes back
 * as zero, empty text or an empty object, just like a missing one.
 */
#include "app/core/common/row_values.h"

namespace velmora::app {

double numberOf(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        // The whole text must be a number: " 12.5 " gives 12.5, "12abc" gives 0.
        return ok ? parsed : 0;
    }
    return 0;
}

QString textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads "0.3".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return {};
}

QJsonObject rowOf(const QJsonObject& row, const QString& key) {
    return row.value(key).toObject();
}

QString displayNameOf(const QJsonValue& embedded) {
    if (!embedded.isObject())
        return {};
    const QJsonObject row = embedded.toObject();
    // A name that is text wins even when empty; full_name is used only when name is missing or not
    // text.
    if (row.value(QStringLiteral("name")).isString())
        return row.value(QStringLiteral("name")).toString();
    return row.value(QStringLiteral("full_name")).toString();
}

QString joinPresent(const QStringList& parts, const QString& separator) {
    QStringList present;
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty())
            present.append(part);
    }
    return present.join(separator);
}

} // namespace velmora::app
