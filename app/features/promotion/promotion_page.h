#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The promotion page.
class PromotionPage : public TitledPage {
    Q_OBJECT
public:
    explicit PromotionPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
