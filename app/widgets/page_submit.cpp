#include "app/widgets/page_submit.h"

#include "app/core/common/friendly_error.h"
#include "app/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSet>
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

namespace {

// The keys whose work runs, and word of their start and end to every button tied to them.
class Sending : public QObject {
    Q_OBJECT
public:
    static Sending& instance() {
        static Sending sending;
        return sending;
    }

    QSet<QString> running;
    quint64 unnamed = 0;

signals:
    void started(const QString& key);
    void ended(const QString& key);
};

// Set on a button while its work runs.
constexpr char heldProperty[] = "heldWhileSending";

// Disables the button without taking the place of the page's own setEnabled(), whose last word is
// kept in Qt::WA_ForceDisabled and holds again once the work ends: a page that disables the button
// meanwhile (nothing left to send) keeps it disabled.
void hold(QAbstractButton* button) {
    if (button->property(heldProperty).toBool())
        return;
    button->setProperty(heldProperty, true);
    if (button->testAttribute(Qt::WA_Disabled))
        return;
    button->setAttribute(Qt::WA_Disabled, true);
    QEvent changed(QEvent::EnabledChange);
    QCoreApplication::sendEvent(button, &changed);
}

void release(QAbstractButton* button) {
    if (!button->property(heldProperty).toBool())
        return;
    button->setProperty(heldProperty, QVariant());
    button->setEnabled(!button->testAttribute(Qt::WA_ForceDisabled));
}

QCoro::Task<void> run(QString key, PressWork work) {
    Sending& sending = Sending::instance();
    if (sending.running.contains(key))
        co_return;
    // Before the first wait: the press that comes next finds the work running.
    sending.running.insert(key);
    emit sending.started(key);
    try {
        co_await work();
    } catch (...) {
        sending.running.remove(key);
        emit sending.ended(key);
        throw;
    }
    sending.running.remove(key);
    emit sending.ended(key);
}

} // namespace

void sendOnPress(QAbstractButton* button, PressWork work, const QString& key) {
    Sending& sending = Sending::instance();
    const QString shared =
        key.isEmpty() ? QStringLiteral("button ") + QString::number(++sending.unnamed) : key;
    if (sending.running.contains(shared))
        hold(button);
    QObject::connect(&sending, &Sending::started, button, [button, shared](const QString& key) {
        if (key == shared)
            hold(button);
    });
    QObject::connect(&sending, &Sending::ended, button, [button, shared](const QString& key) {
        if (key == shared)
            release(button);
    });
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [shared, work = std::move(work)] { run(shared, work); });
}

bool isSending(const QString& key) {
    return Sending::instance().running.contains(key);
}

} // namespace velmora::app

#include "page_submit.moc"
