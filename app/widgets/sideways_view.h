#pragma once

#include <functional>

class QAbstractScrollArea;

namespace velmora::app {

// Makes view scroll only sideways inside a page that scrolls down, and keeps it as tall as its
// rows (rowsHeight, its frame included), taller by the sideways scroll bar while that shows: a
// view sized to its rows alone hides its last row under the bar as soon as the columns are wider
// than the page.
void showAllRows(QAbstractScrollArea* view, std::function<int()> rowsHeight);

} // namespace velmora::app
