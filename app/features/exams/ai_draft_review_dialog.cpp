/*
 * Shows a drafted question in an editable form and passes the edited values to a save callback.
 * The constructor fills one field per draft value and one per option, and hands the callback to
 * addSaving, which calls input() to collect what the fields hold at that moment. ask() is the way
 * in for callers: it runs the dialog and reports whether it was accepted.
 */
#include "app/features/exams/ai_draft_review_dialog.h"

#include "app/core/common/row_values.h"
#include "app/features/exams/exam_form_fields.h"
#include "app/widgets/form_fields.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velmora::app {

using namespace exam_form;

// Marks that are absent or null start as "1", the same value marksOf falls back to; a stored 0 is
// kept and shown.
AIDraftReviewDialog::AIDraftReviewDialog(QWidget* parent, const QJsonObject& draft, Save save)
    : DialogBase(parent, QStringLiteral("Review AI question"))
    , m_question(textArea(textOf(draft.value(QStringLiteral("question_text"))), 3, 7))
    , m_answer(lineField(textOf(draft.value(QStringLiteral("correct_answer")))))
    , m_marks(lineField(draft.value(QStringLiteral("marks")).isUndefined() ||
                                draft.value(QStringLiteral("marks")).isNull()
                            ? QStringLiteral("1")
                            : textOf(draft.value(QStringLiteral("marks")))))
    , m_explanation(textArea(textOf(draft.value(QStringLiteral("explanation"))), 2, 5)) {
    // The hint only steers on-screen keyboards. Other text can still be typed, which is why
    // marksOf has to cope with it.
    m_marks->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Question"), m_question));
    const QJsonArray options = draft.value(QStringLiteral("options")).toArray();
    // Captions count up from 'A', so index 2 gives "Option C". m_options keeps the draft's order,
    // and input() returns the texts in that same order; a draft without options adds no fields.
    for (qsizetype i = 0; i < options.size(); ++i) {
        QLineEdit* option = lineField(textOf(options.at(i)));
        m_options.append(option);
        layout->addWidget(captioned(QStringLiteral("Option ") + QChar(int('A' + i)), option));
    }
    layout->addWidget(captioned(QStringLiteral("Correct answer"), m_answer));
    layout->addWidget(captioned(QStringLiteral("Marks"), m_marks));
    layout->addWidget(captioned(QStringLiteral("Explanation / marking guidance"), m_explanation));
    auto* scroll = new QScrollArea;
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the last field is added, since the size hint depends on them. A form of 400
    // pixels asks for 408; one of 700 is held at 520 and scrolls.
    scroll->setMinimumHeight(std::min(520, form->sizeHint().height() + 8));
    setPanelMaxWidth(720);
    setContent(scroll);
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addSaving(this, QStringLiteral("Save review"), std::move(save));
}

double AIDraftReviewDialog::marksOf(const QString& typed) {
    bool number = false;
    const double marks = typed.trimmed().toDouble(&number);
    return number && std::isfinite(marks) ? marks : 1;
}

DraftReview AIDraftReviewDialog::input() const {
    QStringList options;
    for (const QLineEdit* option : m_options)
        options.append(option->text());
    // Filled by position: the order must follow the members of DraftReview, where the explanation
    // comes before the marks.
    return {m_question->toPlainText(), m_answer->text(), m_explanation->toPlainText(),
            marksOf(m_marks->text()), options};
}

// The draft and the callback are taken by value so that the coroutine holds its own copies while
// the dialog is open.
QCoro::Task<bool> AIDraftReviewDialog::ask(QWidget* parent, QJsonObject draft, Save save) {
    co_return co_await saved<AIDraftReviewDialog>(parent, draft, std::move(save));
}

} // namespace velmora::app
