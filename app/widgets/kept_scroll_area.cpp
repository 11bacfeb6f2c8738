#include "app/widgets/kept_scroll_area.h"

#include "app/widgets/kept_scroll.h"

#include <QScrollBar>

namespace velmora::app {

KeptScrollArea::KeptScrollArea(Scrolls scrolls, QWidget* parent)
    : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(scrolls == Scrolls::Down ? Qt::ScrollBarAlwaysOff
                                                          : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(scrolls == Scrolls::Sideways ? Qt::ScrollBarAlwaysOff
                                                            : Qt::ScrollBarAsNeeded);
    keepPlaceThroughRedraws(verticalScrollBar());
    keepPlaceThroughRedraws(horizontalScrollBar());
}

KeptScrollArea::KeptScrollArea(QWidget* content, Scrolls scrolls)
    : KeptScrollArea(scrolls) {
    setWidget(content);
}

void KeptScrollArea::setContent(QWidget* content) {
    const QPoint place(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // QScrollArea::setWidget would delete the old content at once and start at the top.
    if (QWidget* previous = takeWidget()) {
        previous->hide();
        previous->deleteLater();
    }
    setWidget(content);
    keepPlaceAt(place);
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
