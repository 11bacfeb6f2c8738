#pragma once

#include "app/widgets/page_submit.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>

class QWidget;

namespace velmora::app::exam_schedule_views {

// What a session card's administrator actions do; the action names are "publish", "reopen",
// "cancel" and "delete".
struct SessionActions {
    std::function<QCoro::Task<void>(const QJsonObject& session)> edit;
    std::function<QCoro::Task<void>(const QString& action, const QString& sessionId)> act;
};

// One session: the paper's title, class, subject and code with the status chip; date, times,
// venue and marks; the invigilators; the notes; and, when actions are given (administrators),
// the actions its status allows.
QWidget* sessionCard(const QJsonObject& session, const SessionActions* actions);

// A label above a large figure.
QWidget* figure(const QString& label, const QString& value);

// The card shown when the year has no sessions.
QWidget* noSessionsCard(bool admin);

} // namespace velmora::app::exam_schedule_views
