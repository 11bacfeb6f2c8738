#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QWidget;

namespace velmora::app {

// Asks for the name of a new academic year ("New academic year") and creates it with create, the
// dialog open until that ends; true once created. "Create" does nothing while the field holds
// only spaces.
QCoro::Task<bool> askNewYear(QWidget* parent, std::function<QCoro::Task<void>(QString)> create);

} // namespace velmora::app
