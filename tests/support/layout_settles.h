#pragma once

#include <chrono>

class QWidget;

namespace velmora::test {

// Processes events until the layout of window has settled: two passes in a row that lay out,
// move, resize, show or hide nothing in it and run no call queued to it (a page that arranges
// itself on the next turn of the event loop does so by such a call). False when it is still
// moving when the timeout passes.
bool layoutSettles(QWidget* window, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace velmora::test
