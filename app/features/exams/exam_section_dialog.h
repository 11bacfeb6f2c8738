#pragma once

#include "app/features/exams/exam_form_fields.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>

class QLineEdit;
class QPlainTextEdit;

namespace velmora::app {

struct NewSectionInput {
    QString title;
    QString instructions;
};

// "Add section": the section's title, proposed by the page, and its instructions. A click
// outside closes it like "Cancel".
class ExamSectionDialog : public DialogBase {
    Q_OBJECT
public:
    using Save = exam_form::SaveInput<NewSectionInput>;

    ExamSectionDialog(QWidget* parent, const QString& suggestedTitle, Save save);

    NewSectionInput input() const;
    // Saves the section with save from "Add section"; true once saved.
    static QCoro::Task<bool> ask(QWidget* parent, QString suggestedTitle, Save save);

private:
    QLineEdit* m_title;
    QPlainTextEdit* m_instructions;
};

} // namespace velmora::app
