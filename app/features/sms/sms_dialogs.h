#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

class QWidget;

namespace velmora::app {

// The questions of the SMS management page; each closes as "Cancel" on a click outside it.

// "Confirm chargeable Arkesel SMS" for a held preview; true on "Confirm and send".
QCoro::Task<bool> confirmGuardianSend(QWidget* parent, QString audience, QJsonObject preview);

// "Record guardian SMS permission" (answers the source once the guardian's agreement is
// confirmed) or "Withdraw SMS permission" (answers "verbal"); none when cancelled.
QCoro::Task<std::optional<QString>> askConsent(QWidget* parent, QJsonObject contact);

// "Record permission for n selected guardians": the source once every agreement is confirmed.
QCoro::Task<std::optional<QString>> askBulkConsent(QWidget* parent, int selected);

// "Update guardian phone": the number typed, trimmed (possibly empty); none when cancelled.
QCoro::Task<std::optional<QString>> askGuardianPhone(QWidget* parent, QJsonObject contact);

} // namespace velmora::app
