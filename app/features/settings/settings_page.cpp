#include "features/settings/settings_page.h"

namespace velmora::app {

SettingsPage::SettingsPage(QWidget* parent)
    : TitledPage(QStringLiteral("School Setup"), parent) {}

} // namespace velmora::app
