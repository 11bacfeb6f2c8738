#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace velmora::app {

// Reading fields of backend rows the way every screen reads them.

// A number unchanged, a text parsed as a number, anything else 0.
double numberOf(const QJsonValue& value);
// A text unchanged, a number in its shortest form, anything else (missing, null) empty.
QString textOf(const QJsonValue& value);
// The embedded row under key, empty when the value is not a row.
QJsonObject rowOf(const QJsonObject& row, const QString& key);
// The display name of an embedded row: its `name`, else its `full_name`, else empty.
QString displayNameOf(const QJsonValue& embedded);

} // namespace velmora::app
