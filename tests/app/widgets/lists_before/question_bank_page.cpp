// The page as it was before its list drew only the rows in sight, for tools/bench-lists to
// measure beside the page of today. Not built into the application.
#include "tests/app/widgets/lists_before/question_bank_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/exams/ai_question_service.h"
#include "app/features/exams/ai_draft_review_dialog.h"
#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace velmora::app::before {

using theme::TextRole;
using theme::Tone;

namespace {

// A name that is empty or only spaces once trimmed gives way to `absent`, so neither half of a
// card's title is left blank. With no usable subject and a class named "JHS 2", the title reads
// "Subject · JHS 2".
QString nameOr(const QJsonObject& draft, const QString& embedded, const QString& absent) {
    const QString name = textOf(rowOf(draft, embedded).value(QStringLiteral("name"))).trimmed();
    return name.isEmpty() ? absent : name;
}

// Only a missing key or a JSON null brings in `absent`. An empty string still goes through textOf,
// unlike in nameOr, and marks of 0 are not replaced by the default of "1".
QString valueOr(const QJsonObject& draft, const QString& key, const QString& absent) {
    const QJsonValue value = draft.value(key);
    return value.isUndefined() || value.isNull() ? absent : textOf(value);
}

GlassCard* padded(QWidget* content) {
    GlassCardOptions options;
    options.padding = QMargins(18, 16, 18, 16);
    return new GlassCard(content, options);
}

QWidget* emptyCard() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    column->addWidget(parts::centredText(QStringLiteral("No AI drafts waiting for review."),
                                         TextRole::BodyStrong));
    column->addWidget(parts::centredText(QStringLiteral("Generate questions from the AI Question "
                                                        "Generator when you need a new draft set."),
                                         TextRole::BodySmall, Tone::Secondary));
    return padded(content);
}

// Builds one card from the draft's JSON alone and knows nothing of the page: what the buttons do
// comes in as `onEdit` and `onApprove`. A later change to the draft shows only when showDrafts
// builds a new card.
QWidget* draftCard(const QJsonObject& draft, const PressWork& onEdit, const PressWork& onApprove) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    // The title takes the spare width (stretch 1) and the tag none, which keeps the difficulty at
    // its own size at the top of the row's far end.
    titleRow->addWidget(
        theme::label(nameOr(draft, QStringLiteral("subjects"), QStringLiteral("Subject")) +
                         QStringLiteral(" · ") +
                         nameOr(draft, QStringLiteral("classes"), QStringLiteral("Class")),
                     TextRole::BodyStrong),
        1);
    titleRow->addWidget(
        parts::tag(valueOr(draft, QStringLiteral("difficulty"), QStringLiteral("medium"))), 0,
        Qt::AlignTop);
    column->addLayout(titleRow);
    column->addWidget(theme::label(textOf(draft.value(QStringLiteral("question_text")))));

    const QJsonArray options = draft.value(QStringLiteral("options")).toArray();
    // The letter comes from the option's place, not from the data: index 0 gives "A. ", index 2
    // gives "C. ". A draft whose options are missing or not an array yields an empty array and no
    // lines.
    for (qsizetype i = 0; i < options.size(); ++i)
        column->addWidget(theme::label(QString(QChar(int('A' + i))) + QStringLiteral(". ") +
                                           textOf(options.at(i)),
                                       TextRole::BodySmall));
    column->addWidget(theme::label(
        QStringLiteral("Answer: ") + textOf(draft.value(QStringLiteral("correct_answer"))) +
            QStringLiteral(" · ") + valueOr(draft, QStringLiteral("marks"), QStringLiteral("1")) +
            QStringLiteral(" mark(s)"),
        TextRole::BodySmall, Tone::Secondary));
    const QString explanation = textOf(draft.value(QStringLiteral("explanation")));
    if (!explanation.isEmpty())
        column->addWidget(theme::label(QStringLiteral("Guidance: ") + explanation,
                                       TextRole::BodySmall, Tone::Secondary));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    QPushButton* edit = theme::button(QStringLiteral("Edit"), theme::ButtonStyle::Outlined);
    QPushButton* approve = theme::button(QStringLiteral("Approve"));
    // One change at a time per draft, also across the redraw that follows it.
    const QString changing =
        QStringLiteral("question draft ") + textOf(draft.value(QStringLiteral("id")));
    // Both buttons pass the same key, such as "question draft 42", so Edit and Approve of one
    // draft count as the same change. The key names the draft and not the button because
    // showDrafts replaces the buttons.
    sendOnPress(edit, onEdit, changing);
    sendOnPress(approve, onApprove, changing);
    actions->addWidget(edit);
    actions->addWidget(approve);
    column->addLayout(actions);
    return padded(content);
}

} // namespace

