#pragma once

#include "app/core/import/tabular_parser.h"
#include "app/widgets/dialog_base.h"

namespace velmora::app {

// The import preview: the rows to be imported under the caller's message, with "Cancel" and
// "Confirm import", which Return presses too; a click outside or Escape dismisses it like
// "Cancel".
class ImportPreviewDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int maxPreviewRows = 20;

    ImportPreviewDialog(QWidget* context, const QList<TabularRecord>& rows, const QString& message);
};

} // namespace velmora::app
