#pragma once

class QScrollBar;

namespace velmora::app {

// Brings bar back to value after the content under it was drawn anew. New content lays itself
// out over several turns of the event loop, shrinking and growing as it does, so value is taken
// now and again each time the range changes, until a change of range lets the bar stand at value
// (the content has been laid out far enough to hold it) or something else moves the bar (the user
// scrolls). Taken once, it would be cut to the height laid out so far. How many turns the layout
// takes is not known from the event loop: it may say it is about to wait at the start of every
// turn, with the layout's next requests still queued. A later call for the same bar replaces this
// one.
void keepScrolledTo(QScrollBar* bar, int value);

} // namespace velmora::app
