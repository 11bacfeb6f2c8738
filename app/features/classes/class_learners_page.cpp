#include "features/classes/class_learners_page.h"

namespace velmora::app {

ClassLearnersPage::ClassLearnersPage(QWidget* parent)
    : TitledPage(QStringLiteral("My class learners"), parent) {}

} // namespace velmora::app
