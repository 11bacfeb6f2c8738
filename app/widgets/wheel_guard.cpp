#include "app/widgets/wheel_guard.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace velmora::app {

namespace {

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
            return false;
        // Ignored, the wheel goes on to the field's parents and scrolls the page.
        event->ignore();
        return true;
    }
};

} // namespace

void keepWheelForScrolling(QWidget* field) {
    field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(new WheelGuard(field));
}

} // namespace velmora::app
