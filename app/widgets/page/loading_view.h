#pragma once

class QWidget;

namespace velmora::app {

// What a page or the shell shows while its first load runs: a running progress bar, centred.
QWidget* loadingView();

} // namespace velmora::app
