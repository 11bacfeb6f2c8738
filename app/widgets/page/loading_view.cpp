/*
 * Builds a parentless widget, which the caller must take over, with a progress bar in its middle.
 */
#include "app/widgets/page/loading_view.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace velmora::app {

QWidget* loadingView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    auto* progress = new QProgressBar;
    // An empty range makes Qt show a busy indicator.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    return view;
}

} // namespace velmora::app
