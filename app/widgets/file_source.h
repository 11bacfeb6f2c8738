#pragma once

#include "app/core/import/tabular_import.h"

class QWidget;

namespace velmora::ui {
class FileDialogs;
}

namespace velmora::app {

// The open-file dialog every spreadsheet import asks: the desktop's own, or the one a test puts
// in its place.
ui::FileDialogs& fileSource();
// Puts dialogs in place of the desktop's; null brings the desktop's back. The caller keeps it.
void setFileSource(ui::FileDialogs* dialogs);

// Chooses one file of the given extensions through fileSource() and reads it whole. A file that
// cannot be read fails with a FormatError.
OpenFileChooser openFileChooser(QWidget* parent);

} // namespace velmora::app
