/*
 * Keeps the loading view at index 0 and one lasting scroll area at index 1, whose column
 * showContent replaces before turning to it.
 */
#include "app/widgets/loading_scroll.h"

#include "app/widgets/page/loading_view.h"
#include "app/widgets/page_parts.h"

#include <QScrollArea>

namespace velmora::app {

LoadingScroll::LoadingScroll(QWidget* parent)
    : QStackedWidget(parent)
    , m_scroll(new QScrollArea) {
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    addWidget(loadingView());
    addWidget(m_scroll);
}

void LoadingScroll::showLoading() {
    setCurrentIndex(0);
}

void LoadingScroll::showContent(QWidget* content) {
    parts::replaceContent(m_scroll, content);
    // Needed on the first render too: the stack starts at index 0.
    setCurrentIndex(1);
}

} // namespace velmora::app
