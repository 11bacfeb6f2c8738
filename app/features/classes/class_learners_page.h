#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The class teacher's learner page.
class ClassLearnersPage : public TitledPage {
    Q_OBJECT
public:
    explicit ClassLearnersPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
