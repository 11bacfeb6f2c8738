/*
 * Builds the cards, dividers and progress bars of list pages; the widgets come back without a
 * parent, so the caller has to place them in a layout or delete them.
 */
#include "app/widgets/list_page_parts.h"

#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/long_list.h"

#include <QFrame>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velmora::app {

GlassCard* paddedCard(QWidget* child, int padding) {
    return new GlassCard(
        child,
        GlassCardOptions{QMargins(padding, padding, padding, padding), std::nullopt, false, {}});
}

GlassCard* rowsCard(QVBoxLayout*& rows) {
    auto* box = new QWidget;
    rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    return paddedCard(box, 14);
}

GlassCard* rowsCard(LongList*& rows) {
    rows = new LongList;
    return paddedCard(rows, 14);
}

void showAddedRows(QVBoxLayout* rows) {
    for (int index = 0; index < rows->count(); ++index) {
        QWidget* row = rows->itemAt(index)->widget();
        // Qt sets this attribute once show() or hide() is called on a widget, so a deliberately
        // hidden row is passed over, as is one shown by an earlier call. Spacers and nested
        // layouts give a null row.
        if (row && !row->testAttribute(Qt::WA_WState_ExplicitShowHide))
            row->show();
    }
}

QWidget* rowDivider() {
    // A frame, as the theme draws dividers.
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::NoFrame);
    theme::setSurface(divider, theme::Surface::Divider);
    divider->setFixedHeight(1);
    return divider;
}

QProgressBar* busyBar(int height) {
    auto* bar = new QProgressBar;
    // An equal minimum and maximum of 0 make Qt show a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(height);
    return bar;
}

} // namespace velmora::app
