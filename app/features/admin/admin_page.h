#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The administration hub.
class AdminPage : public TitledPage {
    Q_OBJECT
public:
    explicit AdminPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
