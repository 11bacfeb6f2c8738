#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The platform operator's console.
class PlatformAdminHomePage : public TitledPage {
    Q_OBJECT
public:
    explicit PlatformAdminHomePage(QWidget* parent = nullptr);
};

} // namespace velmora::app
