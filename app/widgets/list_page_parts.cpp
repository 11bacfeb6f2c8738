#include "app/widgets/list_page_parts.h"

#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/responsive.h"

#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

GlassCard* paddedCard(QWidget* child, int padding) {
    return new GlassCard(
        child,
        GlassCardOptions{QMargins(padding, padding, padding, padding), std::nullopt, false, {}});
}

QScrollArea* scrollingColumn(const QList<QWidget*>& sections) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, responsive::floatingButtonRoom);
    layout->setSpacing(14);
    for (QWidget* section : sections)
        layout->addWidget(section);
    layout->addStretch(1);
    scroll->setWidget(column);
    return scroll;
}

GlassCard* rowsCard(QVBoxLayout*& rows) {
    auto* box = new QWidget;
    rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    return paddedCard(box, 14);
}

void clearRows(QVBoxLayout* rows) {
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QWidget* rowDivider() {
    auto* divider = new QWidget;
    theme::setSurface(divider, theme::Surface::Divider);
    divider->setFixedHeight(1);
    return divider;
}

QProgressBar* busyBar(int height) {
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(height);
    return bar;
}

} // namespace velmora::app
