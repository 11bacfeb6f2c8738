#include "features/library/library_page.h"

namespace velmora::app {

LibraryPage::LibraryPage(QWidget* parent)
    : TitledPage(QStringLiteral("School Library"), parent) {}

} // namespace velmora::app
