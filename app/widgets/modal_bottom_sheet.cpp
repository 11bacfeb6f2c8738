/*
 * Places a content widget in the panel of a bottom ModalOverlay, whose layout makes the panel its
 * parent.
 */
#include "app/widgets/modal_bottom_sheet.h"

#include <QVBoxLayout>

namespace velmora::app {

ModalBottomSheet::ModalBottomSheet(QWidget* parent, QWidget* content)
    : ModalOverlay(parent, Placement::Bottom) {
    panelLayout()->addWidget(content);
}

ModalBottomSheet* ModalBottomSheet::present(QWidget* parent, QWidget* content) {
    auto* sheet = new ModalBottomSheet(parent, content);
    // open() returns at once, so the returned pointer is good only until the sheet closes.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

} // namespace velmora::app
