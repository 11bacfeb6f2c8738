/*
 * Asks about sending a results notice in one of two forms, chosen by the canSend flag that
 * smsQuestion derives from the preview: a question with two answers, or a plain dialog that can
 * only be closed.
 */
#include "app/features/results/results_sms_dialog.h"

#include "app/core/results/results_figures.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"

#include <QLabel>

namespace velmora::app {

QCoro::Task<bool> askToSendResultsSms(QWidget* parent, QJsonObject preview) {
    const results::results_figures::SmsQuestion question =
        results::results_figures::smsQuestion(preview);
    const QString title = QStringLiteral("Results SMS notification");
    if (question.canSend)
        co_return co_await DialogBase::ask(parent, title, question.text,
                                           QStringLiteral("Confirm and send"),
                                           DialogBase::Question::Ordinary, QStringLiteral("Close"));
    // Without canSend the reader still sees the text, but the result is false however this dialog
    // ends.
    auto* dialog = new DialogBase(parent, title);
    dialog->setContent(theme::label(question.text));
    dialog->addSafeAnswer(QStringLiteral("Close"));
    co_await dialog->run();
    co_return false;
}

} // namespace velmora::app
