#include "features/notifications/notifications_page.h"

namespace velmora::app {

NotificationsPage::NotificationsPage(QWidget* parent)
    : TitledPage(QStringLiteral("Notifications"), parent) {}

} // namespace velmora::app
