#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The guardian SMS page.
class SmsManagementPage : public TitledPage {
    Q_OBJECT
public:
    explicit SmsManagementPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
