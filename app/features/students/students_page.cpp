#include "features/students/students_page.h"

namespace velmora::app {

StudentsPage::StudentsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Students"), parent) {}

} // namespace velmora::app
