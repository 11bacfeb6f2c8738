#include "app/features/settings/settings_page.h"

namespace velmora::app {

SettingsPage::SettingsPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
