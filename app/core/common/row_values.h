#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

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
// The parts of a line that hold more than blanks, joined by separator: a part left empty leaves
// no separator behind ("TF1-000001" and not "TF1-000001  ·  " for a learner without a gender).
QString joinPresent(const QStringList& parts, const QString& separator);

} // namespace velmora::app
