#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The fees page.
class FeesPage : public TitledPage {
    Q_OBJECT
public:
    explicit FeesPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
