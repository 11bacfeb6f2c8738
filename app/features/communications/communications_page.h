#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The school announcements page.
class CommunicationsPage : public TitledPage {
    Q_OBJECT
public:
    explicit CommunicationsPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
