#pragma once

#include "widgets/titled_page.h"

namespace velmora::app {

// The password recovery request page.
class ForgotPasswordPage : public TitledPage {
    Q_OBJECT
public:
    explicit ForgotPasswordPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
