#include "app/features/classes/classes_page.h"

namespace velmora::app {

ClassesPage::ClassesPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
