#include "app/features/students/students_page.h"

namespace velmora::app {

StudentsPage::StudentsPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
