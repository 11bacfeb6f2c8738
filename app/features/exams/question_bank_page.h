#pragma once

#include "app/widgets/titled_page.h"

namespace velmora::app {

// The question bank review page.
class QuestionBankPage : public TitledPage {
    Q_OBJECT
public:
    explicit QuestionBankPage(QWidget* parent = nullptr);
};

} // namespace velmora::app