QuestionBankPage::QuestionBankPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_cards(new QVBoxLayout) {
    setSubtitle(QStringLiteral("AI-generated questions stay unapproved until a teacher or "
                               "administrator reviews them."));
    setFailureLook(Failure::SnackBar);
    setReload([this] { load(); });
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(12);
    body()->addLayout(m_cards);
    // m_drafts is still empty here, so this puts up the empty card, which stands until the first
    // read brings drafts.
    showDrafts();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    load();
}

void QuestionBankPage::say(const QString& message) {
    SnackBar::show(this, message);
}

QCoro::Task<void> QuestionBankPage::load() {
    // The read captures nothing, so it does not depend on the page while it waits. The temporary
    // service lives until the awaited call has finished.
    Read<QJsonArray> read = []() -> QCoro::Task<QJsonArray> {
        co_return co_await exams::AIQuestionService().pendingDrafts();
    };
    // The page's state changes only in this second function, where the new drafts replace the old
    // ones whole before the redraw.
    co_await loadLatest<QJsonArray>(std::move(read), [this](QJsonArray drafts) {
        m_drafts = drafts;
        showDrafts();
    });
}

// Redraws everything from m_drafts, without reusing cards. It can run while a press on an old card
// is still being worked, since edit() and approve() both await load(), which ends here.
void QuestionBankPage::showDrafts() {
    parts::clearLater(m_cards);
    if (m_drafts.isEmpty()) {
        m_cards->addWidget(emptyCard());
        return;
    }
    QPointer<QuestionBankPage> self(this);
    for (const QJsonValue& value : m_drafts) {
        const QJsonObject draft = value.toObject();
        const QString id = textOf(draft.value(QStringLiteral("id")));
        // Each card's work holds its own copies, so replacing m_drafts does not disturb it. Edit
        // needs the whole draft to fill the dialog, Approve only the id.
        m_cards->addWidget(draftCard(
            draft,
            [self, draft]() -> QCoro::Task<void> {
                if (self)
                    co_await self->edit(draft);
            },
            [self, id]() -> QCoro::Task<void> {
                if (self)
                    co_await self->approve(id);
            }));
    }
}

// The draft is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the first wait.
QCoro::Task<void> QuestionBankPage::edit(QJsonObject draft) {
    QPointer<QuestionBankPage> self(this);
    // Saving is handed to the dialog as a function that carries only the draft's id and takes the
    // corrected fields from the review, so it does not touch the page.
    AIDraftReviewDialog::Save save =
        [id = textOf(draft.value(QStringLiteral("id")))](DraftReview review) -> QCoro::Task<void> {
        co_await exams::AIQuestionService().updateDraft(id, review.questionText,
                                                        review.correctAnswer, review.explanation,
                                                        review.marks, review.options);
    };
    // The wait must come first and the test of `self` after it, as the page can be destroyed while
    // the dialog is open. A false answer ends here with no message and no new read.
    if (!co_await AIDraftReviewDialog::ask(this, draft, std::move(save)) || !self)
        co_return;
    say(QStringLiteral("Question updated."));
    co_await load();
}

QCoro::Task<void> QuestionBankPage::approve(QString draftId) {
    QPointer<QuestionBankPage> self(this);
    try {
        // A failure leaves the list as it is: the error is told if the page still stands, and
        // neither the success message nor the new read follows.
        co_await exams::AIQuestionService().approveDraft(draftId);
    } catch (const std::exception& error) {
        if (self)
            say(FriendlyError::message(error));
        co_return;
    }
    // Tested again after the wait, since everything below uses the page.
    if (!self)
        co_return;
    say(QStringLiteral("Question approved and moved into the usable Question Bank."));
    // The list is read anew instead of taking the one card out, so it shows what the service now
    // returns as pending.
    co_await load();
}

} // namespace velmora::app::before
