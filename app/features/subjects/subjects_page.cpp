#include "app/features/subjects/subjects_page.h"

namespace velmora::app {

SubjectsPage::SubjectsPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
