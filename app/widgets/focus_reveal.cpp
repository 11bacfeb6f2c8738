#include "app/widgets/focus_reveal.h"

#include "app/widgets/focus_waiting.h"
#include "app/widgets/tab_order.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace velmora::app {

namespace {

const QString revealName = QStringLiteral("reveals the focus");
const QString ruleName = QStringLiteral("focus reveal rule");
const QString waitingName = QStringLiteral("focus waiting");
const QString firstWaitingName = QStringLiteral("focus waiting for the first control");
// Set on a scope, so that the rule looks for reveals only on the widgets that have one.
const char* const scopeProperty = "revealsFocus";

// What scope does as the focus comes into it; a child of scope, found by its name.
class FocusReveal : public QObject {
public:
    FocusReveal(QWidget* scope, AfterAClick afterAClick, std::function<void(QWidget*)> reveal)
        : QObject(scope)
        , m_afterAClick(afterAClick)
        , m_reveal(std::move(reveal)) {
        setObjectName(revealName);
        scope->setProperty(scopeProperty, true);
    }

    AfterAClick afterAClick() const { return m_afterAClick; }
    void reveal(QWidget* focused) const { m_reveal(focused); }

private:
    AfterAClick m_afterAClick;
    std::function<void(QWidget*)> m_reveal;
};

// Runs the reveals of the scopes that hold focused, the innermost first; after a click, those
// that ask to be run after one.
void revealAround(QWidget* focused, bool afterAClick) {
    QList<QPointer<FocusReveal>> reveals;
    for (QWidget* up = focused; up; up = up->parentWidget()) {
        if (up->property(scopeProperty).toBool()) {
            for (QObject* found :
                 up->findChildren<QObject*>(revealName, Qt::FindDirectChildrenOnly))
                reveals.append(static_cast<FocusReveal*>(found));
        }
        if (up->isWindow())
            break;
    }
    const QPointer<QWidget> still(focused);
    for (const QPointer<FocusReveal>& reveal : std::as_const(reveals)) {
        if (reveal && still && (!afterAClick || reveal->afterAClick() == AfterAClick::Reveal))
            reveal->reveal(focused);
    }
}

// Set while the focus is given back: it moves to where it was.
bool givingBack = false;

// Whether the focus moved because of the keyboard or the page itself, not a press of the mouse
// nor a return to where it was.
bool movedByKeyboardOrPage(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

// Watches where the focus goes in the whole application; installed once, with the first scope.
class FocusRevealRule : public QObject {
public:
    // Found by its name: a class of no meta-object of its own would match any object.
    static void install() {
        if (qApp->findChild<QObject*>(ruleName, Qt::FindDirectChildrenOnly))
            return;
        auto* rule = new FocusRevealRule(qApp);
        rule->setObjectName(ruleName);
        qApp->installEventFilter(rule);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn: {
            if (!watched->isWidgetType())
                break;
            auto* focused = static_cast<QWidget*>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::MouseFocusReason)
                m_clicked = focused;
            else if (movedByKeyboardOrPage(reason) && !givingBack)
                revealAround(focused, false);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (m_clicked) {
                // After the release has reached the control and it has acted.
                const QPointer<QWidget> clicked = m_clicked;
                m_clicked = nullptr;
                QTimer::singleShot(0, clicked, [clicked] {
                    if (clicked && clicked->hasFocus() && !QApplication::activePopupWidget())
                        revealAround(clicked, true);
                });
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;

    // What the last press gave the focus to, until its release.
    QPointer<QWidget> m_clicked;
};

// Waits beside a control that lost the focus as it was disabled or hidden, while its holder keeps
// the focus; a child of the holder, it goes with it, and with the control.
class FocusWaiting : public QObject {
public:
    FocusWaiting(QWidget* control, QWidget* holder)
        : QObject(holder)
        , m_control(control)
        , m_holder(holder) {
        setObjectName(waitingName);
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, &QObject::deleteLater);
    }
    QWidget* control() const { return m_control; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_control &&
            (event->type() == QEvent::EnabledChange || event->type() == QEvent::Show)) {
            // Looked at once the change is over: a control is enabled before it is shown again.
            QTimer::singleShot(0, this, [this] { comeBack(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void comeBack() {
        if (!m_control || !m_holder)
            return;
        if (m_holder->window()->focusWidget() != m_holder) {
            deleteLater(); // the user put the focus elsewhere
            return;
        }
        if (!m_control->isEnabled() || !m_control->isVisible())
            return;
        deleteLater();
        giveFocusBack(m_control);
    }

    QPointer<QWidget> m_control;
    QPointer<QWidget> m_holder;
};

// The first control of scope in the order of Tab that takes the focus, shown and enabled; null
// when none is.
QWidget* firstControlOf(QWidget* scope) {
    orderTabsByLayout(scope);
    for (QWidget* widget = scope->nextInFocusChain(); widget && widget != scope;
         widget = widget->nextInFocusChain()) {
        if (scope->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            return widget;
    }
    return nullptr;
}

// Waits in scope, which holds the focus, for its first control to show or be enabled; a child of
// scope, it goes with it.
class FirstControlWaiting : public QObject {
public:
    explicit FirstControlWaiting(QWidget* scope)
        : QObject(scope)
        , m_scope(scope) {
        setObjectName(firstWaitingName);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::Show || event->type() == QEvent::EnabledChange) &&
            watched->isWidgetType() && m_scope->isAncestorOf(static_cast<QWidget*>(watched)) &&
            !m_queued) {
            // Looked at once the change is over and laid out.
            m_queued = true;
            QTimer::singleShot(0, this, [this] { tryAgain(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void tryAgain() {
        m_queued = false;
        if (!m_scope->isVisible() || m_scope->window()->focusWidget() != m_scope) {
            deleteLater(); // the user put the focus elsewhere
            return;
        }
        if (QWidget* first = firstControlOf(m_scope)) {
            deleteLater();
            first->setFocus(Qt::OtherFocusReason);
        }
    }

    QWidget* m_scope;
    bool m_queued = false;
};

} // namespace

void focusFirstControl(QWidget* scope) {
    for (QObject* earlier :
         scope->findChildren<QObject*>(firstWaitingName, Qt::FindDirectChildrenOnly))
        earlier->deleteLater();
    if (QWidget* first = firstControlOf(scope)) {
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    scope->setFocus(Qt::OtherFocusReason);
    new FirstControlWaiting(scope);
}

void giveFocusBack(QWidget* widget) {
    givingBack = true;
    widget->setFocus(Qt::OtherFocusReason);
    givingBack = false;
}

void keepFocusWaiting(QWidget* control, QWidget* holder) {
    for (QObject* earlier : holder->findChildren<QObject*>(waitingName, Qt::FindDirectChildrenOnly))
        earlier->deleteLater();
    new FocusWaiting(control, holder);
    givingBack = true;
    holder->setFocus(Qt::OtherFocusReason);
    givingBack = false;
}

QWidget* focusWaitingFor(const QWidget* holder) {
    if (!holder || holder->window()->focusWidget() != holder)
        return nullptr;
    // The latest: an earlier one may not have been deleted yet.
    const QList<QObject*> waiting =
        holder->findChildren<QObject*>(waitingName, Qt::FindDirectChildrenOnly);
    return waiting.isEmpty() ? nullptr
                             : static_cast<const FocusWaiting*>(waiting.last())->control();
}

void revealOnFocus(QWidget* scope, AfterAClick afterAClick,
                   std::function<void(QWidget* focused)> reveal) {
    FocusRevealRule::install();
    new FocusReveal(scope, afterAClick, std::move(reveal));
}

} // namespace velmora::app
