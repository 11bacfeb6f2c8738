#include "app/features/ai_question_generator/ai_question_generator_page.h"

namespace velmora::app {

AIQuestionGeneratorPage::AIQuestionGeneratorPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
