#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace velmora::app {

// Asks for the name of a new academic year ("New academic year"); none when the dialog is closed
// without "Create". "Create" keeps the dialog open while the field holds only spaces.
QCoro::Task<std::optional<QString>> askNewYearName(QWidget* parent);

} // namespace velmora::app
