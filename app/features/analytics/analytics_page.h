#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The analytics page.
class AnalyticsPage : public TitledPage {
    Q_OBJECT
public:
    explicit AnalyticsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
