#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace velmora::router {

// A place in the application: a path and its query items in the order they were given.
struct Location {
    QString path = QStringLiteral("/");
    QList<QPair<QString, QString>> query;

    Location() = default;
    Location(QString path, QList<QPair<QString, QString>> query = {});

    // Reads "/path?key=value&..."; values are percent-decoded. An empty path reads as "/".
    static Location parse(const QString& text);
    // The encoded form parse() reads back.
    QString toString() const;

    std::optional<QString> queryValue(const QString& key) const;
    bool hasQueryKey(const QString& key) const { return queryValue(key).has_value(); }

    bool operator==(const Location& other) const = default;
};

} // namespace velmora::router
