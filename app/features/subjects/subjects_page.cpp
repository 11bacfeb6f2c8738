#include "features/subjects/subjects_page.h"

namespace velmora::app {

SubjectsPage::SubjectsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Subjects"), parent) {}

} // namespace velmora::app
