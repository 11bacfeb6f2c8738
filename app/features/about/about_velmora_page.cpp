#include "features/about/about_velmora_page.h"

namespace velmora::app {

AboutVelmoraPage::AboutVelmoraPage(QWidget* parent)
    : TitledPage(QStringLiteral("About Velmora"), parent) {}

} // namespace velmora::app
