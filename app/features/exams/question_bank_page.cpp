#include "features/exams/question_bank_page.h"

namespace velmora::app {

QuestionBankPage::QuestionBankPage(QWidget* parent)
    : TitledPage(QStringLiteral("Question Bank Review"), parent) {}

} // namespace velmora::app
