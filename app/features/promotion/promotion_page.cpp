#include "app/features/promotion/promotion_page.h"

namespace velmora::app {

PromotionPage::PromotionPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
