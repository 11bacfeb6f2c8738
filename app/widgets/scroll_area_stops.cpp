#include "app/widgets/scroll_area_stops.h"

#include "app/widgets/focus_ring.h"
#include "app/widgets/kept_scroll_area.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollArea>

namespace velmora::app {

namespace {

const char* const ringedProperty = "ringedAsAStop";

// A scroll area of the rule: a plain one, not the kit's own, that Tab may stop on.
QScrollArea* plainArea(QObject* object) {
    auto* area = qobject_cast<QScrollArea*>(object);
    if (!area || qobject_cast<KeptScrollArea*>(area) || !(area->focusPolicy() & Qt::TabFocus))
        return nullptr;
    return area;
}

// Whether the area holds a control that Tab reaches now.
bool holdsAStop(const QScrollArea* area) {
    if (!area->widget())
        return false;
    const QList<QWidget*> held = area->widget()->findChildren<QWidget*>();
    return std::any_of(held.cbegin(), held.cend(), [area](const QWidget* control) {
        return (control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
               control->isVisibleTo(area) && control->window() == area->window();
    });
}

} // namespace

void ScrollAreaStops::install(QApplication& application) {
    if (application.findChild<ScrollAreaStops*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new ScrollAreaStops(&application));
}

bool ScrollAreaStops::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
        if (QScrollArea* area = plainArea(watched);
            area && !area->property(ringedProperty).toBool()) {
            area->setProperty(ringedProperty, true);
            drawFocusRing(area);
        }
        break;
    case QEvent::FocusIn: {
        QScrollArea* area = plainArea(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!area || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) ||
            !holdsAStop(area))
            break;
        // On, the way Tab came, as a Tab pressed there would go: the area brings the control
        // Tab reaches into view.
        const bool forward = reason == Qt::TabFocusReason;
        QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(area, &tab);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora::app
