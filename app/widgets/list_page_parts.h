#pragma once

#include <QList>

class QProgressBar;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace velmora::app {

class GlassCard;

// The parts the list pages are built of: their scrolling column of cards, a card whose rows are
// replaced as the list changes, and the thin lines and bars between and under them.

// A glass card around child with the same padding on every side.
GlassCard* paddedCard(QWidget* child, int padding);
// A scrolling column holding sections, top to bottom, then a stretch.
QScrollArea* scrollingColumn(const QList<QWidget*>& sections);
// A card for rows; rows gets the layout they go into.
GlassCard* rowsCard(QVBoxLayout*& rows);
// Takes every row out of the layout; they disappear at once and are deleted later.
void clearRows(QVBoxLayout* rows);
// A thin line between rows.
QWidget* rowDivider();
// A thin bar that runs while something loads.
QProgressBar* busyBar(int height = 6);

} // namespace velmora::app
