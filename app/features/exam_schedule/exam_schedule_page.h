#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The examination schedule page.
class ExamSchedulePage : public TitledPage {
    Q_OBJECT
public:
    explicit ExamSchedulePage(QWidget* parent = nullptr);
};

} // namespace velmora::app
