#include "features/term_finalization/term_finalization_page.h"

namespace velmora::app {

TermFinalizationPage::TermFinalizationPage(QWidget* parent)
    : TitledPage(QStringLiteral("Term Finalization"), parent) {}

} // namespace velmora::app
