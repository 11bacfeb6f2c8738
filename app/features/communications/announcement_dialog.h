#pragma once

#include "app/core/communications/communications_service.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <functional>

class QWidget;

namespace velmora::app {

// What "Save draft" saves the draft with; the dialog stays open until it ends and shows its
// refusal.
using SaveAnnouncement = std::function<QCoro::Task<void>(communications::AnnouncementDraft)>;

// "New school announcement": title, message, audience (every portal account, a class or a
// learner), academic year and an optional expiry. "Save draft" saves the draft once it has a
// title and a message; true once saved.
QCoro::Task<bool> askAnnouncement(QWidget* parent, QJsonArray classes, QJsonArray learners,
                                  QJsonArray years, SaveAnnouncement save);

} // namespace velmora::app
