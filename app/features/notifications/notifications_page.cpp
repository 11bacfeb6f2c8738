#include "app/features/notifications/notifications_page.h"

namespace velmora::app {

NotificationsPage::NotificationsPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
