#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The report cards page.
class ReportCardPage : public TitledPage {
    Q_OBJECT
public:
    explicit ReportCardPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
