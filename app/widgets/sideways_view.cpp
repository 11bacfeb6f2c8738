#include "app/widgets/sideways_view.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace velmora::app {

void showAllRows(QAbstractScrollArea* view, std::function<int()> rowsHeight) {
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QScrollBar* sideways = view->horizontalScrollBar();
    const auto fit = [view, sideways, rowsHeight = std::move(rowsHeight)] {
        // The bar shows while the columns reach past the view.
        const int bar = sideways->maximum() > 0 ? sideways->sizeHint().height() : 0;
        view->setFixedHeight(rowsHeight() + bar);
    };
    // Measured again whenever the columns or the rows change size: the bar comes and goes, and
    // the rows grow once the theme has given them their fonts and paddings.
    QObject::connect(sideways, &QScrollBar::rangeChanged, view, fit);
    QObject::connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, view, fit);
    fit();
}

} // namespace velmora::app
