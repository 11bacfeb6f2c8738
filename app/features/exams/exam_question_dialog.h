#pragma once

#include "app/core/exams/exam_paper_rules.h"
#include "app/features/exams/exam_form_fields.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <array>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace velmora::app {

// "Add examination question": the section, the question and its type, marks and cognitive
// demand, the options A to D while the type is multiple choice, the marking key and the marking
// guidance. Its content scrolls; a click outside closes it like "Cancel".
class ExamQuestionDialog : public DialogBase {
    Q_OBJECT
public:
    // sections as the page holds them, highest number first; the first is chosen.
    using Save = exam_form::SaveInput<exams::exam_rules::ManualQuestionInput>;

    ExamQuestionDialog(QWidget* parent, const QJsonArray& sections, Save save);

    exams::exam_rules::ManualQuestionInput input() const;
    // Adds the question with save from "Add question"; true once added.
    static QCoro::Task<bool> ask(QWidget* parent, QJsonArray sections, Save save);

private:
    void showOptionsForType();

    QComboBox* m_section;
    QPlainTextEdit* m_text;
    QComboBox* m_type;
    QLineEdit* m_marks;
    QComboBox* m_level;
    std::array<QLineEdit*, 4> m_options;
    QWidget* m_optionBox;
    QLineEdit* m_answer;
    QPlainTextEdit* m_guidance;
};

} // namespace velmora::app
