#include "app/widgets/input_rules.h"

#include "app/widgets/modal_overlay.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QTabBar>

namespace velmora::app {

namespace {

// Drop-downs, spin boxes (date and time fields among them), sliders and tab bars (the tab shown);
// not scroll bars, whose value is where the page stands.
bool holdsAValue(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) ||
           qobject_cast<const QAbstractSpinBox*>(object) || qobject_cast<const QTabBar*>(object) ||
           (qobject_cast<const QAbstractSlider*>(object) &&
            !qobject_cast<const QScrollBar*>(object));
}

// Whether object is a calendar's or in one: the wheel over its days turns the month, and a picker
// takes the chosen day along to the month shown.
bool isInACalendar(const QObject* object) {
    for (const QObject* up = object; up && up->isWidgetType(); up = up->parent()) {
        if (qobject_cast<const QCalendarWidget*>(up))
            return true;
        if (static_cast<const QWidget*>(up)->isWindow())
            break;
    }
    return false;
}

// The field an object belongs to: the field itself, or the field whose text editor it is, or a
// calendar.
bool isPartOfAValueField(const QObject* object) {
    return holdsAValue(object) ||
           (object && object->isWidgetType() && holdsAValue(object->parent())) ||
           isInACalendar(object);
}

} // namespace

bool InputRules::returnPressesButton(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
        button->window()->focusWidget() != button)
        return false;
    // Taken, pressed or not: a disabled button presses nothing, and the key goes no further to a
    // form that would press its own action instead.
    event->accept();
    if (!key->isAutoRepeat() && button->isEnabled() && button->isVisible())
        button->click();
    return true;
}

bool InputRules::landsOnLayerJustOpened(const QWidget* widget, const QMouseEvent* press) const {
    const QWidget* layer = m_openedByLastPress;
    if (!layer || !m_lastPress || (widget != layer && !layer->isAncestorOf(widget)))
        return false;
    // Unsigned: a press stamped before the last one, by another clock, is not taken as quick.
    const quint64 since = press->timestamp() - *m_lastPress;
    return since < quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void InputRules::install(QApplication& application) {
    if (application.findChild<InputRules*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new InputRules(&application));
}

bool InputRules::meetWherePressed(QWidget* widget, QMouseEvent* event) {
    // Only what came through the window, where the pointer stands: a mouse event sent to the
    // control itself (the one sent here, a test's) is where it is meant to be.
    if (!event->spontaneous() || m_throughWindow != event->timestamp())
        return false;
    const QPoint moved = widget->mapTo(widget->window(), QPoint(0, 0)) - m_pressedAt;
    if (moved.isNull())
        return false;
    QMouseEvent met(event->type(), event->position() + QPointF(moved), event->scenePosition(),
                    event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                    event->pointingDevice());
    met.setTimestamp(event->timestamp());
    // Handed on to the parents by the application where the control ignores it, as the event
    // itself would be; the event itself goes no further.
    QCoreApplication::sendEvent(widget, &met);
    event->accept();
    return true;
}

bool InputRules::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWindowType() &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease))
        m_throughWindow = static_cast<QMouseEvent*>(event)->timestamp();
    switch (event->type()) {
    case QEvent::KeyPress:
        if (returnPressesButton(watched, event))
            return true;
        break;
    case QEvent::Show:
        if (m_lastPress && qobject_cast<ModalOverlay*>(watched))
            m_openedByLastPress = static_cast<QWidget*>(watched);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!watched->isWidgetType())
            break;
        const auto* press = static_cast<QMouseEvent*>(event);
        if (landsOnLayerJustOpened(static_cast<QWidget*>(watched), press)) {
            m_releaseIsNoPress = true;
            event->accept();
            return true;
        }
        // A press a widget ignores comes again for each of its parents: the same press.
        if (m_lastPress != press->timestamp()) {
            m_lastPress = press->timestamp();
            m_openedByLastPress = nullptr;
            // The widget under the pointer, which its move and release go to.
            m_pressed = static_cast<QWidget*>(watched);
            m_pressedAt = m_pressed->mapTo(m_pressed->window(), QPoint(0, 0));
        }
        m_releaseIsNoPress = false;
        if (event->type() == QEvent::MouseButtonDblClick &&
            qobject_cast<QAbstractButton*>(watched)) {
            // The second press of a double click comes as this event alone; the release after
            // it finds the button not pressed and clicks nothing.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_releaseIsNoPress && watched->isWidgetType()) {
            m_releaseIsNoPress = false;
            event->accept();
            return true;
        }
        if (watched == m_pressed && meetWherePressed(m_pressed, static_cast<QMouseEvent*>(event))) {
            m_pressed = nullptr;
            return true;
        }
        if (watched == m_pressed)
            m_pressed = nullptr;
        break;
    case QEvent::MouseMove:
        if (watched == m_pressed && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton &&
            meetWherePressed(m_pressed, static_cast<QMouseEvent*>(event)))
            return true;
        break;
    case QEvent::Polish:
        // The application hands a widget with this policy the focus as the wheel passes over it,
        // before any filter sees the wheel event.
        if (holdsAValue(watched)) {
            auto* field = static_cast<QWidget*>(watched);
            if (field->focusPolicy() == Qt::WheelFocus)
                field->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::Wheel:
        if (isPartOfAValueField(watched)) {
            // Ignored and filtered: the field does not see it, and the application hands it on
            // to the field's parents, the scroll area of the page or dialog among them.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora::app
