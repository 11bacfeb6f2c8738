/*
 * Takes focus by Tab or click but not by wheel, and ignores unfocused wheel events so the parent
 * gets them.
 */
#include "app/widgets/scroll_safe_combo_box.h"

#include <QWheelEvent>

namespace velmora::app {

ScrollSafeComboBox::ScrollSafeComboBox(QWidget* parent)
    : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void ScrollSafeComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace velmora::app
