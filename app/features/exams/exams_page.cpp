#include "features/exams/exams_page.h"

namespace velmora::app {

ExamsPage::ExamsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Examination Papers"), parent) {}

} // namespace velmora::app
