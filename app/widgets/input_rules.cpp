#include "app/widgets/input_rules.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace velmora::app {

namespace {

// Drop-downs, spin boxes (date and time fields among them) and sliders; not scroll bars, whose
// value is where the page stands.
bool holdsAValue(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) ||
           qobject_cast<const QAbstractSpinBox*>(object) ||
           (qobject_cast<const QAbstractSlider*>(object) &&
            !qobject_cast<const QScrollBar*>(object));
}

// The field an object belongs to: the field itself, or the field whose text editor it is.
bool isPartOfAValueField(const QObject* object) {
    return holdsAValue(object) ||
           (object && object->isWidgetType() && holdsAValue(object->parent()));
}

} // namespace

void InputRules::install(QApplication& application) {
    if (application.findChild<InputRules*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new InputRules(&application));
}

bool InputRules::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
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
    case QEvent::MouseButtonDblClick:
        // The second press of a double click comes as this event alone; the release after it
        // finds the button not pressed and clicks nothing.
        if (qobject_cast<QAbstractButton*>(watched)) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora::app
