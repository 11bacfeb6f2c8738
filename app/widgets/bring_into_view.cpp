#include "app/widgets/bring_into_view.h"

#include "app/widgets/responsive.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace velmora::app {

namespace {

// How far to scroll one way so that the span [start, end) is in sight in [0, length - endRoom):
// nothing when it is; else far enough to leave startMargin before it or endMargin after it, its
// start first when it does not fit.
int moveFor(int start, int end, int length, int startMargin, int endMargin, int endRoom) {
    if (start >= 0 && end <= length - endRoom)
        return 0;
    if (start < startMargin)
        return start - startMargin;
    return std::min(end - (length - std::max(endMargin, endRoom)), start - startMargin);
}

} // namespace

int helpButtonRoomIn(const QAbstractScrollArea* area) {
    const QWidget* viewport = area->viewport();
    const QWidget* window = viewport->window();
    if (viewport == window)
        return 0;
    const int room = responsive::floatingButtonRoom;
    const QRect corner(window->width() - room, window->height() - room, room, room);
    const QRect shown(viewport->mapTo(window, QPoint(0, 0)), viewport->size());
    return shown.intersects(corner) ? shown.bottom() + 1 - corner.top() : 0;
}

void bringIntoView(QScrollArea* area, QWidget* widget, int xmargin, int ymargin) {
    if (!area || !widget || !area->widget() || !area->widget()->isAncestorOf(widget))
        return;
    const QWidget* viewport = area->viewport();
    const QRect rect(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    const int across =
        moveFor(rect.left(), rect.right() + 1, viewport->width(), xmargin, xmargin, 0);
    const int down = moveFor(rect.top(), rect.bottom() + 1, viewport->height(), ymargin, ymargin,
                             helpButtonRoomIn(area));
    if (across != 0)
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + across);
    if (down != 0)
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + down);
}

void bringIntoViewEverywhere(QWidget* widget) {
    // A row just built, or a section just shown, stands where its layouts put it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up))
            bringIntoView(area, widget);
    }
}

} // namespace velmora::app
