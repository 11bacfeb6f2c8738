#include "app/features/sms/sms_management_page.h"

namespace velmora::app {

SmsManagementPage::SmsManagementPage(QWidget* parent)
    : WorkspacePage(parent) {}

} // namespace velmora::app
