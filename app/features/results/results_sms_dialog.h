#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>

class QWidget;

namespace velmora::app {

// Shows what the results notice would reach and asks whether to send it. It always offers
// "Close" and offers "Confirm and send" only when the notice may go out; true when that was
// chosen. A click outside closes it like "Close".
QCoro::Task<bool> askToSendResultsSms(QWidget* parent, QJsonObject preview);

} // namespace velmora::app
