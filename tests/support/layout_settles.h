#pragma once

#include <gtest/gtest.h>

class QWidget;

namespace velmora::test {

// Processes events until the layout of window has settled: two passes in a row that lay out,
// move, resize, show or hide nothing in it and run no call queued to it (a page that arranges
// itself on the next turn of the event loop does so by such a call). Fails, naming the widgets
// that kept moving and how, once it has moved in many passes without settling, in a row or with
// single quiet passes between them: a layout that never settles. How long a pass takes does not
// count: a slow run (a sanitized build, a busy machine) takes as many passes, each longer.
testing::AssertionResult layoutSettles(QWidget* window);

} // namespace velmora::test
