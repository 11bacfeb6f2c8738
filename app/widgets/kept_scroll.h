#pragma once

class QScrollBar;

namespace velmora::app {

// Brings bar back to value after the content under it was drawn anew. New content lays itself
// out over several passes of the event loop, shrinking and growing as it does, so value is taken
// now and again each time the range changes; taken once, it would be cut to the height laid out
// so far. The keeper lets go once the content has settled with the bar at value (two passes of the
// event loop in a row changing nothing of the range): what grows after that (a section opened, a
// list that came later) moves the bar no more. Content that settles shorter is waited for, as the
// rest of it may come later (a card that reads its own rows after the page has loaded), until the
// user does anything in the window (a press, a key, the wheel): from then on what they see stays.
// It also lets go when something else moves the bar (the user scrolls, or the page shows a
// control). A later call for the same bar replaces this one.
void keepScrolledTo(QScrollBar* bar, int value);

// Keeps bar's place whenever the content under it shrinks below it while nothing keeps it yet:
// content drawn anew is shorter for a moment (rows added to a shown layout show a pass later), and
// the bar, cut to the shorter content, would stay at its new end once the rows are back. The place
// is kept as keepScrolledTo does.
void keepPlaceThroughRedraws(QScrollBar* bar);

} // namespace velmora::app
