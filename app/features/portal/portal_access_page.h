#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The parent and learner portal accounts page.
class PortalAccessPage : public TitledPage {
    Q_OBJECT
public:
    explicit PortalAccessPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
