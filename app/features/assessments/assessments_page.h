#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The assessment periods and blueprints page.
class AssessmentsPage : public TitledPage {
    Q_OBJECT
public:
    explicit AssessmentsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
