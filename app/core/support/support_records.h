#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace velmora::app::support {

// A code of the support desk with the label a user chooses it by.
struct CodeLabel {
    QString code;
    QString label;
};

// The five ticket statuses, from "Open" to "Closed".
const QList<CodeLabel>& statuses();
// "Normal", then "Urgent".
const QList<CodeLabel>& priorities();
// The categories in the order the new-ticket form offers them, "Other" last.
const QList<CodeLabel>& categories();

// The label of a code of one of the lists above; the code itself when it is not in the list.
QString labelOf(const QList<CodeLabel>& codes, const QString& code);

// A ticket's codes with their defaults: "open", "normal" and "other" when missing.
QString statusOf(const QJsonObject& ticket);
QString priorityOf(const QJsonObject& ticket);
QString categoryOf(const QJsonObject& ticket);

// A status as lists and chips show it: the code with every "_" a blank, "open" when empty.
QString statusText(const QString& status);

// The list entry's title: the ticket number and the subject joined by " • ".
QString ticketTitle(const QJsonObject& ticket);
// The detail sheet's title: the ticket number, "Support" when it has none.
QString sheetTitle(const QJsonObject& ticket);
// The school and the raiser joined by " • ". The detail sheet falls back on the school name the
// ticket was raised with; the list does not.
QString ticketOrigin(const QJsonObject& ticket, bool useSnapshot);

// The ticket's school: its current name, else the name it was raised with, else "School".
QString schoolOf(const QJsonObject& ticket);

// A message card's title: "Internal note", else the sender's name, else who sent it.
QString messageTitle(const QJsonObject& message);
bool isInternalNote(const QJsonObject& message);
bool isFromSupport(const QJsonObject& message);

// An instant as "5 Mar 2026, 2:07 PM" in local time; empty when it is missing or no date-time.
QString timeText(const QJsonValue& value);

// The row in the answer of raising a ticket: a list's first row or the row itself; none when the
// answer holds no row.
std::optional<QJsonObject> createdTicket(const QJsonValue& answer);

// What a new ticket carries about where and by whom it was raised: never a password, token or key.
QJsonObject diagnostics(const QString& route, const QString& role, const QString& schoolName,
                        const std::optional<QString>& signedInEmail, const QDateTime& now);

} // namespace velmora::app::support
