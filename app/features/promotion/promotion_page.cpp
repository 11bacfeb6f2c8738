#include "features/promotion/promotion_page.h"

namespace velmora::app {

PromotionPage::PromotionPage(QWidget* parent)
    : TitledPage(QStringLiteral("Student Promotion"), parent) {}

} // namespace velmora::app
