#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The built-in user guide; publicView is true outside the workspace.
class HelpManualPage : public TitledPage {
    Q_OBJECT
public:
    explicit HelpManualPage(bool publicView, QWidget* parent = nullptr);
    bool publicView() const { return m_publicView; }

private:
    bool m_publicView;
};

} // namespace velmora::app
