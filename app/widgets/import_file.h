#pragma once

#include "app/core/import/tabular_import.h"

#include <QCoro/QCoroTask>
#include <optional>

class QWidget;

namespace velmora::ui {
class FileDialogs;
}

namespace velmora::app {

// The file dialogs of spreadsheets: the open dialog of every import and the save dialog of the
// SBA score template. The desktop's own, or the ones a test puts in their place.
ui::FileDialogs& importFileDialogs();
// Puts dialogs in place of the desktop's; null brings the desktop's back. The caller keeps them.
void setImportFileDialogs(ui::FileDialogs* dialogs);

// The open-file dialog for one CSV, XLSX or TSV file, read whole: the chooser that
// TabularImport::pick is given by every import (marks, SBA scores, learners).
OpenFileChooser importFileChooser(QWidget* parent);

// Lets the user choose an import file and decodes it: TabularImport::pick on the chooser above.
// Nothing when the user cancels; an unreadable or rejected file fails with a FormatError.
QCoro::Task<std::optional<TabularRows>> pickImportRows(QWidget* parent);

} // namespace velmora::app
