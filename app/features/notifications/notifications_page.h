#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The in-app notifications page.
class NotificationsPage : public TitledPage {
    Q_OBJECT
public:
    explicit NotificationsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
