#include "app/features/about/about_velmora_page.h"

namespace velmora::app {

AboutVelmoraPage::AboutVelmoraPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
