#pragma once

class QScrollBar;

namespace velmora::app {

// Brings bar back to value after the content under it was drawn anew. New content lays itself
// out over several passes of the event loop, shrinking and growing as it does, and parts of it
// grow again when their own answers come, so value is taken now and again each time the range
// changes, until something else moves the bar (the user scrolls, or the page shows a control).
// Taken once, it would be cut to the height laid out so far. When the layout is done cannot be
// told from the event loop: it may say it is about to wait at the start of every pass, with the
// layout's next requests still queued. A later call for the same bar replaces this one.
void keepScrolledTo(QScrollBar* bar, int value);

} // namespace velmora::app
