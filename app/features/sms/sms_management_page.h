#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The guardian SMS page.
class SmsManagementPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit SmsManagementPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
