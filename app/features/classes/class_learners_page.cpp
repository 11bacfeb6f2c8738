/*
 * Constructs the learners page by passing the parent to its base.
 */
#include "app/features/classes/class_learners_page.h"

namespace velmora::app {

ClassLearnersPage::ClassLearnersPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
