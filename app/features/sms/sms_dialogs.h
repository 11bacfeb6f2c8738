#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>

class QWidget;

namespace velmora::app {

// The questions and forms of the SMS management page; each closes as "Cancel" on a click
// outside it.

// "Confirm chargeable Arkesel SMS" for a held preview; true on "Confirm and send".
QCoro::Task<bool> confirmGuardianSend(QWidget* parent, QString audience, QJsonObject preview);

// What a dialog of the page saves with the value chosen in it; the dialog stays open until it ends
// and shows its refusal.
using SaveChoice = std::function<QCoro::Task<void>(QString)>;

// "Record guardian SMS permission" (saves the source once the guardian's agreement is confirmed)
// or "Withdraw SMS permission" (saves "verbal"); true once saved.
QCoro::Task<bool> askConsent(QWidget* parent, QJsonObject contact, SaveChoice save);

// "Record permission for n selected guardians": saves the source once every agreement is
// confirmed; true once saved.
QCoro::Task<bool> askBulkConsent(QWidget* parent, int selected, SaveChoice save);

// "Update guardian phone": saves the number typed, trimmed (possibly empty); true once saved.
QCoro::Task<bool> askGuardianPhone(QWidget* parent, QJsonObject contact, SaveChoice save);

} // namespace velmora::app
