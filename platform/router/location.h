#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <optional>

namespace velmora::router {

// A place in the application: a path and its query items in the order they were given. A plain
// value, defined here in full so that code without the router can use it.
struct Location {
    QString path = QStringLiteral("/");
    QList<QPair<QString, QString>> query;

    Location() = default;
    Location(QString at, QList<QPair<QString, QString>> items = {});

    // Reads "/path?key=value&..."; values are percent-decoded. An empty path reads as "/".
    static Location parse(const QString& text);
    // The encoded form parse() reads back.
    QString toString() const;

    std::optional<QString> queryValue(const QString& key) const;
    bool hasQueryKey(const QString& key) const { return queryValue(key).has_value(); }

    bool operator==(const Location& other) const = default;
};

inline Location::Location(QString at, QList<QPair<QString, QString>> items)
    : path(at.isEmpty() ? QStringLiteral("/") : std::move(at))
    , query(std::move(items)) {}

inline Location Location::parse(const QString& text) {
    const qsizetype mark = text.indexOf(QLatin1Char('?'));
    const QString encodedPath = mark < 0 ? text : text.left(mark);
    Location location(QUrl::fromPercentEncoding(encodedPath.toUtf8()));
    if (mark >= 0) {
        const QUrlQuery items(text.mid(mark + 1));
        for (const auto& [key, value] : items.queryItems(QUrl::FullyDecoded))
            location.query.append({key, value});
    }
    return location;
}

inline QString Location::toString() const {
    if (query.isEmpty())
        return path;
    QStringList parts;
    for (const auto& [key, value] : query) {
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return path + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

inline std::optional<QString> Location::queryValue(const QString& key) const {
    for (const auto& [itemKey, value] : query) {
        if (itemKey == key)
            return value;
    }
    return std::nullopt;
}

} // namespace velmora::router
