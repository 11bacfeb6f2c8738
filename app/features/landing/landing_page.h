#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The public landing page.
class LandingPage : public TitledPage {
    Q_OBJECT
public:
    explicit LandingPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
