#pragma once

#include "app/core/import/tabular_parser.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class QWidget;

namespace velmora::app {

// Shows the rows to be imported (at most the first 20) under the caller's message and waits for
// the user: true for "Confirm import"; false for "Cancel", Escape or a click outside the dialog.
QCoro::Task<bool> confirmImport(QWidget* context, QList<TabularRecord> rows, QString message);

} // namespace velmora::app
