#include "app/features/exams/exams_page.h"

namespace velmora::app {

ExamsPage::ExamsPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
