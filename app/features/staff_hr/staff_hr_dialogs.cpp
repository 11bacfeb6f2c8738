#include "app/features/staff_hr/staff_hr_dialogs.h"

#include "app/widgets/dialog_base.h"

#include <QScrollArea>
#include <algorithm>

namespace velmora::app::staff_hr {

namespace {

// What a dialog needs around its content: above and below, the window's margin, the panel's
// padding, the title and the row of actions; at each side, the window's margin and the padding.
constexpr int dialogChrome = 230;
constexpr int dialogSides = 96;

} // namespace

int dialogContentWidth(const QWidget* anywhere, int width, int above) {
    const int windowWidth = anywhere->window()->width();
    return windowWidth > above ? width : std::max(0, windowWidth - dialogSides);
}

void setScrollingContent(DialogBase* dialog, QWidget* form, int width) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(form);
    form->setAutoFillBackground(false);
    form->ensurePolished();
    const int windowHeight = dialog->parentWidget() ? dialog->parentWidget()->height() : 800;
    area->setFixedHeight(
        std::min(form->sizeHint().height() + 4, std::max(160, windowHeight - dialogChrome)));
    area->setFixedWidth(width);
    dialog->setPanelMaxWidth(width + dialogSides / 2);
    dialog->setContent(area);
}

} // namespace velmora::app::staff_hr
