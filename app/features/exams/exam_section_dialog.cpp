/*
 * Asks for the title and instructions of a new section and hands them on as a NewSectionInput. The
 * title starts from the caller's suggestion and the instructions from a ready sentence, so the
 * form can be saved as it opens. ask() passes the save callable through the constructor to
 * addSaving, and input() reads both fields as typed, without trimming.
 */
#include "app/features/exams/exam_section_dialog.h"

#include "app/features/exams/exam_form_fields.h"
#include "app/widgets/form_fields.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velmora::app {

using namespace exam_form;

ExamSectionDialog::ExamSectionDialog(QWidget* parent, const QString& suggestedTitle, Save save)
    : DialogBase(parent, QStringLiteral("Add section"))
    , m_title(lineField(suggestedTitle))
    , m_instructions(textArea(QStringLiteral("Answer all questions in this section."), 2, 4)) {
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Section title"), m_title));
    layout->addWidget(captioned(QStringLiteral("Section instructions"), m_instructions));
    setContent(form);
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addSaving(this, QStringLiteral("Add section"), std::move(save));
}

NewSectionInput ExamSectionDialog::input() const {
    return {m_title->text(), m_instructions->toPlainText()};
}

// The title is taken by value, so the coroutine owns it while it waits for the dialog.
QCoro::Task<bool> ExamSectionDialog::ask(QWidget* parent, QString suggestedTitle, Save save) {
    co_return co_await saved<ExamSectionDialog>(parent, suggestedTitle, std::move(save));
}

} // namespace velmora::app
