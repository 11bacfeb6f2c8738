#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The student elections page.
class ElectionsPage : public TitledPage {
    Q_OBJECT
public:
    explicit ElectionsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
