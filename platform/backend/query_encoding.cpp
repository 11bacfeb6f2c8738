/*
 * Turns values, lists and column names into the text PostgREST expects in a query string. The work
 * has two layers: valueText(), listText() and operandText() write the operand and quote it where
 * commas or parentheses have a meaning, and queryString() percent-encodes the finished pairs at
 * the end. Text must stay decoded until that last step, or it would be encoded twice.
 */
#include "platform/backend/query_encoding.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <QUrl>
#include <QUuid>

namespace velmora::backend::encoding {

// Unwraps a JSON value to its natural type, so the type switch and the list check treat it like a
// native one.
static QVariant plainVariant(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QJsonValue)
        return value.value<QJsonValue>().toVariant();
    return value;
}

QString valueText(const QVariant& input) {
    const QVariant value = plainVariant(input);
    // Has to precede the switch: JSON null and an empty variant both become the word null.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        // The fewest digits that read back as the same double, so 0.1 stays "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QUuid:
        return value.toUuid().toString(QUuid::WithoutBraces);
    case QMetaType::QVariantMap:
        return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(value.toMap()))
                                     .toJson(QJsonDocument::Compact));
    case QMetaType::QVariantList:
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(value.toList()))
                                     .toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

static bool needsQuotes(const QString& text) {
    static const QStringList reservedWords = {QStringLiteral("null"), QStringLiteral("true"),
                                              QStringLiteral("false")};
    // Bare, an empty element would vanish between the commas and these words could be read as
    // keywords instead of text.
    if (text.isEmpty() || reservedWords.contains(text, Qt::CaseInsensitive))
        return true;
    for (const QChar c : text) {
        if (c == u',' || c == u'(' || c == u')' || c == u'"' || c == u'\\' || c == u':' ||
            c == u'.' || c.isSpace())
            return true;
    }
    return false;
}

QString listElement(const QString& text) {
    if (!needsQuotes(text))
        return text;
    QString escaped = text;
    // Backslashes go first; the other way round, those added before quotes would be doubled. The
    // text a"b becomes "a\"b" with its outer quotes.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString listText(const QVariant& input) {
    const QVariant values = plainVariant(input);
    QStringList elements;
    // Strings are used as they are, while other elements go through valueText() first. An empty
    // list gives "()".
    if (values.metaType().id() == QMetaType::QStringList) {
        for (const QString& text : values.toStringList())
            elements.append(listElement(text));
    } else {
        for (const QVariant& value : values.toList())
            elements.append(listElement(valueText(value)));
    }
    return u'(' + elements.join(u',') + u')';
}

QString operandText(const QString& op, const QVariant& value, bool inList) {
    if (op == QLatin1String("in"))
        return listText(value);
    const QString text = valueText(value);
    // The operand of "is" is a keyword such as null, which quotes would turn into plain text.
    if (!inList || op == QLatin1String("is"))
        return text;
    return listElement(text);
}

QString cleanColumns(const QString& columns) {
    QString cleaned;
    bool quoted = false;
    for (const QChar c : columns) {
        // Spaces inside a quoted name belong to it: id, "full name" becomes id,"full name".
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        cleaned.append(c);
    }
    return cleaned;
}

QByteArray queryString(const QList<QPair<QString, QString>>& params) {
    QByteArray query;
    for (const auto& [key, value] : params) {
        if (!query.isEmpty())
            query.append('&');
        // Encoding key and value separately keeps an & or = inside them from splitting the pair,
        // and a + from being read as a space: a&b is sent as a%26b.
        query.append(QUrl::toPercentEncoding(key));
        query.append('=');
        query.append(QUrl::toPercentEncoding(value));
    }
    return query;
}

} // namespace velmora::backend::encoding
