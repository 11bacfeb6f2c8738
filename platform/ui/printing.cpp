/*
 * Runs the print and preview dialogs modally and lets the caller's paint function draw on a
 * printer that lives only for the call, so paint must not keep the pointer.
 */
#include "platform/ui/printing.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace velmora::ui {

bool DialogPrinting::print(QWidget* parent, const QString& jobName, const PaintDocument& paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    paint(&printer);
    return true;
}

void DialogPrinting::preview(QWidget* parent, const QString& title, const PaintDocument& paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    // The preview asks for the pages again when settings such as the paper change, so paint must
    // be repeatable. Capturing it by reference holds because exec() returns before paint goes out
    // of scope.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [&paint](QPrinter* target) { paint(target); });
    dialog.exec();
}

} // namespace velmora::ui
