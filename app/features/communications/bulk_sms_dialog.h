#pragma once

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QWidget;

namespace velmora::app {

// "Bulk SMS to guardians": recipients (every opted-in guardian or one class) and a message of at
// most 320 characters; "Preview recipients" asks the server who would receive it, confirms the
// charges and sends. Answers the send's reply, none when it closes without a send.
QCoro::Task<std::optional<QJsonObject>> askBulkSms(QWidget* parent, QJsonArray classes);

} // namespace velmora::app
