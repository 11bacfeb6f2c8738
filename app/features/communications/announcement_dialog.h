#pragma once

#include "app/core/communications/communications_service.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <optional>

class QWidget;

namespace velmora::app {

// "New school announcement": title, message, audience (every portal account, a class or a
// learner), academic year and an optional expiry. Answers the draft when "Save draft" closes it
// with a title and a message, none when it is cancelled.
QCoro::Task<std::optional<communications::AnnouncementDraft>>
askAnnouncement(QWidget* parent, QJsonArray classes, QJsonArray learners, QJsonArray years);

} // namespace velmora::app
