#include "features/sms/sms_management_page.h"

namespace velmora::app {

SmsManagementPage::SmsManagementPage(QWidget* parent)
    : TitledPage(QStringLiteral("SMS Management"), parent) {}

} // namespace velmora::app
