#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

class QWidget;

namespace velmora::app {

// Asks which class's report cards to prepare, the first class chosen at first. The chosen class
// id, or none when the dialog closes any other way than with "Prepare PDF".
QCoro::Task<std::optional<QString>> askClassForReports(QWidget* parent,
                                                       QList<std::pair<QString, QString>> classes);

} // namespace velmora::app
