#include "app/widgets/page_submit.h"

#include "app/core/common/friendly_error.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QTextEdit>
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
                if (shownError)
                    showRefusal(shownError, message);
            }};
}

namespace {

// Whether Return on focused, anywhere in a dialog's form, is the form's to answer. A button takes
// it itself, a field that opens a chooser (a date) among them.
bool answersAnywhere(const QWidget* focused) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(focused))
        return qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button);
    if (const auto* line = qobject_cast<const QLineEdit*>(focused))
        return !line->property("findsInList").toBool();
    if (const auto* text = qobject_cast<const QTextEdit*>(focused))
        return text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(focused))
        return text->isReadOnly();
    return true;
}

// Presses a form's main action on Return. The key comes here on its way up from the focused
// control, which leaves Return to its parents (a push button presses itself and takes it).
class ReturnSubmits : public QObject {
public:
    ReturnSubmits(QWidget* form, std::function<QAbstractButton*()> action, ReturnFrom from)
        : QObject(form)
        , m_form(form)
        , m_action(std::move(action))
        , m_from(from) {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_form || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // The window's own focus: where the key came from, also while the window is not the
        // active one.
        QWidget* focused = m_form->window()->focusWidget();
        if (!focused || !submitsFrom(focused))
            return false;
        QAbstractButton* action = m_action();
        if (!action)
            return false;
        // Taken here: nothing above the form (a dialog's default button) answers the key again.
        event->accept();
        if (action->isVisible() && action->isEnabled())
            action->click();
        return true;
    }

private:
    bool submitsFrom(QWidget* focused) const {
        if (m_from == ReturnFrom::TextField)
            return isTextEntry(focused) && m_form->isAncestorOf(focused);
        return (focused == m_form || m_form->isAncestorOf(focused)) && answersAnywhere(focused);
    }

    QWidget* m_form;
    std::function<QAbstractButton*()> m_action;
    ReturnFrom m_from;
};

// The keys whose work runs, and word of their start and end to every button tied to them.
class Sending : public QObject {
    Q_OBJECT
public:
    static Sending& instance() {
        // Never destroyed: a work may end while the application quits, after every static.
        static Sending* const sending = new Sending;
        return *sending;
    }

    QSet<QString> running;
    quint64 unnamed = 0;

signals:
    void started(const QString& key);
    void ended(const QString& key);
};

// Holds one button tied to the work of a key: disabled while that work runs, without taking the
// place of the page's own setEnabled(), whose last word Qt keeps in Qt::WA_ForceDisabled and which
// holds again once the work ends (a page that disabled the button meanwhile, nothing being left
// to send, keeps it disabled). Whatever enables the button while the work runs (the page, or the
// button joining an enabled parent as a list is drawn) is undone at once.
class Hold : public QObject {
public:
    Hold(QAbstractButton* button, QString key)
        : QObject(button)
        , m_button(button)
        , m_key(std::move(key)) {
        Sending& sending = Sending::instance();
        connect(&sending, &Sending::started, this, [this](const QString& key) {
            if (key == m_key)
                hold();
        });
        connect(&sending, &Sending::ended, this, [this](const QString& key) {
            if (key == m_key)
                release();
        });
        button->installEventFilter(this);
        if (sending.running.contains(m_key))
            hold();
    }

    bool held() const { return m_held; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_held && event->type() == QEvent::EnabledChange && m_button->isEnabled())
            disable();
        return QObject::eventFilter(watched, event);
    }

private:
    void hold() {
        m_held = true;
        disable();
    }

    void release() {
        if (!m_held)
            return;
        m_held = false;
        m_button->setEnabled(!m_button->testAttribute(Qt::WA_ForceDisabled));
    }

    void disable() {
        if (m_button->testAttribute(Qt::WA_Disabled))
            return;
        m_button->setAttribute(Qt::WA_Disabled, true);
        QEvent changed(QEvent::EnabledChange);
        QCoreApplication::sendEvent(m_button, &changed);
    }

    QAbstractButton* m_button;
    QString m_key;
    bool m_held = false;
};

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

void submitOnReturn(QWidget* form, QAbstractButton* action) {
    const QPointer<QAbstractButton> shown(action);
    submitOnReturn(form, [shown]() -> QAbstractButton* { return shown; });
}

void submitOnReturn(QWidget* form, std::function<QAbstractButton*()> action, ReturnFrom from) {
    new ReturnSubmits(form, std::move(action), from);
}

bool isTextEntry(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly() && !qobject_cast<const QComboBox*>(line->parentWidget()) &&
               !line->property("findsInList").toBool();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

void findsInList(QLineEdit* field) {
    field->setProperty("findsInList", true);
}

void sendOnPress(QAbstractButton* button, PressWork work, const QString& key) {
    Sending& sending = Sending::instance();
    const QString shared =
        key.isEmpty() ? QStringLiteral("button ") + QString::number(++sending.unnamed) : key;
    new Hold(button, shared);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [shared, work = std::move(work)] { run(shared, work); });
}

bool isSending(const QString& key) {
    return Sending::instance().running.contains(key);
}

bool isSending(const QAbstractButton* button) {
    for (const QObject* child : button->children()) {
        const auto* hold = dynamic_cast<const Hold*>(child);
        if (hold && hold->held())
            return true;
    }
    return false;
}

} // namespace velmora::app

#include "page_submit.moc"
