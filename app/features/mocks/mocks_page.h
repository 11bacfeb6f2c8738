#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The Basic 9 mock examinations page.
class MocksPage : public TitledPage {
    Q_OBJECT
public:
    explicit MocksPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
