/*
 * Converts between address text and a path with ordered query items, and looks items up by key.
 */
#include "platform/router/location.h"

#include <QUrl>
#include <QUrlQuery>

namespace velmora::router {

Location::Location(QString path, QList<QPair<QString, QString>> query)
    : path(path.isEmpty() ? QStringLiteral("/") : std::move(path))
    , query(std::move(query)) {}

Location Location::parse(const QString& text) {
    // Split before decoding, so an encoded %3F in the path does not start the query: "/a%3Fb?x=1"
    // gives path "/a?b" and item x=1.
    const qsizetype mark = text.indexOf(QLatin1Char('?'));
    const QString path = mark < 0 ? text : text.left(mark);
    Location location(QUrl::fromPercentEncoding(path.toUtf8()));
    if (mark >= 0) {
        const QUrlQuery items(text.mid(mark + 1));
        for (const auto& [key, value] : items.queryItems(QUrl::FullyDecoded))
            location.query.append({key, value});
    }
    return location;
}

QString Location::toString() const {
    if (query.isEmpty())
        return path;
    QStringList parts;
    for (const auto& [key, value] : query) {
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return path + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

// The first match wins when a key repeats. A key with an empty value still returns a string,
// unlike an absent key.
std::optional<QString> Location::queryValue(const QString& key) const {
    for (const auto& [itemKey, value] : query) {
        if (itemKey == key)
            return value;
    }
    return std::nullopt;
}

} // namespace velmora::router
