#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The about page.
class AboutVelmoraPage : public TitledPage {
    Q_OBJECT
public:
    explicit AboutVelmoraPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
