#pragma once

class QWidget;

namespace velmora::app {

// What a screen reader sees of a LongList: a list of all its rows in list order, built or not,
// each a list item named by the first text it shows; a row's controls are reached through its
// item once it is built. Installed once, by the first list made.
void installLongListAccessibility();

// Tells a screen reader, when one listens, that list holds other rows now.
void rowsChangedForScreenReaders(QWidget* list);

} // namespace velmora::app
