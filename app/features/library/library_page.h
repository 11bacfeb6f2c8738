#pragma once

#include "app/widgets/page/workspace_page.h"

namespace velmora::app {

// The library page.
class LibraryPage : public WorkspacePage {
    Q_OBJECT
public:
    explicit LibraryPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
