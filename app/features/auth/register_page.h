#pragma once

#include "widgets/titled_page.h"

namespace velmora::app {

// The school registration page.
class RegisterPage : public TitledPage {
    Q_OBJECT
public:
    explicit RegisterPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
