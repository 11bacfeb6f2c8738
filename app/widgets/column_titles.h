#pragma once

#include <QList>

class QGridLayout;
class QWidget;

namespace velmora::app {

class KeptScrollArea;

// The titles of the columns of rows (a grid of cells, its first row the first row of data) that
// scroll in area: they stand in the area's title strip, each over its column however wide the
// column's cells make it, with a line under them, and stay in view inside the area while the rows
// scroll down under them, following the rows sideways. Every column is at least as wide as its
// title. Call it each time the area is given its content.
void showColumnTitles(KeptScrollArea* area, QWidget* rows, QGridLayout* grid,
                      const QList<QWidget*>& titles);

} // namespace velmora::app
