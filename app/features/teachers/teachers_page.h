#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The teachers page.
class TeachersPage : public TitledPage {
    Q_OBJECT
public:
    explicit TeachersPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
