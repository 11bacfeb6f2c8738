#pragma once

class QWidget;

namespace velmora::app {

class ModalOverlay;

// The layers drawn inside a window (ModalOverlay), as one stack: a layer shown later lies over
// the earlier ones.

// Closes every layer over window but keep and those opened from it, the topmost first, as if
// cancelled, also one whose save still runs, whatever part of the window each was opened from:
// the account they were opened for has gone (a sign-out, or another account signing in).
void closeLayersBut(QWidget* window, const ModalOverlay* keep);

// Whether a layer shown after layer lies over it now (the sign-in offered over a dialog): what
// layer does meanwhile leaves the keyboard with the one above.
bool isCovered(const ModalOverlay* layer);

} // namespace velmora::app
