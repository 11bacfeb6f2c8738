#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The school houses page.
class SchoolHousesPage : public TitledPage {
    Q_OBJECT
public:
    explicit SchoolHousesPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
