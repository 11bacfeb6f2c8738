#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The library page.
class LibraryPage : public TitledPage {
    Q_OBJECT
public:
    explicit LibraryPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
