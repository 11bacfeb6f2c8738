#include "app/features/term_finalization/term_finalization_page.h"

namespace velmora::app {

TermFinalizationPage::TermFinalizationPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
