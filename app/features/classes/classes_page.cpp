#include "features/classes/classes_page.h"

namespace velmora::app {

ClassesPage::ClassesPage(QWidget* parent)
    : TitledPage(QStringLiteral("Classes"), parent) {}

} // namespace velmora::app
