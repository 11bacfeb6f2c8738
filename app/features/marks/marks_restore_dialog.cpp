/*
 * Asks whether to restore or discard a device draft and hands the answer back as a coroutine
 * result. Each button closes the dialog with its own result code, which ask() translates into an
 * Answer once the dialog has finished.
 */
#include "app/features/marks/marks_restore_dialog.h"

#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QPushButton>

namespace velmora::app {

namespace {

// QDialog results besides Rejected (a click outside).
constexpr int discardResult = 2;
// QDialog itself uses 0 for Rejected and 1 for Accepted, so these codes cannot be mistaken for
// either.
constexpr int restoreResult = 3;

} // namespace

QCoro::Task<MarksRestoreDialog::Answer> MarksRestoreDialog::ask(QWidget* parent) {
    QPointer<DialogBase> dialog = new DialogBase(parent, QStringLiteral("Restore unsaved marks?"));
    dialog->setContent(theme::label(
        QStringLiteral("A device draft exists for this assessment. Restore it to review your "
                       "changes. Entries changed on another device will be shown separately.")));
    QPushButton* discard =
        dialog->addButton(QStringLiteral("Discard draft"), QStringLiteral("text"));
    QPushButton* restore = dialog->addButton(QStringLiteral("Restore draft"));
    dialog->setSafeAnswer(restore);
    DialogBase* shown = dialog.data();
    QObject::connect(discard, &QPushButton::clicked, shown,
                     [shown] { shown->done(discardResult); });
    QObject::connect(restore, &QPushButton::clicked, shown,
                     [shown] { shown->done(restoreResult); });
    dialog->open();
    // Deleted only after the wait: deleting on close would drop the queued finished signal.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // Null when the dialog was destroyed in the meantime, for instance together with its parent.
    if (dialog)
        dialog->deleteLater();
    if (result == discardResult)
        co_return Answer::Discard;
    if (result == restoreResult)
        co_return Answer::Restore;
    // Any other result, Rejected included, counts as no answer.
    co_return Answer::None;
}

} // namespace velmora::app
