#pragma once

#include "app/core/results/results_figures.h"

#include <QJsonArray>

class QWidget;

namespace velmora::app {
class KeptScrollArea;
}

// The parts of the results page that show a period's rows: the summary tiles, the table of the
// wide layout and the cards of the narrow one.
namespace velmora::app::results_views {

// Five tiles (learners, complete, incomplete and the two averages) in rows of columns tiles.
QWidget* summaryTiles(const results::results_figures::Summary& summary, int columns);

// The box of fixed height, scrolling both ways, that the table of the wide layout stands in. The
// page makes it once and puts each table into it, so that it keeps its place.
KeptScrollArea* resultsBox();
// Puts one row per learner into box, under the column headings, which stay in view at the top of
// the box while the rows scroll under them.
void showResultsTable(KeptScrollArea* box, const QJsonArray& rows);

// One card per learner, one under the other.
QWidget* resultCards(const QJsonArray& rows);

} // namespace velmora::app::results_views
