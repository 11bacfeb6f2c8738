#pragma once

#include <functional>

class QWidget;

namespace velmora::app {

// What a page does after a click gave the focus to a control in the scope.
enum class AfterAClick {
    Stay,   // nothing: the user clicked what they see
    Reveal, // once the click is over, the same as after Tab (a field about to be typed into)
};

// The one rule by which a page scrolls to a control that took the focus inside scope (a box of
// its own height, a grid of fields): reveal(focused) runs at once when the keyboard (Tab,
// Shift+Tab, a shortcut) or the page itself moved the focus there. A mouse press that gives the
// focus never scrolls anything: the page stands still under the pointer until the release, so the
// press and its release meet the same control and the click acts; after the release, the page
// does what afterAClick says. The focus coming back to where it was (the window made active
// again, a menu closed, giveFocusBack) scrolls nothing either.
//
//   revealOnFocus(box, AfterAClick::Stay, [](QWidget*) { ... bring the box into view ... });
//
// Lasts as long as scope; reveal must stay callable as long.
void revealOnFocus(QWidget* scope, AfterAClick afterAClick,
                   std::function<void(QWidget* focused)> reveal);

// Gives widget the focus it had before the page drew it anew (a reload in place), as the focus
// comes back: the page stays where the user had it.
void giveFocusBack(QWidget* widget);

// For a control that holds the focus as it is disabled or hidden under the user (a drop-down
// while the choice it made loads): the focus waits on holder, unseen, and goes back to the
// control (as giveFocusBack does) once it is enabled and shown again, unless the user has put the
// focus elsewhere meanwhile. Qt would hand it on by the rule of Tab, to whatever comes next,
// scrolled into view: far down the page, or the shell's help button.
void keepFocusWaiting(QWidget* control, QWidget* holder);

} // namespace velmora::app
