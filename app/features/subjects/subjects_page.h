#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The subjects page.
class SubjectsPage : public TitledPage {
    Q_OBJECT
public:
    explicit SubjectsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
