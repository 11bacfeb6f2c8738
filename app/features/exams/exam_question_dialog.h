#pragma once

#include "app/core/exams/exam_paper_rules.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <array>
#include <optional>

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
    ExamQuestionDialog(QWidget* parent, const QJsonArray& sections);

    exams::exam_rules::ManualQuestionInput input() const;
    // None when it was closed other than through "Add question".
    static QCoro::Task<std::optional<exams::exam_rules::ManualQuestionInput>>
    ask(QWidget* parent, QJsonArray sections);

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
