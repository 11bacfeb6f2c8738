#include "app/widgets/import_preview.h"

#include "app/widgets/import_preview_dialog.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace velmora::app {

QCoro::Task<bool> confirmImport(QWidget* context, QList<TabularRecord> rows, QString message) {
    QPointer<ImportPreviewDialog> dialog = new ImportPreviewDialog(context, rows, message);
    dialog->open();
    // Deleted only after the wait: deleting on close would drop the queued finished signal.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

} // namespace velmora::app
