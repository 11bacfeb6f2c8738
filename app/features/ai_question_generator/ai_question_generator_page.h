#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The AI question drafting page.
class AIQuestionGeneratorPage : public TitledPage {
    Q_OBJECT
public:
    explicit AIQuestionGeneratorPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
