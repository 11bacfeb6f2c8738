#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The term close page.
class TermFinalizationPage : public TitledPage {
    Q_OBJECT
public:
    explicit TermFinalizationPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
