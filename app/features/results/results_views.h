#pragma once

#include "app/core/results/results_figures.h"

#include <QJsonArray>

class QWidget;

// The parts of the results page that show a period's rows: the summary tiles, the table of the
// wide layout and the cards of the narrow one.
namespace velmora::app::results_views {

// Five tiles (learners, complete, incomplete and the two averages) in rows of columns tiles.
QWidget* summaryTiles(const results::results_figures::Summary& summary, int columns);

// One row per learner under the column headings, in a box of fixed height that scrolls both ways.
QWidget* resultsTable(const QJsonArray& rows);

// One card per learner, one under the other.
QWidget* resultCards(const QJsonArray& rows);

} // namespace velmora::app::results_views
