#include "app/features/library/library_page.h"

namespace velmora::app {

LibraryPage::LibraryPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
