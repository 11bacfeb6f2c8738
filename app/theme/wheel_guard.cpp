#include "app/theme/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>

namespace velmora::app {

namespace {

bool choosesAValue(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(object) != nullptr;
}

// The field an object belongs to: the field itself, or the field whose text editor it is.
QWidget* fieldOf(QObject* object) {
    if (choosesAValue(object))
        return static_cast<QWidget*>(object);
    if (object && object->isWidgetType() && choosesAValue(object->parent()))
        return static_cast<QWidget*>(object->parent());
    return nullptr;
}

bool deliberate(Qt::FocusReason reason) {
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
           reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace

void WheelGuard::install(QApplication& application) {
    if (application.findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new WheelGuard(&application));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::Show:
        // The application hands a widget the focus by its policy before a wheel event reaches
        // anyone, so the policy changes before a field is first shown.
        if (choosesAValue(watched)) {
            auto* field = static_cast<QWidget*>(watched);
            if (field->focusPolicy() == Qt::WheelFocus)
                field->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::MouseButtonPress:
        // A click into a field that already has the focus chooses it too.
        if (QWidget* field = fieldOf(watched))
            m_chosen = field;
        break;
    case QEvent::FocusIn:
        if (QWidget* field = fieldOf(watched);
            field && deliberate(static_cast<QFocusEvent*>(event)->reason()))
            m_chosen = field;
        break;
    case QEvent::FocusOut:
        // The user moving on forgets the field; its own drop-down list, another window or the
        // program taking the focus for a while does not (the wheel also needs the focus back).
        if (QWidget* field = fieldOf(watched);
            field && m_chosen == field && deliberate(static_cast<QFocusEvent*>(event)->reason()))
            m_chosen = nullptr;
        break;
    case QEvent::Wheel:
        if (QWidget* field = fieldOf(watched); field && (field != m_chosen || !field->hasFocus())) {
            // Ignored and filtered: the field does not see it, and the application hands it on
            // to the field's parents, the page's scroll area among them.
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
