#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The examination papers page.
class ExamsPage : public TitledPage {
    Q_OBJECT
public:
    explicit ExamsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
