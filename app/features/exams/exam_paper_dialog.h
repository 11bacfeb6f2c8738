#pragma once

#include "app/features/exams/exam_form_fields.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace velmora::app {

// The create-paper dialog's fields as typed.
struct NewPaperInput {
    QString periodId;
    QString title;
    QString paperCode;
    QString instructions;
    QString durationMinutes;
    QString totalMarks;
};

// "Create examination paper": the assessment period, title, code, duration, total marks and
// candidate instructions. A click outside closes it like "Cancel".
class ExamPaperDialog : public DialogBase {
    Q_OBJECT
public:
    using Save = exam_form::SaveInput<NewPaperInput>;

    ExamPaperDialog(QWidget* parent, const QJsonArray& periods, Save save);

    NewPaperInput input() const;
    // Creates the paper with save from "Create paper"; true once created.
    static QCoro::Task<bool> ask(QWidget* parent, QJsonArray periods, Save save);

    // An assessment period as the drop-down shows it: subject, class and term.
    static QString periodLabel(const QJsonObject& period);

private:
    QComboBox* m_period;
    QLineEdit* m_title;
    QLineEdit* m_code;
    QLineEdit* m_duration;
    QLineEdit* m_total;
    QPlainTextEdit* m_instructions;
};

} // namespace velmora::app
