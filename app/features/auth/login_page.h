#pragma once

#include "widgets/titled_page.h"

namespace velmora::app {

// The sign-in page.
class LoginPage : public TitledPage {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
