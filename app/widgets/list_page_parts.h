#pragma once

class QProgressBar;
class QVBoxLayout;
class QWidget;

namespace velmora::app {

class GlassCard;
class LongList;

// The parts the list pages are built of: their cards, a card whose rows are replaced as the list
// changes, and the thin lines and bars between and under them.

// A glass card around child with the same padding on every side.
GlassCard* paddedCard(QWidget* child, int padding);
// A card for rows; rows gets the layout they go into.
GlassCard* rowsCard(QVBoxLayout*& rows);
// A card for a list that may run long; rows gets the list (see LongList).
GlassCard* rowsCard(LongList*& rows);
// Shows the rows just added at once rather than on the next turn of the event loop, so that the
// list is never measured or drawn without them (rows hidden on purpose stay hidden).
void showAddedRows(QVBoxLayout* rows);
// A thin line between rows.
QWidget* rowDivider();
// A thin bar that runs while something loads.
QProgressBar* busyBar(int height = 6);

} // namespace velmora::app
