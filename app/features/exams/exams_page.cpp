/*
 * Runs the examination papers page: it reads the library, reads the content of one selected paper,
 * and redraws both cards from the page's members. load() fetches role, periods and papers, then
 * select() fetches sections, questions and bank rows, and showCards() rebuilds the widgets with
 * callbacks into the actions. An action leaves early while m_changing is set, except printing,
 * which changes nothing. Changes hold a ChangeLock during the write and end in load() or
 * reselect(), so the cards show what the backend holds. Coroutines that wait on a dialog check
 * afterwards that the page still exists.
 */
#include "app/features/exams/exams_page.h"

#include "app/core/common/caller.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/exams/exam_paper_pdf_service.h"
#include "app/core/exams/exam_paper_rules.h"
#include "app/core/exams/exam_service.h"
#include "app/features/exams/exam_paper_dialog.h"
#include "app/features/exams/exam_paper_views.h"
#include "app/features/exams/exam_question_dialog.h"
#include "app/features/exams/exam_section_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/document_output.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/snack_bar.h"
#include "platform/documents/document_presenter.h"
#include "platform/documents/pdf_document.h"

#include <QBoxLayout>
#include <QPageLayout>
#include <QPointer>
#include <QPushButton>

namespace velmora::app {

namespace {

// The frame's margin at each side of the page's column.
constexpr int kPageMargin = 24;
constexpr int kLibraryWidth = 340;

// Replaces what holder shows.
void replaceContent(QWidget* holder, QWidget* content) {
    // The holder must already have a layout, as those made by holder() do. takeAt() hands over the
    // layout item but not its widget, so the two are disposed of separately.
    QLayout* layout = holder->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Hidden at once but deleted later, because the redraw may have been started by a
            // click on a button inside this very widget.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    layout->addWidget(content);
    // Shown now, not on the next turn of the event loop, so nothing reads or clicks a gap.
    content->show();
}

QWidget* holder() {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return widget;
}

QString idOf(const QJsonObject& row) {
    return textOf(row.value(QStringLiteral("id")));
}

// Returns a copy of the first match, so the result stays valid when the array is replaced by a
// later load.
std::optional<QJsonObject> rowWithId(const QJsonArray& rows, const QString& id) {
    for (const QJsonValue& row : rows) {
        if (idOf(row.toObject()) == id)
            return row.toObject();
    }
    return std::nullopt;
}

} // namespace

ExamsPage::ExamsPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_cards(new QBoxLayout(QBoxLayout::LeftToRight))
    , m_library(holder())
    , m_detail(holder()) {
    setSubtitle(
        QStringLiteral("Build controlled end-of-term papers from the approved NaCCA-aligned "
                       "Question Bank or add your own questions."));
    setFailureLook(Failure::SnackBar);
    setReload([this] { load(); });
    QPushButton* newPaper = theme::button(QStringLiteral("New paper"));
    newPaper->setIcon(
        theme::icon(QStringLiteral("post_add"), theme::toneColour(theme::Tone::OnAccent)));
    addAction(newPaper);

    GlassCardOptions padded;
    padded.padding = QMargins(18, 18, 18, 18);
    m_libraryCard = new GlassCard(m_library, padded);
    m_detailCard = new GlassCard(m_detail, padded);
    m_cards->setSpacing(12);
    m_cards->addWidget(m_libraryCard, 0, Qt::AlignTop);
    m_cards->addWidget(m_detailCard, 1);
    body()->addLayout(m_cards);

    sendOnPress(newPaper, [this] { return createPaper(); });
    // Drawn and placed before the first read, so the page shows an empty library and the "no
    // paper" card while load() waits.
    showCards();
    placeCards();
    load();
}

void ExamsPage::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    placeCards();
}

