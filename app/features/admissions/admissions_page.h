#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The admissions page.
class AdmissionsPage : public TitledPage {
    Q_OBJECT
public:
    explicit AdmissionsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
