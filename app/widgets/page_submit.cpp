#include "app/widgets/page_submit.h"

#include "app/core/common/friendly_error.h"
#include "app/widgets/snack_bar.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmora::app {

QCoro::Task<bool> submit(QObject* page, SubmitFeedback feedback, PageAction action) {
    const QPointer<QObject> alive(page);
    feedback.setBusy(true);
    feedback.showError(QString());
    QString failure;
    bool failed = false;
    try {
        co_await action();
    } catch (const std::exception& error) {
        failed = true;
        failure = feedback.wording ? feedback.wording(error) : FriendlyError::message(error);
    }
    if (!alive)
        co_return false;
    if (failed)
        feedback.showError(failure);
    feedback.setBusy(false);
    co_return !failed;
}

SubmitFeedback snackBarFeedback(QWidget* page) {
    const QPointer<QWidget> shown(page);
    return {[](bool) {},
            [shown](const QString& message) {
                if (shown && !message.isEmpty())
                    SnackBar::show(shown, message);
            }};
}

SubmitFeedback formFeedback(QWidget* button, QLabel* error) {
    const QPointer<QWidget> shownButton(button);
    const QPointer<QLabel> shownError(error);
    return {[shownButton](bool busy) {
                if (shownButton)
                    shownButton->setEnabled(!busy);
            },
            [shownError](const QString& message) {
                if (!shownError)
                    return;
                shownError->setText(message);
                shownError->setVisible(!message.isEmpty());
            }};
}

} // namespace velmora::app