void ExamsPage::placeCards() {
    // Compares the width left inside the margins: a page 1000 wide offers 1000 - 2 * 24 = 952.
    const bool sideBySide = width() - 2 * kPageMargin >= sideBySideWidth;
    m_cards->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (sideBySide) {
        // The shadow's left and right margins come on top of the 340, so they take nothing from
        // the card itself.
        m_libraryCard->setFixedWidth(kLibraryWidth + GlassCard::shadowMargins().left() +
                                     GlassCard::shadowMargins().right());
    } else {
        // setFixedWidth() set both limits, so both must be lifted or the stacked card would stay
        // as narrow as it was beside the detail.
        m_libraryCard->setMinimumWidth(0);
        m_libraryCard->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Side by side, AlignTop keeps the library from stretching to the height of the detail;
    // stacked, the empty alignment lets it fill its cell.
    m_cards->setAlignment(m_libraryCard, sideBySide ? Qt::AlignTop : Qt::Alignment());
}

void ExamsPage::say(const QString& message) {
    SnackBar::show(this, message);
}

QString ExamsPage::selectedId() const {
    return m_selected ? idOf(*m_selected) : QString();
}

void ExamsPage::showCards() {
    // The callbacks live in the widgets and hold the page through this guarded pointer, so they do
    // nothing once it is gone.
    QPointer<ExamsPage> self(this);
    replaceContent(m_library, exam_views::paperLibrary(m_papers, selectedId(), m_shownSelectedId,
                                                       [self](const QJsonObject& paper) {
                                                           if (self)
                                                               self->select(paper);
                                                       }));
    // Updated only after the library is drawn, because that call needs the previous id as well as
    // the new one.
    m_shownSelectedId = selectedId();
    if (!m_selected) {
        replaceContent(m_detail, exam_views::noPaperSelected());
        return;
    }
    exam_views::PaperDetailActions actions;
    // Turns a member coroutine into a plain callback. The returned task is dropped on purpose: a
    // QCoro task starts when called and runs on without its handle.
    auto run = [self](QCoro::Task<void> (ExamsPage::*action)()) {
        return [self, action] {
            if (self)
                (self.data()->*action)();
        };
    };
    auto move = [self](Workflow step) {
        return [self, step] {
            if (self)
                self->moveSelected(step);
        };
    };
    actions.print = run(&ExamsPage::printSelected);
    actions.submit = move(Workflow::Submit);
    actions.publish = move(Workflow::Publish);
    actions.reopen = move(Workflow::Reopen);
    actions.archive = move(Workflow::Archive);
    actions.deleteDraft = run(&ExamsPage::deleteSelected);
    actions.addSection = run(&ExamsPage::addSection);
    actions.addQuestion = run(&ExamsPage::addManualQuestion);
    actions.addFromBank = [self](const QJsonObject& row) {
        if (self)
            self->addFromBank(row);
    };
    actions.removeQuestion = [self](const QJsonObject& question) {
        if (self)
            self->removeQuestion(question);
    };
    // m_changing is handed over as a value of this moment, so the cards must be redrawn whenever
    // it flips, as ChangeLock does.
    const exam_views::PaperDetail detail{*m_selected, m_sections, m_questions,
                                         m_bank,      m_admin,    m_changing};
    replaceContent(m_detail, exam_views::paperDetail(detail, actions));
}

QCoro::Task<void> ExamsPage::load() {
    struct Loaded {
        bool admin = false;
        QJsonArray periods;
        QJsonArray papers;
    };
    // Collects everything in a Loaded of its own and leaves the page's members to the apply step.
    // The role is read first because periods() depends on it.
    Read<Loaded> read = []() -> QCoro::Task<Loaded> {
        exams::ExamService service;
        const Caller me = co_await Caller::read();
        Loaded loaded;
        loaded.admin = me.isAdmin();
        loaded.periods = co_await service.periods(loaded.admin);
        loaded.papers = co_await service.papers();
        co_return loaded;
    };
    Apply<Loaded> apply = [this](Loaded loaded) {
        m_admin = loaded.admin;
        m_periods = loaded.periods;
        m_papers = loaded.papers;
        // The selected paper shows its new status at once; its content follows below.
        if (m_selected) {
            // If the paper is missing from the new list, its old row stays selected and the check
            // further down skips reading its content.
            if (const std::optional<QJsonObject> again = rowWithId(m_papers, selectedId()))
                m_selected = *again;
        }
        showCards();
    };
    const bool loaded = co_await loadLatest<Loaded>(std::move(read), std::move(apply));
    if (!loaded)
        co_return;
    if (m_selected && rowWithId(m_papers, selectedId())) {
        const QJsonObject again = *m_selected;
        co_await select(again);
    }
}

QCoro::Task<void> ExamsPage::select(QJsonObject paper) {
    // Taken before the first wait, so a later select() or clearSelection() outdates it. If paper A
    // is clicked and then B, A's replies are dropped even when they arrive last.
    const LatestRequest::Ticket ticket = m_selects.next();
    try {
        exams::ExamService service;
        const QString id = idOf(paper);
        const QJsonArray sections = co_await service.sections(id);
        const QJsonArray questions = co_await service.questions(id);
        const QJsonObject period = rowOf(paper, QStringLiteral("assessment_periods"));
        const QString classId = textOf(period.value(QStringLiteral("class_id")));
        const QString subjectId = textOf(period.value(QStringLiteral("subject_id")));
        QJsonArray bank;
        // The bank is looked up by class and subject together; if either is missing from the
        // paper's period, it stays empty.
        if (!classId.isEmpty() && !subjectId.isEmpty())
            bank = co_await service.approvedQuestionBank(classId, subjectId);
        // One check after the last read is enough, because the members are only assigned below,
        // together and without a wait. The cards therefore never mix one paper with the questions
        // of another.
        if (!ticket.isLatest())
            co_return;
        m_selected = paper;
        m_sections = sections;
        m_questions = questions;
        m_bank = bank;
        showCards();
    } catch (const std::exception& error) {
        // A failure leaves the earlier selection in place, and one that belongs to an outdated
        // click is not reported.
        if (ticket.isLatest())
            say(FriendlyError::message(error));
    }
}

// Passes the held row on again: sections, questions and bank are read anew, while the paper's own
// row is only renewed by load().
QCoro::Task<void> ExamsPage::reselect() {
    if (m_selected) {
        const QJsonObject paper = *m_selected;
        co_await select(paper);
    }
}

void ExamsPage::clearSelection() {
    // Comes first so that a select() still waiting for its replies cannot bring the selection
    // back.
    m_selects.invalidate();
    m_selected.reset();
    m_sections = {};
    m_questions = {};
    m_bank = {};
    showCards();
}

// Sets m_changing and redraws when made, and undoes both when destroyed. As a local of a coroutine
// it lives across the waits and ends on each way out, errors included. It is a flag and not a
// count: the first lock to end clears it, so locks must not overlap.
class ExamsPage::ChangeLock {
public:
    explicit ChangeLock(ExamsPage* page)
        : m_page(page) {
        // The page may already be gone when a dialog's save callable makes its lock, and the
        // pointer is null then.
        if (!m_page)
            return;
        m_page->m_changing = true;
        m_page->showCards();
    }
    ~ChangeLock() {
        if (!m_page)
            return;
        m_page->m_changing = false;
        m_page->showCards();
    }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

private:
    // Guarded because the page can be destroyed while the coroutine that owns the lock is still
    // waiting.
    QPointer<ExamsPage> m_page;
};

QCoro::Task<void> ExamsPage::createPaper() {
    if (m_changing)
        co_return;
    if (m_periods.isEmpty()) {
        say(QStringLiteral("Create an assessment period first."));
        co_return;
    }
    QPointer<ExamsPage> self(this);
    // ask() only answers true or false, so the save callable leaves the new row here; shared
    // ownership keeps it alive for both sides.
    auto created = std::make_shared<QJsonObject>();
    ExamPaperDialog::Save create = [self, created](NewPaperInput typed) -> QCoro::Task<void> {
        // Taken when the save starts, so the page is not locked while the form is being filled in.
        const ChangeLock lock(self);
        *created = co_await exams::ExamService().createPaper(
            typed.periodId, typed.title, typed.paperCode, typed.instructions,
            exams::exam_rules::durationMinutesOf(typed.durationMinutes),
            exams::exam_rules::totalMarksOf(typed.totalMarks));
    };
    if (!co_await ExamPaperDialog::ask(this, m_periods, std::move(create)) || !self)
        co_return;
    say(QStringLiteral("Examination paper created."));
    co_await load();
    if (!self)
        co_return;
    // Selects the row from the reloaded library and not the create reply. If the list lacks the
    // paper, the selection stays as it was.
    if (const std::optional<QJsonObject> paper = rowWithId(m_papers, idOf(*created)))
        co_await select(*paper);
}

QCoro::Task<void> ExamsPage::moveSelected(Workflow step) {
    if (!m_selected || m_changing)
        co_return;
    // Copied before any wait, so the step goes to the paper that was selected at the press.
    const QString id = selectedId();
    PageAction move = [step, id]() -> QCoro::Task<void> {
        exams::ExamService service;
        switch (step) {
        case Workflow::Submit:
            co_await service.submitForReview(id);
            break;
        case Workflow::Publish:
            co_await service.publish(id);
            break;
        case Workflow::Reopen:
            co_await service.revertToDraft(id);
            break;
        case Workflow::Archive:
            co_await service.archive(id);
            break;
        }
    };
    // Lives until the coroutine ends, so the buttons stay held through load() below as well as
    // through the write.
    const ChangeLock lock(this);
    if (!co_await submitAction(std::move(move)))
        co_return;
    switch (step) {
    case Workflow::Submit:
        say(QStringLiteral("Paper submitted for administrator review."));
        break;
    case Workflow::Publish:
        say(QStringLiteral("Examination paper published."));
        break;
    case Workflow::Reopen:
        say(QStringLiteral("Paper reopened for editing."));
        break;
    case Workflow::Archive:
        say(QStringLiteral("Examination paper archived."));
        // The archived paper stays in the library, no longer selected.
        clearSelection();
        break;
    }
    // After an archive nothing is selected, so only the library is read; after the other steps
    // load() also renews the paper's row and content.
    co_await load();
}

QCoro::Task<void> ExamsPage::deleteSelected() {
    if (!m_selected || !m_admin || m_changing)
        co_return;
    const QString id = selectedId();
    QPointer<ExamsPage> self(this);
    const bool confirmed = co_await DialogBase::ask(
        this, QStringLiteral("Delete paper?"),
        QStringLiteral("This permanently removes the draft paper, sections and questions."),
        QStringLiteral("Delete"));
    if (!self || !confirmed)
        co_return;
    PageAction remove = [id]() -> QCoro::Task<void> {
        co_await exams::ExamService().deletePaper(id);
    };
    const ChangeLock lock(this);
    if (!co_await submitAction(std::move(remove)))
        co_return;
    say(QStringLiteral("Examination paper deleted."));
    // Must come before load(), which keeps the old row of a paper it no longer finds and would go
    // on showing the deleted one.
    clearSelection();
    co_await load();
}

QCoro::Task<void> ExamsPage::printSelected() {
    if (!m_selected)
        co_return;
    // Paper, questions and sections are copied together before the first wait, so the print stays
    // consistent if another paper is selected meanwhile.
    const QJsonObject paper = *m_selected;
    const QJsonArray questions = m_questions;
    const QJsonArray sections = m_sections;
    QPointer<ExamsPage> self(this);
    try {
        const QString school = co_await exams::ExamService().schoolName();
        if (!self)
            co_return;
        // Builds the document for whichever page format it is called with, from its own copies of
        // the data.
        const documents::DocumentPresenter::LayoutRequest layout =
            [paper, questions, school, sections](const QPageLayout& format) {
                return exams::ExamPaperPdfService::document(format, paper, questions, school,
                                                            sections);
            };
        const QString jobName = exams::exam_rules::printJobName(paper);
        co_await documentPresenter().printOnChosenFormat(jobName, layout, this);
    } catch (const std::exception& error) {
        if (self)
            say(FriendlyError::message(error));
    }
}

QCoro::Task<void> ExamsPage::addSection() {
    if (!m_selected || m_changing)
        co_return;
    const QString paperId = selectedId();
    // Number and title are worked out once, from the sections held when the dialog opens. The
    // suggestion starts from their count, for example 2 when two exist.
    const int sequenceNo = exams::exam_rules::nextSequenceNumber(m_sections);
    const QString suggested = exams::exam_rules::suggestedSectionTitle(int(m_sections.size()));
    QPointer<ExamsPage> self(this);
    ExamSectionDialog::Save add = [self, paperId,
                                   sequenceNo](NewSectionInput typed) -> QCoro::Task<void> {
        const ChangeLock lock(self);
        co_await exams::ExamService().addSection(paperId, typed.title, typed.instructions,
                                                 sequenceNo);
    };
    if (co_await ExamSectionDialog::ask(this, suggested, std::move(add)) && self)
        co_await reselect();
}

QCoro::Task<void> ExamsPage::addManualQuestion() {
    // A typed question is filed under a section picked in the dialog, so one must exist;
    // addFromBank() can do without.
    if (!m_selected || m_sections.isEmpty()) {
        say(QStringLiteral("Create a section first."));
        co_return;
    }
    if (m_changing)
        co_return;
    const QString paperId = selectedId();
    QPointer<ExamsPage> self(this);
    ExamQuestionDialog::Save add =
        [self, paperId](exams::exam_rules::ManualQuestionInput input) -> QCoro::Task<void> {
        // The page may have gone while the dialog was open, and the lines below read its
        // questions.
        if (!self)
            co_return;
        // Numbered as it is saved, from the questions as they are now.
        const exams::ExamQuestion question = exams::exam_rules::manualQuestion(
            paperId, exams::exam_rules::nextSequenceNumber(self->m_questions), input);
        const ChangeLock lock(self);
        co_await exams::ExamService().addQuestion(question);
    };
    if (!co_await ExamQuestionDialog::ask(this, m_sections, std::move(add)) || !self)
        co_return;
    say(QStringLiteral("Question added."));
    co_await reselect();
}

// Takes the row by value, because the lock's redraw replaces the widget that passed it in.
QCoro::Task<void> ExamsPage::addFromBank(QJsonObject bankRow) {
    if (!m_selected || m_changing)
        co_return;
    // The question goes to the first row of m_sections in the order it was read, or to no section
    // when there is none.
    std::optional<QString> firstSection;
    if (!m_sections.isEmpty())
        firstSection = idOf(m_sections.first().toObject());
    const exams::ExamQuestion question = exams::exam_rules::bankQuestion(
        selectedId(), firstSection, exams::exam_rules::nextSequenceNumber(m_questions), bankRow);
    PageAction add = [question]() -> QCoro::Task<void> {
        co_await exams::ExamService().addQuestion(question);
    };
    const ChangeLock lock(this);
    if (!co_await submitAction(std::move(add)))
        co_return;
    say(QStringLiteral("Question added from the approved Question Bank."));
    co_await reselect();
}

QCoro::Task<void> ExamsPage::removeQuestion(QJsonObject question) {
    if (!m_selected || m_changing)
        co_return;
    const QString id = idOf(question);
    PageAction remove = [id]() -> QCoro::Task<void> {
        co_await exams::ExamService().deleteQuestion(id);
    };
    // Covers reselect() too, so the buttons return only once the shortened list has been read.
    const ChangeLock lock(this);
    if (co_await submitAction(std::move(remove)))
        co_await reselect();
}

} // namespace velmora::app
