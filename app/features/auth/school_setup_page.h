#pragma once

#include "widgets/titled_page.h"

namespace velmora::app {

// The school set-up page of a new account.
class SchoolSetupPage : public TitledPage {
    Q_OBJECT
public:
    explicit SchoolSetupPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
