#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The statistical returns page.
class GesStatisticsPage : public TitledPage {
    Q_OBJECT
public:
    explicit GesStatisticsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
