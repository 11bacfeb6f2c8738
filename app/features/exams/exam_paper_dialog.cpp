/*
 * Collects the details of a new examination paper and passes them to a save callback once the
 * duration and the total marks are accepted. The constructor offers the given periods, fills in
 * starting values and registers the save action, which reads the form through input() and checks
 * it before handing on the save. ask() opens the dialog and reports whether it was accepted.
 */
#include "app/features/exams/exam_paper_dialog.h"

#include "app/core/common/row_values.h"
#include "app/core/exams/exam_paper_rules.h"
#include "app/features/exams/exam_form_fields.h"
#include "app/widgets/form_fields.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <utility>

namespace velmora::app {

using namespace exam_form;

// The duration, total and instructions start with usable values, whereas the code field starts
// empty and shows its example only as a placeholder, which input() does not return.
ExamPaperDialog::ExamPaperDialog(QWidget* parent, const QJsonArray& periods, Save save)
    : DialogBase(parent, QStringLiteral("Create examination paper"))
    , m_period(dropDown())
    , m_title(lineField(QStringLiteral("End-of-Term Examination")))
    , m_code(lineField(QString(), QStringLiteral("MATH-B7-T1-ETE")))
    , m_duration(lineField(QStringLiteral("90")))
    , m_total(lineField(QStringLiteral("70")))
    , m_instructions(textArea(
          QStringLiteral("Answer all questions. Show your working where required."), 4, 8)) {
    for (const QJsonValue& period : periods) {
        const QJsonObject row = period.toObject();
        // The id travels as the item's data, because the label is only for reading; input() takes
        // the id back from the selected item.
        m_period->addItem(periodLabel(row), textOf(row.value(QStringLiteral("id"))));
    }
    m_duration->setInputMethodHints(Qt::ImhDigitsOnly);
    m_total->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Assessment period"), m_period));
    layout->addWidget(captioned(QStringLiteral("Paper title"), m_title));
    layout->addWidget(captioned(QStringLiteral("Paper code"), m_code));
    layout->addWidget(captioned(QStringLiteral("Duration (minutes)"), m_duration));
    layout->addWidget(captioned(QStringLiteral("Total marks"), m_total));
    layout->addWidget(captioned(QStringLiteral("Candidate instructions"), m_instructions));
    setContent(form);
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addSaveAction(QStringLiteral("Create paper"), [this, save = std::move(save)]() -> PageAction {
        // Read once, so the values that pass the checks are exactly the ones saved, even if a
        // field changes afterwards.
        const NewPaperInput typed = input();
        // Each refusal is paired with the field it concerns. An empty refusal means the value is
        // accepted.
        const std::pair<QString, QLineEdit*> checks[] = {
            {exams::exam_rules::durationRefusal(typed.durationMinutes), m_duration},
            {exams::exam_rules::totalMarksRefusal(typed.totalMarks), m_total},
        };
        // The first refusal ends the attempt: if both values are refused, only the duration's
        // message appears. The empty action returned then carries no save.
        for (const auto& [refusal, field] : checks) {
            if (!refusal.isEmpty()) {
                showError(refusal, field);
                return {};
            }
        }
        return [save, typed]() -> QCoro::Task<void> { co_await save(typed); };
    });
}

// The three names come from the rows nested in the period, in the order subject, class, term.
QString ExamPaperDialog::periodLabel(const QJsonObject& period) {
    return displayNameOf(period.value(QStringLiteral("subjects"))) + QStringLiteral(" · ") +
           displayNameOf(period.value(QStringLiteral("classes"))) + QStringLiteral(" · ") +
           displayNameOf(period.value(QStringLiteral("terms")));
}

NewPaperInput ExamPaperDialog::input() const {
    // Filled by position, so the order must match NewPaperInput: instructions stand before
    // duration and total. With no period to select, currentData() is invalid and the id becomes an
    // empty string.
    return {m_period->currentData().toString(), m_title->text(),    m_code->text(),
            m_instructions->toPlainText(),      m_duration->text(), m_total->text()};
}

// periods is taken by value so that the list lives in the coroutine while the dialog is open.
QCoro::Task<bool> ExamPaperDialog::ask(QWidget* parent, QJsonArray periods, Save save) {
    co_return co_await saved<ExamPaperDialog>(parent, periods, std::move(save));
}

} // namespace velmora::app
