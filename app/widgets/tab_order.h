#pragma once

class QWidget;

namespace velmora::app {

// Puts the controls of part (part itself and all it holds) that Tab may reach right after those of
// before in the order of Tab, keeping their own order: a part built, or drawn anew, after what
// follows it on the page is reached by Tab where it stands, not after everything else. Qt puts a
// widget given a place in a window at the end of the window's order.
//
//   followInTabOrder(topBar, list); // a bar set above a list already built
void followInTabOrder(QWidget* before, QWidget* part);

// Puts the controls under root in the order of Tab that its layouts show them in: down a column,
// across a row (a grid's row by row), each part's controls where the part stands; a part placed
// by hand (a long list's rows) keeps the order it gave its controls. However late a part was
// built or drawn anew, Tab then follows root down as a reader does. The page's frame does it
// before each Tab within the page.
void orderTabsByLayout(QWidget* root);

} // namespace velmora::app
