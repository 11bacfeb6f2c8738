#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace velmora::app::elections {

// A list field of an election answer as rows: null gives none; anything but a list of objects
// fails (a PlainError, worded for the user by FriendlyError's generic sentence).
QList<QJsonObject> electionRows(const QJsonValue& value);

// A field compared with true counts only when it is exactly the boolean true.
bool isExactlyTrue(const QJsonValue& value);

// The private codes file of issued codes: its suggested name and its rows (a header, then one
// row per code in the order received).
QString electionCodesFileName(const QJsonObject& detail);
QList<QJsonArray> electionCodesRows(const QList<QJsonObject>& codes);

} // namespace velmora::app::elections
