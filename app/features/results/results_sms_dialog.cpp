#include "app/features/results/results_sms_dialog.h"

#include "app/core/results/results_figures.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QPointer>

namespace velmora::app {

QCoro::Task<bool> askToSendResultsSms(QWidget* parent, QJsonObject preview) {
    const results::results_figures::SmsQuestion question =
        results::results_figures::smsQuestion(preview);
    QPointer<DialogBase> dialog =
        new DialogBase(parent, QStringLiteral("Results SMS notification"));
    dialog->setContent(theme::label(question.text));
    dialog->addAction(QStringLiteral("Close"), false, QStringLiteral("text"));
    if (question.canSend)
        dialog->addAction(QStringLiteral("Confirm and send"), true);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return question.canSend&& result == QDialog::Accepted;
}

} // namespace velmora::app
