#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

class QWidget;

namespace velmora::app {

// Shows the backend's preview of a promotion plan and asks whether to apply it. True only when
// the administrator pressed "Apply reviewed plan", which is enabled only when the preview says
// the plan can be applied. A click outside does not close it.
QCoro::Task<bool> askToApplyPromotion(QWidget* parent, QString scopeName, QJsonObject preview,
                                      QList<QJsonObject> rows);

} // namespace velmora::app
