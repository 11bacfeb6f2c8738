#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The timetable page.
class TimetablePage : public TitledPage {
    Q_OBJECT
public:
    explicit TimetablePage(QWidget* parent = nullptr);
};

} // namespace velmora::app
