#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The classes page.
class ClassesPage : public TitledPage {
    Q_OBJECT
public:
    explicit ClassesPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
