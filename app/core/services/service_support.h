#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

class QDate;
class QDateTime;

namespace velmora::backend {
class BackendClient;
}

namespace velmora::app {

// The signed-in user's id from the client's auth state; empty when nobody is signed in.
QString currentUserId(backend::BackendClient& client);

// The caller's `school_users` row with the given columns, or none when signed out or without a
// row (no request is sent when signed out).
QCoro::Task<std::optional<QJsonObject>> readStaffRow(backend::BackendClient& client,
                                                     QString columns);

// The row's `school_id` as text, empty when the row is missing or holds none.
QString schoolIdOf(const std::optional<QJsonObject>& row);

// A calendar day as "yyyy-MM-dd", null when none is given.
QJsonValue dayValue(const std::optional<QDate>& day);
// Trimmed text, or null when the text is blank.
QJsonValue cleanText(const QString& text);

} // namespace velmora::app
