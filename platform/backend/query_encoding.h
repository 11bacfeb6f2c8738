#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// How REST filter values travel: plain after `op.`, double-quoted inside `in.()` and `or=()`
// lists when they hold a reserved character, and percent-encoded in the query string.
namespace velmora::backend::encoding {

// The text of a filter value: "null", "true"/"false", ISO dates, numbers, text as is.
QString valueText(const QVariant& value);
// A value as one element of an `in.()` or `or=()` list, quoted and escaped where needed.
QString listElement(const QString& text);
// "(a,b,...)" for `in`; values may be a QVariantList or a QStringList.
QString listText(const QVariant& values);
// The operand after `op.`; inList: the condition sits inside an `or=()` list.
QString operandText(const QString& op, const QVariant& value, bool inList);
// A column list without the white space outside double quotes.
QString cleanColumns(const QString& columns);
// `k=v&k=v` with every key and value percent-encoded.
QByteArray queryString(const QList<QPair<QString, QString>>& params);

} // namespace velmora::backend::encoding
