#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace velmora::app::elections {

// The one CSV form of election and house lists: UTF-8 with a byte-order mark, every cell
// quoted, rows joined by CR LF with no line break after the last, and a cell that a spreadsheet
// could run as a formula (white space then =, +, - or @ at its very start, or a leading tab or
// carriage return) kept as text by a leading apostrophe.

// One value as its quoted cell: null as "", texts unchanged, numbers and booleans in their
// usual text form.
QString guardedCsvCell(const QJsonValue& value);
// The whole document as text, starting with the byte-order mark.
QString guardedCsvText(const QList<QJsonArray>& rows);
// The document's bytes.
QByteArray guardedCsv(const QList<QJsonArray>& rows);

} // namespace velmora::app::elections
