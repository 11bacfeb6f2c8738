/*
 * Holds just a constructor, which hands the parent to the base.
 */
#include "app/features/exams/question_bank_page.h"

namespace velmora::app {

QuestionBankPage::QuestionBankPage(QWidget* parent)
    : TitledPage(parent) {}

} // namespace velmora::app
