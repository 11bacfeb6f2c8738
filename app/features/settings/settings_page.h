#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The school settings page.
class SettingsPage : public TitledPage {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
