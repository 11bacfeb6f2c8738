#pragma once

#include "app/features/exams/exam_form_fields.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;

namespace velmora::app {

// The review dialog's fields as typed; marks already read as a number.
struct DraftReview {
    QString questionText;
    QString correctAnswer;
    QString explanation;
    double marks = 1;
    QStringList options;
};

// "Review AI question": the question, one field per option, the answer, the marks and the
// marking guidance of a draft. It checks nothing itself; a click outside closes it like
// "Cancel".
class AIDraftReviewDialog : public DialogBase {
    Q_OBJECT
public:
    using Save = exam_form::SaveInput<DraftReview>;

    AIDraftReviewDialog(QWidget* parent, const QJsonObject& draft, Save save);

    DraftReview input() const;
    // Saves the review with save from "Save review"; true once saved.
    static QCoro::Task<bool> ask(QWidget* parent, QJsonObject draft, Save save);

    // Marks as typed: a number as it reads (0 and below included), anything else 1.
    static double marksOf(const QString& typed);

private:
    QPlainTextEdit* m_question;
    QList<QLineEdit*> m_options;
    QLineEdit* m_answer;
    QLineEdit* m_marks;
    QPlainTextEdit* m_explanation;
};

} // namespace velmora::app
