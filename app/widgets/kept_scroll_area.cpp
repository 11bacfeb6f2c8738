#include "app/widgets/kept_scroll_area.h"

#include "app/widgets/kept_scroll.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

namespace velmora::app {

KeptScrollArea::KeptScrollArea(Scrolls scrolls, QWidget* parent)
    : QScrollArea(parent)
    , m_scrolls(scrolls) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    const bool sideways = scrolls == Scrolls::Sideways || scrolls == Scrolls::BothWays;
    const bool down = scrolls == Scrolls::Down || scrolls == Scrolls::BothWays;
    setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(down ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (scrolls == Scrolls::WithPage)
        viewport()->installEventFilter(this);
    keepPlaceThroughRedraws(verticalScrollBar());
    keepPlaceThroughRedraws(horizontalScrollBar());
}

KeptScrollArea::KeptScrollArea(QWidget* content, Scrolls scrolls)
    : KeptScrollArea(scrolls) {
    setWidget(content);
    if (scrolls == Scrolls::WithPage) {
        content->installEventFilter(this);
        fitContent();
    }
}

void KeptScrollArea::setContent(QWidget* content) {
    const QPoint place(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // QScrollArea::setWidget would delete the old content at once and start at the top.
    if (QWidget* previous = takeWidget()) {
        previous->hide();
        previous->deleteLater();
    }
    setWidget(content);
    if (m_scrolls == Scrolls::WithPage) {
        content->installEventFilter(this);
        fitContent();
    }
    keepPlaceAt(place);
}

bool KeptScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The content asks for another height, or the area is given another width.
    if (m_scrolls == Scrolls::WithPage &&
        ((watched == widget() && event->type() == QEvent::LayoutRequest) ||
         (watched == viewport() && event->type() == QEvent::Resize)))
        fitContent();
    return QScrollArea::eventFilter(watched, event);
}

void KeptScrollArea::fitContent() {
    QWidget* content = widget();
    if (!content)
        return;
    const int width = viewport()->width();
    const int height = content->hasHeightForWidth() && width > 0 ? content->heightForWidth(width)
                                                                 : content->sizeHint().height();
    setFixedHeight(std::max(0, height) + 2 * frameWidth());
}

void KeptScrollArea::keepPlace() {
    keepPlaceAt(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

void KeptScrollArea::keepPlaceAt(QPoint place) {
    keepScrolledTo(horizontalScrollBar(), place.x());
    keepScrolledTo(verticalScrollBar(), place.y());
}

void KeptScrollArea::holdPlaces(QWidget* root) {
    for (KeptScrollArea* area : root->findChildren<KeptScrollArea*>()) {
        if (area->m_holds++ == 0)
            area->m_held =
                QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    }
}

void KeptScrollArea::restorePlaces(QWidget* root) {
    // An area made while the places were held has nothing to go back to.
    for (KeptScrollArea* area : root->findChildren<KeptScrollArea*>()) {
        if (area->m_holds > 0 && --area->m_holds == 0)
            area->keepPlaceAt(area->m_held);
    }
}

KeptScrollArea::Hold::Hold(QWidget* root)
    : m_root(root) {
    holdPlaces(root);
}

KeptScrollArea::Hold::~Hold() {
    if (m_root)
        restorePlaces(m_root);
}

} // namespace velmora::app
