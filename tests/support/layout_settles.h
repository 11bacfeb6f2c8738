#pragma once

class QWidget;

namespace velmora::test {

// Processes events until the layout of window has settled: two passes in a row that lay out,
// move, resize, show or hide nothing in it and run no call queued to it (a page that arranges
// itself on the next turn of the event loop does so by such a call). False when it moved in each
// of many passes in a row: a layout that never settles. How long a pass takes does not count: a
// slow run (a sanitized build, a busy machine) takes as many passes, each longer.
bool layoutSettles(QWidget* window);

} // namespace velmora::test
