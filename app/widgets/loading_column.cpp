/*
 * Stacks the loading view at index 0 over the scrolling column at index 1; showLoading picks by
 * those positions, so the two must be added in this order.
 */
#include "app/widgets/loading_column.h"

#include "app/widgets/page/loading_view.h"

#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

constexpr int kPageMargin = 24;
// Room below the last section, so that it scrolls clear of the shell's floating help button.
constexpr int kBottomRoom = 88;

} // namespace

QStackedWidget* loadingColumn(QWidget* page, const QList<QWidget*>& sections) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 4, kBottomRoom);
    column->setSpacing(12);
    for (QWidget* section : sections)
        column->addWidget(section);
    // Takes the spare height, so that a short column keeps its sections at the top.
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* body = new QStackedWidget;
    body->addWidget(loadingView());
    body->addWidget(scroll);
    auto* outer = new QVBoxLayout(page);
    // The 4 taken off here is the column's own right margin: 20 + 4 = 24, level with the left
    // while no scroll bar shows.
    outer->setContentsMargins(kPageMargin, kPageMargin, kPageMargin - 4, 0);
    outer->addWidget(body);
    return body;
}

void showLoading(QStackedWidget* body, bool loading) {
    body->setCurrentIndex(loading ? 0 : 1);
}

void reloadOnF5(QWidget* page, std::function<void()> reload) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F5), page);
    shortcut->setContext(Qt::WindowShortcut);
    // With page as context, the connection ends when page is destroyed.
    QObject::connect(shortcut, &QShortcut::activated, page, std::move(reload));
}

} // namespace velmora::app
