#include "app/widgets/scroll_area_stops.h"

#include "app/widgets/focus_ring.h"
#include "app/widgets/kept_scroll_area.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QScrollArea>
#include <algorithm>

namespace velmora::app {

namespace {

// The focus policy the area was made with, kept on it once the rule looks after it.
const char* const ownPolicyProperty = "focusPolicyAsMade";

// A scroll area of the rule: a plain one, not the kit's own.
QScrollArea* plainArea(QObject* object) {
    auto* area = qobject_cast<QScrollArea*>(object);
    return area && !qobject_cast<KeptScrollArea*>(area) ? area : nullptr;
}

// The area of the rule whose content widget is, or whose viewport it is.
QScrollArea* areaAround(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->parentWidget())
        return nullptr;
    QScrollArea* area = plainArea(widget->parentWidget());
    if (area && area->viewport() == widget)
        return area;
    area = plainArea(widget->parentWidget()->parentWidget());
    return area && area->widget() == widget ? area : nullptr;
}

// Whether the area holds a control that Tab reaches.
bool holdsAStop(const QScrollArea* area) {
    if (!area->widget())
        return false;
    const QList<QWidget*> held = area->widget()->findChildren<QWidget*>();
    return std::any_of(held.cbegin(), held.cend(), [area](const QWidget* control) {
        return (control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
               !control->isHidden() && control->window() == area->window();
    });
}

// Makes the area a stop only while it holds no control, as its content stands now.
void fitStop(QScrollArea* area) {
    const QVariant own = area->property(ownPolicyProperty);
    if (!own.isValid())
        return;
    const auto policy = holdsAStop(area) ? Qt::NoFocus : Qt::FocusPolicy(own.toInt());
    if (area->focusPolicy() != policy)
        area->setFocusPolicy(policy);
}

// Brings control, which Tab has just reached, into view in each plain area around it, the innermost
// first. An area does so itself only for a Tab pressed inside it; this also serves one that comes
// from outside it (from the dialog's actions back to its first field).
void revealInAreas(QWidget* control) {
    for (QWidget* up = control->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        QScrollArea* area = plainArea(up);
        if (area && area->widget() && area->widget()->isAncestorOf(control))
            area->ensureWidgetVisible(control);
    }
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
        // An area made as a stop of Tab comes under the rule, with a ring for when it stays one.
        if (QScrollArea* area = plainArea(watched); area &&
                                                    !area->property(ownPolicyProperty).isValid() &&
                                                    (area->focusPolicy() & Qt::TabFocus)) {
            area->setProperty(ownPolicyProperty, int(area->focusPolicy()));
            drawFocusRing(area);
            fitStop(area);
        }
        break;
    case QEvent::Show:
        if (QScrollArea* area = plainArea(watched))
            fitStop(area);
        break;
    case QEvent::FocusIn:
        if (const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            watched->isWidgetType() &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            revealInAreas(static_cast<QWidget*>(watched));
        break;
    case QEvent::ChildAdded:
    case QEvent::LayoutRequest:
        // Content put in, or drawn anew: its controls came or went.
        if (QScrollArea* area = areaAround(watched))
            fitStop(area);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora::app
