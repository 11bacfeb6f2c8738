#pragma once

class QScrollBar;

namespace velmora::app {

// Brings bar back to value after the content under it was drawn anew. New content lays itself
// out over several turns of the event loop, shrinking and growing as it does, so value is taken
// now and again each time the range changes, until something else moves the bar (the user
// scrolls) or the event loop waits for new events (the layout has settled). Taken once, it would
// be cut to the height laid out so far. A later call for the same bar replaces this one.
void keepScrolledTo(QScrollBar* bar, int value);

} // namespace velmora::app
