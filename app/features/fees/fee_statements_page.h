#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The fee statements page.
class FeeStatementsPage : public TitledPage {
    Q_OBJECT
public:
    explicit FeeStatementsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
