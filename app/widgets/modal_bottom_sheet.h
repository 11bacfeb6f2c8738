#pragma once

#include "app/widgets/modal_overlay.h"

namespace velmora::app {

// A sheet that rises from the bottom of the window over a dimmed barrier; a click on the
// barrier closes it.
class ModalBottomSheet : public ModalOverlay {
    Q_OBJECT
public:
    ModalBottomSheet(QWidget* parent, QWidget* content);

    // Opens a sheet with content over parent's window without blocking; it deletes itself when
    // closed.
    static ModalBottomSheet* present(QWidget* parent, QWidget* content);
};

} // namespace velmora::app
