/*
 * Runs mark entry for a teaching assignment: it opens a period's sheet, keeps typed marks in a
 * device draft, and saves or submits them. Control goes from load through chooseAssignment and
 * openPeriod to restoreDraft; the first three write the current draft before the sheet is
 * replaced. m_sheet holds the marks, showPeriod and showReview build the widgets that show them,
 * and refresh brings buttons and figures up to date. The page can be deleted during a co_await, so
 * a coroutine that uses members afterwards tests a QPointer first.
 */
#include "app/features/marks/marks_page.h"

#include "app/core/assessment/mark_import.h"
#include "app/core/assessment/mark_rules.h"
#include "app/core/assessment/marks_draft_cleanup.h"
#include "app/core/assessment/marks_draft_service.h"
#include "app/core/assessment/marks_selection.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/performance_trace.h"
#include "app/core/common/shared_client.h"
#include "app/core/common/when_all.h"
#include "app/core/routing/session_return.h"
#include "app/features/marks/marks_grid.h"
#include "app/features/marks/marks_period_summary.h"
#include "app/features/marks/marks_restore_dialog.h"
#include "app/features/marks/marks_review_card.h"
#include "app/features/marks/sba_activity_page.h"
#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/import_file.h"
#include "app/widgets/import_preview.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/snack_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <functional>
#include <utility>

namespace velmora::app {

using assessment::mark_rules::textOf;

namespace {

// Takes the place of sheetAhead when no period is preferred, so chooseAssignment awaits the same
// pair of tasks in both cases.
QCoro::Task<std::optional<assessment::PeriodSheet>> noSheet() {
    co_return std::nullopt;
}

// The sheet of a period that is likely to open, read beside the list it is chosen from; none
// when the read fails (the period is read again when it opens, and its failure is shown then).
QCoro::Task<std::optional<assessment::PeriodSheet>> sheetAhead(QString periodId, QString classId,
                                                               QString yearId) {
    try {
        // The temporary service lives until the whole co_await expression is finished, so it is
        // still there when the read resumes.
        co_return co_await assessment::AssessmentService().periodSheet(periodId, classId, yearId);
    } catch (...) {
        co_return std::nullopt;
    }
}

const QString initialStatus =
    QStringLiteral("Changes are saved to the server only when you select Save marks.");
const QString draftSaved =
    QStringLiteral("Device draft saved. Select Save marks to sync with the school.");
const QString draftNotSaved =
    QStringLiteral("Device draft could not be saved. Keep this page open and retry Save marks.");

// An id that arrives as a JSON number becomes text here, so ids can be compared as strings
// whichever way a row carries them.
QString idOf(const QJsonValue& row) {
    const QJsonValue id = row.toObject().value(QStringLiteral("id"));
    return id.isString() ? id.toString() : assessment::mark_rules::plainNumber(id);
}

// Gives one entry per row in the order of the rows, with repeated ids kept.
QStringList idsOf(const QJsonArray& rows, const QString& key) {
    QStringList ids;
    for (const QJsonValue& row : rows)
        ids.append(textOf(row.toObject(), key));
    return ids;
}

QWidget* card(QWidget* content) {
    return new GlassCard(content, {QMargins(20, 18, 20, 18), {}, false, {}});
}

QWidget* messageCard(const QString& text) {
    return card(theme::label(text, theme::TextRole::Body, theme::Tone::Secondary));
}

QWidget* progress() {
    auto* bar = new QProgressBar;
    // An equal minimum and maximum makes QProgressBar show a busy bar without a percentage, as the
    // length of a read is not known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(240);
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->addStretch(1);
    layout->addWidget(bar);
    layout->addStretch(1);
    return holder;
}

} // namespace

MarksPage::MarksPage(std::optional<QString> periodId, QWidget* parent)
    : WorkspacePage(parent)
    , m_periodId(std::move(periodId))
    , m_statusText(initialStatus)
    , m_sbaButton(
          theme::button(QStringLiteral("SBA activity register"), theme::ButtonStyle::Outlined))
    , m_importButton(
          theme::button(QStringLiteral("Import CSV / Excel"), theme::ButtonStyle::Outlined))
    , m_saveButton(theme::button(QStringLiteral("Save marks")))
    , m_submitButton(
          theme::button(QStringLiteral("Submit for review"), theme::ButtonStyle::Outlined))
    , m_status(theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Secondary))
    , m_reviewHolder(new QVBoxLayout)
    , m_assignmentChoice(new QComboBox)
    , m_periodLabel(theme::label(QStringLiteral("Assessment period"), theme::TextRole::BodySmall,
                                 theme::Tone::Secondary))
    , m_periodChoice(new QComboBox)
    , m_periodDetails(new QVBoxLayout)
    , m_bodyHolder(new QVBoxLayout)
    , m_gridRows(MarksGrid::rowsBox()) {
    // The box outlives each grid put into it: showPeriod clears the body and builds a new grid,
    // and the sideways place would be lost if the box went with the old one.
    keepAcrossRedraws(m_gridRows, this);
    // Every edit starts this timer again, so a run of typing gives one write. Edits at 0, 150 and
    // 300 milliseconds lead to a single write at about 700.
    m_draftTimer.setSingleShot(true);
    m_draftTimer.setInterval(400);
    connect(&m_draftTimer, &QTimer::timeout, this, [this] { persistDraftLater(); });

    setSubtitle(QStringLiteral("Enter NaCCA-aligned results using the school’s 30% IAS + 70% "
                               "ETES model."));
    setActionsBesideFrom(breakpoint::row(1400));
    setFailureLook(Failure::SnackBar);
    for (QPushButton* action : {m_sbaButton, m_importButton, m_saveButton, m_submitButton})
        addAction(action);
    // What is typed goes to the device draft first; a save or an import runs to its end.
    setReload([this] {
        if (m_saving || m_importing)
            return;
        // The focused cell is noted before the load, because the redraw that follows removes the
        // cell itself.
        keepFocusThroughReload();
        load();
    });
    body()->setSpacing(16);
    body()->addWidget(m_status);
    m_reviewHolder->setContentsMargins(0, 0, 0, 0);
    body()->addLayout(m_reviewHolder);
    body()->addWidget(buildSelection());
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    body()->addLayout(m_bodyHolder);

    connect(m_sbaButton, &QPushButton::clicked, this, [this] { openSbaRegister(); });
    sendOnPress(m_importButton, [this] { return importMarks(); });
    sendOnPress(m_saveButton, [this] { return saveAll(); });
    sendOnPress(m_submitButton, [this] { return submit(); });
    // This signal also comes when code changes the index, which is why the fill functions block
    // it. The range test turns away -1, the index of a box with nothing chosen.
    connect(m_assignmentChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < m_assignments.size())
            chooseAssignment(m_assignments.at(index).toObject());
    });
    connect(m_periodChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < m_periods.size())
            openPeriod(m_periods.at(index).toObject());
    });
    // Whenever the application leaves the foreground, what is typed goes to the device.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    persistDraftLater();
            });
    // Sign-out deletes the user's drafts: write ours first, in that order.
    connect(&assessment::MarksDraftCleanup::instance(), &assessment::MarksDraftCleanup::starting,
            this, [this](const QString& userId) {
                if (userId == m_userId)
                    persistDraftLater();
            });

    // showPeriod comes first because refresh then sets up the widgets it has just made.
    showPeriod();
    refresh();
    // Without a backend (a page built on its own) there is nothing to load.
    if (hasSharedClient())
        load();
}

MarksPage::~MarksPage() {
    // The QPointer held by a draft write is not yet cleared while this body runs. The flag is what
    // keeps such a write from refreshing a page that is being taken down.
    m_closing = true;
    // The cells are taken now; the write finishes on its own after the page is gone.
    persistDraftLater();
}

QWidget* MarksPage::buildSelection() {
    m_assignmentChoice->setAccessibleName(QStringLiteral("Teaching assignment"));
    m_periodChoice->setAccessibleName(QStringLiteral("Assessment period"));
    // A long scope or period is cut short on a narrow page instead of widening it.
    for (QComboBox* choice : {m_assignmentChoice, m_periodChoice}) {
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choice->setMinimumContentsLength(12);
    }
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(theme::label(QStringLiteral("Teaching assignment"),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addWidget(m_assignmentChoice);
    layout->addSpacing(4);
    layout->addWidget(m_periodLabel);
    layout->addWidget(m_periodChoice);
    m_periodDetails->setContentsMargins(0, 8, 0, 0);
    m_periodDetails->setSpacing(14);
    layout->addLayout(m_periodDetails);
    return card(content);
}

// Without a period the status counts as open, so a true answer does not mean there is anything to
// edit. Callers that need a period test hasPeriod as well.
bool MarksPage::entryOpen() const {
    const QString status = m_sheet.hasPeriod() ? m_sheet.status() : QStringLiteral("open");
    return status == QLatin1String("open") && !m_saving && !m_importing;
}

// Empty until the user, the school and the period are all known, and then no draft is read or
// written. The coroutines also compare the key after a wait to learn whether the same sheet is
// still open.
QString MarksPage::draftKey() const {
    const QString periodId = m_sheet.periodId();
    if (m_userId.isEmpty() || m_schoolId.isEmpty() || periodId.isEmpty())
        return {};
    return assessment::MarksDraftService::key(m_userId, m_schoolId, periodId);
}

void MarksPage::message(const QString& text) {
    SnackBar::show(this, text);
}

// Takes an exception_ptr, so it serves a handler as well as a failure kept until after its handler
// has ended.
void MarksPage::fail(const std::exception_ptr& error) {
    message(FriendlyError::message(error));
}

QCoro::Task<void> MarksPage::load() {
    std::function<QCoro::Task<void>()> job = [this]() -> QCoro::Task<void> {
        QPointer<MarksPage> self(this);
        // The reload goes on after the frame's load, with the period of the assignment: the
        // page keeps its place until the period is shown again.
        const KeptScrollArea::Hold keeping(this);
        // The draft goes first because its key is made of the user, school and period, which the
        // load below is about to replace.
        co_await persistDraft();
        if (!self)
            co_return;
        // Carries the answers from the read to the apply step, so the read itself touches no
        // member of the page.
        struct Loaded {
            QString userId;
            QString schoolId;
            QJsonArray assignments;
            std::optional<QJsonObject> wanted;
        };
        // A reload opens the period that is open, not the one the page was opened with.
        const std::optional<QString> wantedId =
            m_sheet.hasPeriod() ? std::optional<QString>(m_sheet.periodId()) : m_periodId;
        Read<Loaded> read = [wantedId]() -> QCoro::Task<Loaded> {
            assessment::AssessmentService assessment;
            Loaded loaded;
            loaded.userId = assessment.signedInUserId();
            // The wanted period is read beside the assignments and kept only when there are any.
            const assessment::ScopesAndPeriod read = co_await assessment.scopesAndPeriod(wantedId);
            loaded.schoolId = read.schoolId;
            loaded.assignments = read.assignments;
            if (!read.assignments.isEmpty())
                loaded.wanted = read.period;
            co_return loaded;
        };
        // Filled by the apply step through a reference. That is valid because this coroutine,
        // which owns the variable, waits for loadLatest before it goes on.
        std::optional<QJsonObject> chosen;
        Apply<Loaded> apply = [this, &chosen](Loaded loaded) {
            m_userId = loaded.userId;
            m_schoolId = loaded.schoolId;
            m_assignments = loaded.assignments;
            // The choice falls in three steps, the later one winning: the assignment chosen
            // before, then the one that covers the wanted period, and the first of the list if
            // neither was found. With assignment 7 kept and a wanted period covered by 9,
            // assignment 9 is chosen.
            const QString keptId = idOf(m_assignment);
            for (const QJsonValue& row : m_assignments) {
                if (!keptId.isEmpty() && idOf(row) == keptId)
                    chosen = row.toObject();
            }
            const std::optional<QJsonObject> covering =
                loaded.wanted
                    ? assessment::marks_selection::scopeOfPeriod(m_assignments, *loaded.wanted)
                    : std::nullopt;
            if (covering)
                chosen = covering;
            if (!chosen && !m_assignments.isEmpty())
                chosen = m_assignments.first().toObject();
            m_assignment = chosen.value_or(QJsonObject());
            fillAssignments();
            // With no assignments the old periods and sheet must go too, or the page would still
            // show marks that belong to no choice.
            if (!chosen) {
                m_periods = QJsonArray();
                m_sheet.clear();
                fillPeriods();
                showPeriod();
            }
            refresh();
        };
        const bool loaded = co_await loadLatest<Loaded>(std::move(read), std::move(apply));
        if (!self || !loaded || !chosen)
            co_return;
        // The wanted id is passed on, so a reload comes back to the period that was open.
        co_await chooseAssignment(*chosen, wantedId);
    };
    const QString label = QStringLiteral("marks.load");
    co_await PerformanceTrace::measure(label, std::move(job));
}

// The arguments are taken by value: the combo box passes a temporary, which is gone by the time
// the coroutine resumes.
QCoro::Task<void> MarksPage::chooseAssignment(QJsonObject assignment,
                                              std::optional<QString> preferredPeriodId) {
    QPointer<MarksPage> self(this);
    // Written before the clear below, which drops both the typed cells and the period id that the
    // draft key needs.
    co_await persistDraft();
    if (!self)
        co_return;
    m_sheet.clear();
    m_assignment = assignment;
    // While this is set, showPeriod draws the busy bar and refresh disables both choices, so no
    // other assignment or period can be picked during the read.
    m_loadingPeriod = true;
    m_periods = QJsonArray();
    fillAssignments();
    fillPeriods();
    showPeriod();
    refresh();
    try {
        assessment::AssessmentService assessment;
        const QString classId = textOf(assignment, QStringLiteral("class_id"));
        const QString subjectId = textOf(assignment, QStringLiteral("subject_id"));
        const QString yearId = textOf(assignment, QStringLiteral("academic_year_id"));
        // The preferred period is read beside the list; it is shown only when the list holds it.
        QCoro::Task<std::optional<assessment::PeriodSheet>> ahead =
            preferredPeriodId ? sheetAhead(*preferredPeriodId, classId, yearId) : noSheet();
        // QCoro tasks start when they are called, so both reads are under way together: reads of
        // 300 and 200 milliseconds take about 300 and not 500.
        QCoro::Task<std::tuple<QJsonArray, std::optional<assessment::PeriodSheet>>> reads =
            whenAll(assessment.periodsForAssignment(classId, subjectId, yearId), std::move(ahead));
        const auto [periods, preferredSheet] = co_await std::move(reads);
        if (!self)
            co_return;
        m_periods = periods;
        fillPeriods();
        const std::optional<QJsonObject> period =
            assessment::marks_selection::periodToOpen(m_periods, preferredPeriodId);
        // The sheet read ahead fits one period only. If "12" was preferred but periodToOpen picks
        // "15", this stays empty and openPeriod reads "15" itself.
        std::optional<assessment::PeriodSheet> opening;
        if (period && preferredPeriodId && idOf(*period) == *preferredPeriodId)
            opening = preferredSheet;
        if (period)
            co_await openPeriod(*period, std::move(opening));
    } catch (...) {
        // Failures inside openPeriod are handled there, so what arrives here comes from reading
        // the list or choosing from it.
        if (self) {
            readAgainWhenBack(assignment, preferredPeriodId);
            fail(std::current_exception());
        }
    }
    if (!self)
        co_return;
    // An opened period is shown already, and may be typed into: its grid is not built again.
    if (m_loadingPeriod) {
        // Still set when there was no period to open or the list could not be read; left so, the
        // busy bar would never go away.
        m_loadingPeriod = false;
        showPeriod();
    }
    refresh();
}

// Shows the busy bar, takes the sheet that was read ahead or reads it now, and then draws it.
// Every way out on a living page clears m_loadingPeriod and refreshes, since the choices stay
// disabled otherwise.
QCoro::Task<void> MarksPage::openPeriod(QJsonObject period,
                                        std::optional<assessment::PeriodSheet> alreadyRead) {
    QPointer<MarksPage> self(this);
    co_await persistDraft();
    if (!self)
        co_return;
    // Cleared only after the draft write, which counts open review entries as something to keep.
    m_sheet.clearReview();
    m_loadingPeriod = true;
    showReview();
    showPeriod();
    refresh();
    try {
        // The period, its class's learners and their scores, in one round trip.
        const QString classId = textOf(m_assignment, QStringLiteral("class_id"));
        const QString yearId = textOf(m_assignment, QStringLiteral("academic_year_id"));
        assessment::PeriodSheet read;
        if (alreadyRead)
            read = *alreadyRead;
        else
            read =
                co_await assessment::AssessmentService().periodSheet(idOf(period), classId, yearId);
        if (!self)
            co_return;
        // With no period in the answer, the sheet is left as it was and drawn again.
        if (!read.period || m_assignment.isEmpty()) {
            m_loadingPeriod = false;
            showPeriod();
            refresh();
            co_return;
        }
        const QJsonArray components = assessment::MarksSheet::displayOrder(
            read.period->value(QStringLiteral("assessment_components")).toArray());
        m_sheet.open(*read.period, components, read.learners, read.scores);
        // Must be cleared before showPeriod, which would draw the busy bar instead of the grid.
        m_loadingPeriod = false;
        // Filled again after the sheet is open, because the box marks the row whose id is the
        // sheet's period.
        fillPeriods();
        showPeriod();
        showReview();
        refresh();
        // Comes after refresh, which decides whether the cells are enabled; the grid gives no
        // focus to a disabled cell.
        giveFocusBackAfterReload();
        // Comes last, since the draft key needs the open period and the question is asked over a
        // sheet that is already drawn.
        co_await restoreDraft();
    } catch (...) {
        if (!self)
            co_return;
        m_loadingPeriod = false;
        showPeriod();
        refresh();
        readAgainWhenBack(m_assignment, idOf(period));
        fail(std::current_exception());
    }
}

void MarksPage::readAgainWhenBack(const QJsonObject& assignment,
                                  const std::optional<QString>& periodId) {
    // A read that failed for want of a session the server ended: the class chosen meanwhile and
    // its period are read again once the account is back, unless another was chosen since.
    if (!SessionReturn::instance().awaited() || assignment.isEmpty())
        return;
    SessionReturn::instance().whenBack(this, [this, assignment, periodId] {
        // A period opened in the meantime also stops the second read, so marks on screen are not
        // replaced by it.
        if (idOf(m_assignment) == idOf(assignment) && !m_sheet.hasPeriod())
            chooseAssignment(assignment, periodId);
    });
}

// Takes a copy of the unsaved cells and writes it under the current key. The job uses its own
// copies, so it can finish after another period is opened or the page is gone.
QCoro::Task<void> MarksPage::persistDraft() {
    // This write covers whatever the timer was waiting to store.
    m_draftTimer.stop();
    const QString key = draftKey();
    // With nothing unsaved and nothing to review there is no write, and a draft already on the
    // device is left alone.
    if (key.isEmpty() || (m_sheet.unsavedKeys().isEmpty() && m_sheet.reviewEntries().isEmpty()))
        co_return;
    // Taken now, before anything is awaited: the newest request's cells win.
    const QJsonObject cells = m_sheet.draftCells();
    const QString userId = m_userId;
    const QPointer<MarksPage> self(this);
    SerialTasks::Job write = [key, cells, userId, self]() -> QCoro::Task<void> {
        try {
            // A draft is never written for another user than the one who typed it.
            if (assessment::AssessmentService().signedInUserId() == userId) {
                assessment::MarksDraftService drafts;
                co_await drafts.write(key, cells);
            }
            // The status is changed only if the same draft is still open: a write for period A
            // that ends after period B was opened says nothing on B's page.
            if (self && !self->m_closing && self->draftKey() == key) {
                self->m_statusText = draftSaved;
                self->refresh();
            }
        } catch (...) {
            // The failure ends here as a status text and is not thrown on, so a save that awaits
            // this write still sends its marks.
            if (self && !self->m_closing) {
                self->m_statusText = draftNotSaved;
                self->refresh();
            }
        }
    };
    // Every draft write goes through m_draftWrites, which saveAll waits for before it deletes the
    // draft.
    co_await m_draftWrites.run(std::move(write));
}

// Starts the write without waiting for it, for slots and the destructor, which cannot await. The
// cells are already copied when this returns, because a QCoro task runs at once up to its first
// wait.
void MarksPage::persistDraftLater() {
    persistDraft();
}

QCoro::Task<void> MarksPage::restoreDraft() {
    // Kept for the comparison after the dialog: the answer applies to this draft only.
    const QString key = draftKey();
    if (key.isEmpty())
        co_return;
    QPointer<MarksPage> self(this);
    std::optional<QJsonObject> draft;
    try {
        assessment::MarksDraftService drafts;
        draft = co_await drafts.read(key);
    } catch (...) {
        if (self)
            message(
                QStringLiteral("Your device draft could not be read. Server marks are unchanged."));
        co_return;
    }
    if (!self || !draft || !draft->value(QStringLiteral("cells")).isObject())
        co_return;
    // The draft stays on the device, so it is offered again once the period is open for entry.
    if (m_sheet.status() != QLatin1String("open")) {
        message(QStringLiteral("A device draft exists, but this assessment is locked. Ask your "
                               "administrator to reopen it before editing."));
        co_return;
    }
    const MarksRestoreDialog::Answer answer = co_await MarksRestoreDialog::ask(this);
    // An answer of None leaves the draft for the next time. A different key means another period
    // was opened while the question stood, and these cells do not belong to it.
    if (!self || answer == MarksRestoreDialog::Answer::None || draftKey() != key)
        co_return;
    if (answer == MarksRestoreDialog::Answer::Discard) {
        try {
            assessment::MarksDraftService drafts;
            co_await drafts.deleteDraft(key);
        } catch (...) {
            if (self)
                fail(std::current_exception());
        }
        co_return;
    }
    // The stored draft is not deleted here. It goes once the marks are saved or the last review is
    // settled, so closing the page now loses nothing.
    m_sheet.restoreDraft(draft->value(QStringLiteral("cells")).toObject());
    m_statusText = QStringLiteral("Draft restored. Review entries, then select Save marks.");
    if (m_grid)
        m_grid->refreshTexts();
    showReview();
    refresh();
}

// Settles one reviewed cell with either the draft's value or the other one, then brings the stored
// draft into line with what is left. Of two entries, settling the first writes the draft again;
// settling the second deletes it if no cell is unsaved by then.
QCoro::Task<void> MarksPage::resolveReview(QString key, bool useDraftValue) {
    if (!entryOpen())
        co_return;
    m_sheet.resolveReview(key, useDraftValue);
    if (m_grid)
        m_grid->refreshTexts();
    showReview();
    refresh();
    const QString draft = draftKey();
    if (m_sheet.unsavedKeys().isEmpty() && m_sheet.reviewEntries().isEmpty() && !draft.isEmpty()) {
        try {
            assessment::MarksDraftService drafts;
            co_await drafts.deleteDraft(draft);
        } catch (...) {
            // Nothing is left to keep; a stale draft only offers saved marks again.
        }
        co_return;
    }
    persistDraftLater();
}

QCoro::Task<void> MarksPage::importMarks() {
    if (m_importing || m_saving || !m_sheet.hasPeriod())
        co_return;
    QPointer<MarksPage> self(this);
    // Makes entryOpen false, and the refresh disables the cells, so nothing can be typed while the
    // file is picked and confirmed.
    m_importing = true;
    refresh();
    try {
        const std::optional<TabularRows> rows = co_await pickImportRows(this);
        if (self && rows) {
            const QList<TabularRecord> records = TabularImport::records(
                *rows, assessment::mark_import::columns(), assessment::mark_import::columns());
            // The cells are worked out before the question is asked, but the sheet is not changed
            // until the user confirms.
            const QList<std::pair<QString, QString>> cells =
                assessment::mark_import::cells(records, m_sheet);
            const QString periodId = m_sheet.periodId();
            const QString preview =
                QStringLiteral("These marks replace the shown learners’ entries in your local "
                               "draft. Blank values become missing marks. Nothing is sent until "
                               "Save marks.");
            const bool confirmed = co_await confirmImport(this, records, preview);
            // The ids are compared because the cells were worked out for the period that was open
            // when the file was read.
            if (self && confirmed && m_sheet.periodId() == periodId) {
                // The sheet is edited directly and not through cellEdited, so the timer is not
                // started for each cell; one draft write follows them all.
                for (const auto& [key, text] : cells)
                    m_sheet.edit(key, text);
                if (m_grid)
                    m_grid->refreshTexts();
                refresh();
                co_await persistDraft();
            }
        }
    } catch (...) {
        if (self)
            fail(std::current_exception());
    }
    if (!self)
        co_return;
    // Reached after a cancelled choice and after a failure too. If it were skipped, entry would
    // stay locked.
    m_importing = false;
    refresh();
}

void MarksPage::openSbaRegister() {
    // The test of m_sbaPage allows one register at a time.
    if (!m_sheet.hasPeriod() || m_saving || m_loadingPeriod || m_sbaPage)
        return;
    // Closing the register reads the period again and replaces the sheet, so open changes have to
    // be settled before it is shown.
    if (!m_sheet.unsavedKeys().isEmpty() || !m_sheet.reviewEntries().isEmpty()) {
        message(QStringLiteral(
            "Save and resolve your Mark Entry changes before opening the SBA register."));
        return;
    }
    const QJsonObject period = m_sheet.period();
    QStringList names;
    // Gives the register a heading of class, subject and term in this order, joined by a middle
    // dot.
    for (const char* embedded : {"classes", "subjects", "terms"})
        names.append(
            textOf(period.value(QLatin1String(embedded)).toObject(), QStringLiteral("name")));
    const QString periodId = m_sheet.periodId();
    m_sbaPage = new SbaActivityPage(periodId, names.join(QStringLiteral(" · ")));
    showOver(m_sbaPage);
    connect(m_sbaPage, &SbaActivityPage::closed, this, [this, periodId] {
        // The pointer is set to null below, so a repeated signal closes nothing twice. deleteLater
        // is needed because the register is still sending its signal while this runs.
        if (m_sbaPage) {
            closeOver(m_sbaPage);
            m_sbaPage->deleteLater();
            m_sbaPage = nullptr;
        }
        refresh();
        // Marks the register transferred reach mark entry only through the backend.
        if (m_sheet.hasPeriod() && m_sheet.periodId() == periodId)
            openPeriod(m_sheet.period());
    });
    refresh();
}

// The sheet takes the text first, since refresh works out the totals and the unsaved count from
// it. The cell's own text is not set again, so the cursor stays where the user is typing.
void MarksPage::cellEdited(const QString& key, const QString& text) {
    m_sheet.edit(key, text);
    m_statusText = QStringLiteral("Unsaved marks — saving a device draft…");
    refresh();
    m_draftTimer.start();
}

// Runs an action with m_saving set around it, which closes entry and disables the choices. The
// callback tests the page because it can be gone when the action ends.
QCoro::Task<void> MarksPage::whileSaving(PageAction action) {
    const QPointer<MarksPage> self(this);
    co_await submitAction(std::move(action), [self](bool saving) {
        if (!self)
            return;
        self->m_saving = saving;
        self->refresh();
    });
}

QCoro::Task<void> MarksPage::saveAll() {
    if (!m_sheet.hasPeriod() || m_sheet.unsavedKeys().isEmpty() || m_saving)
        co_return;
    const QString status = m_sheet.status();
    if (status != QLatin1String("open")) {
        message(QStringLiteral("This assessment is ") + status +
                QStringLiteral(" and cannot be edited."));
        co_return;
    }
    // The batch is checked as a whole: one refused cell means that no row is sent.
    const assessment::MarksSheet::SaveBatch batch = m_sheet.saveRows();
    if (!batch.refusal.isEmpty()) {
        message(batch.refusal);
        // The refused cell takes the focus in view, wherever the user had scrolled to.
        if (m_grid)
            m_grid->focusCell(batch.refusedKey);
        co_return;
    }
    // The rows are copied into the action, so what is sent is exactly what was checked above.
    PageAction save = [this, rows = batch.rows]() -> QCoro::Task<void> {
        assessment::AssessmentService assessment;
        QPointer<MarksPage> self(this);
        // Taken before the first wait, so that acceptSaved later settles the cells that were sent
        // and no others.
        const QStringList sentKeys = m_sheet.unsavedKeys();
        const QString periodId = m_sheet.periodId();
        // With the draft on the device first, the marks survive a save that fails or an
        // application that ends halfway.
        co_await persistDraft();
        if (!self)
            co_return;
        QJsonObject stored;
        // The exception is carried out of its handler because C++ allows no co_await inside a
        // catch block, and learnOwnWrites has to be awaited before it is thrown again.
        std::exception_ptr saveFailure;
        try {
            stored = co_await assessment.saveMarksBatch(periodId, rows);
        } catch (...) {
            saveFailure = std::current_exception();
        }
        if (!self)
            co_return;
        if (saveFailure) {
            // The answer may have been lost after the backend stored the batch: the cells learn
            // what is stored now, so the next save is not refused against this very write.
            co_await learnOwnWrites(periodId, rows);
            std::rethrow_exception(saveFailure);
        }
        // The stored state of every cell sent, with its new timestamp: from here on the cells
        // are saved, whether or not the marks can be read back.
        m_sheet.acceptSaved(stored, sentKeys);
        // Kept apart from a failed save: the marks are already stored, so the draft is still
        // cleared and only the closing message tells of the failure.
        std::exception_ptr rereadFailure;
        try {
            const QStringList learnerIds = idsOf(m_sheet.learners(), QStringLiteral("student_id"));
            const QStringList componentIds = idsOf(m_sheet.components(), QStringLiteral("id"));
            const QJsonArray reread =
                co_await assessment.scores(periodId, learnerIds, componentIds);
            if (!self)
                co_return;
            m_sheet.replaceScoreRows(reread);
        } catch (...) {
            rereadFailure = std::current_exception();
        }
        if (!self)
            co_return;
        // A draft write still under way could otherwise finish after the deletion and bring the
        // old draft back.
        co_await m_draftWrites.idle();
        if (!self)
            co_return;
        const QString key = draftKey();
        // A cell that is still under review or unsaved exists only here and in the draft, so the
        // draft is kept for it.
        if (!key.isEmpty() && m_sheet.reviewEntries().isEmpty() &&
            m_sheet.unsavedKeys().isEmpty()) {
            assessment::MarksDraftService drafts;
            co_await drafts.deleteDraft(key);
        }
        if (!self)
            co_return;
        m_statusText = QStringLiteral("All marks saved to the school.");
        if (m_grid)
            m_grid->refreshTexts();
        if (rereadFailure)
            fail(rereadFailure);
        else
            message(QStringLiteral("Marks saved successfully."));
    };
    co_await whileSaving(std::move(save));
}

QCoro::Task<void> MarksPage::learnOwnWrites(QString periodId, QJsonArray sentRows) {
    QPointer<MarksPage> self(this);
    try {
        const QStringList learnerIds = idsOf(m_sheet.learners(), QStringLiteral("student_id"));
        const QStringList componentIds = idsOf(m_sheet.components(), QStringLiteral("id"));
        assessment::AssessmentService assessment;
        const QJsonArray stored = co_await assessment.scores(periodId, learnerIds, componentIds);
        // The sheet gets both the rows that were sent and those stored now, and only while the
        // same period is open, as they mean nothing to another one.
        if (self && m_sheet.periodId() == periodId)
            m_sheet.learnOwnWrites(sentRows, stored);
    } catch (...) {
        // Not readable either: the save's own failure is what the teacher is told.
    }
}

// Saves first if anything is unsaved, then hands the period in and opens it again. The second step
// runs only on a sheet with nothing unsaved and nothing to review.
QCoro::Task<void> MarksPage::submit() {
    if (!m_sheet.hasPeriod() || m_saving)
        co_return;
    if (!m_sheet.complete()) {
        message(QStringLiteral(
            "Complete all required Class Score and Examination marks before submitting."));
        co_return;
    }
    QPointer<MarksPage> shown(this);
    if (!m_sheet.unsavedKeys().isEmpty()) {
        // saveAll returns nothing, so its success is read from the sheet: unsaved keys that remain
        // below mean it was refused or failed, and the user has been told already.
        co_await saveAll();
        if (!shown)
            co_return;
    }
    if (!m_sheet.unsavedKeys().isEmpty() || !m_sheet.reviewEntries().isEmpty())
        co_return;
    // The period is copied, because the sheet it comes from is filled anew by openPeriod inside
    // this action.
    PageAction hand = [this, period = m_sheet.period()]() -> QCoro::Task<void> {
        assessment::AssessmentService assessment;
        QPointer<MarksPage> self(this);
        const QString periodId = idOf(period);
        co_await assessment.submitPeriod(periodId);
        if (!self)
            co_return;
        // Read again so that the sheet takes the status the backend now gives the period, from
        // which entryOpen decides whether cells can be edited.
        co_await openPeriod(period);
        if (!self)
            co_return;
        message(QStringLiteral("Assessment submitted for review."));
    };
    co_await whileSaving(std::move(hand));
}

void MarksPage::fillAssignments() {
    // Clearing, adding and selecting would each emit currentIndexChanged and start
    // chooseAssignment, which calls this function again.
    const QSignalBlocker quiet(m_assignmentChoice);
    m_assignmentChoice->clear();
    int current = -1;
    for (qsizetype i = 0; i < m_assignments.size(); ++i) {
        const QJsonObject row = m_assignments.at(i).toObject();
        // One item is added per row in the same order, so the index of the box is also the index
        // into m_assignments.
        m_assignmentChoice->addItem(assessment::marks_selection::scopeLabel(row));
        if (!m_assignment.isEmpty() && idOf(row) == idOf(m_assignment))
            current = int(i);
    }
    // Set even when it is -1, because QComboBox selects the first item added to an empty box by
    // itself.
    m_assignmentChoice->setCurrentIndex(current);
}

void MarksPage::fillPeriods() {
    const QSignalBlocker quiet(m_periodChoice);
    m_periodChoice->clear();
    int current = -1;
    const QString openId = m_sheet.periodId();
    for (qsizetype i = 0; i < m_periods.size(); ++i) {
        const QJsonObject row = m_periods.at(i).toObject();
        m_periodChoice->addItem(assessment::marks_selection::periodLabel(row));
        if (!openId.isEmpty() && idOf(row) == openId)
            current = int(i);
    }
    // With no period open this is -1, so picking the first period counts as a change and opens it.
    // Had the box stood at 0, that pick would emit nothing.
    m_periodChoice->setCurrentIndex(current);
}

// Remembers the focused cell by its key and not by its pointer, since the reload builds new fields
// and the key, made of learner and component, stays the same. Focus anywhere else is not
// remembered.
void MarksPage::keepFocusThroughReload() {
    m_focusBeforeReload.reset();
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const std::optional<QString> key = m_grid ? m_grid->cellKeyOf(field) : std::nullopt;
    if (!key)
        return;
    m_focusBeforeReload = {*key, field->cursorPosition()};
    // Not passed on down the page's order as the cell goes, to a control the next Tab leaves.
    setFocus(Qt::OtherFocusReason);
}

void MarksPage::giveFocusBackAfterReload() {
    // Taken and emptied in one step, so a later opening of a period does not move the focus again.
    const std::optional<std::pair<QString, int>> cell = std::exchange(m_focusBeforeReload, {});
    // The page itself was given the focus for the time of the reload. If something else has it by
    // now, the user moved on and it is left there.
    if (cell && m_grid && QApplication::focusWidget() == this)
        m_grid->giveFocusBack(cell->first, cell->second);
}

// Builds the summary and the body anew from the sheet. A new grid starts with its cells enabled,
// so each call is followed by refresh, which closes them where entry is not open.
void MarksPage::showPeriod() {
    parts::clearLater(m_periodDetails);
    parts::clearLater(m_bodyHolder);
    // Both pointers are emptied because the widgets are on their way out; the other methods test
    // them before use, as some states have no grid.
    m_grid = nullptr;
    m_summary = nullptr;
    if (m_sheet.hasPeriod()) {
        m_summary = new MarksPeriodSummary(m_sheet, m_assignment);
        m_periodDetails->addWidget(m_summary);
    }
    // Loading is tested first, so the old period's grid is not shown while the next one is read,
    // although its summary can still stand above.
    if (m_loadingPeriod) {
        m_bodyHolder->addWidget(progress());
    } else if (!m_sheet.hasPeriod()) {
        m_bodyHolder->addWidget(messageCard(QStringLiteral(
            "Select a teaching assignment and assessment period to begin. School admins can also "
            "select existing periods without a teacher assignment.")));
    } else if (m_sheet.learners().isEmpty()) {
        m_bodyHolder->addWidget(messageCard(QStringLiteral(
            "No learners are enrolled in this class for the selected academic year.")));
    } else {
        // The grid keeps a reference to m_sheet and not a copy, so it shows edits made to the
        // sheet once its refresh methods are called.
        m_grid = new MarksGrid(m_sheet, m_gridRows);
        connect(m_grid, &MarksGrid::edited, this, &MarksPage::cellEdited);
        m_bodyHolder->addWidget(card(m_grid));
    }
}

void MarksPage::showReview() {
    parts::clearLater(m_reviewHolder);
    if (m_sheet.reviewEntries().isEmpty())
        return;
    // The card is told once, when it is built, whether entry is open; refresh does not reach it
    // later.
    auto* review = new MarksReviewCard(m_sheet, entryOpen());
    connect(review, &MarksReviewCard::resolved, this,
            [this](const QString& key, bool useDraftValue) { resolveReview(key, useDraftValue); });
    m_reviewHolder->addWidget(review);
}

// Sets buttons, choices and figures from the sheet and the three flags without building widgets,
// so it can run after each keystroke. Any change to m_saving, m_importing or m_loadingPeriod needs
// a call to it before it shows.
void MarksPage::refresh() {
    const bool open = entryOpen();
    const bool hasPeriod = m_sheet.hasPeriod();
    m_sbaButton->setEnabled(hasPeriod && !m_saving && !m_loadingPeriod);
    // entryOpen already covers a running save or import, so only the loading flag is added here.
    m_importButton->setEnabled(hasPeriod && open && !m_loadingPeriod);
    m_status->setText(m_statusText);
    m_saveButton->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save marks"));
    m_saveButton->setEnabled(hasPeriod && open && !m_sheet.unsavedKeys().isEmpty());
    m_submitButton->setVisible(hasPeriod && open);
    // The button stays visible but disabled while marks are missing, and is hidden once the period
    // is no longer open for entry.
    m_submitButton->setEnabled(m_sheet.complete());
    const bool choosing = !m_loadingPeriod && !m_saving && !m_importing;
    m_assignmentChoice->setEnabled(choosing);
    m_periodChoice->setEnabled(choosing);
    m_periodLabel->setVisible(!m_periods.isEmpty());
    m_periodChoice->setVisible(!m_periods.isEmpty());
    if (m_summary)
        m_summary->refreshCounts();
    if (m_grid) {
        m_grid->setEditable(open);
        m_grid->refreshFigures();
    }
}

// The filter is placed here and not in the constructor, because the page may not yet stand in its
// final window then. If it is later shown in another window, the filter moves there.
void MarksPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* shown = window();
    if (shown != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = shown;
        shown->installEventFilter(this);
    }
}

bool MarksPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow) {
        const QEvent::Type type = event->type();
        // This event also comes when a window is maximised or restored, so the state itself is
        // tested.
        const bool minimised = type == QEvent::WindowStateChange &&
                               m_watchedWindow->windowState().testFlag(Qt::WindowMinimized);
        // Losing activation to another window of the same application leaves the application
        // active, so the handler in the constructor would miss it. The event is only observed and
        // goes on to the base class.
        if (type == QEvent::WindowDeactivate || type == QEvent::Close || minimised)
            persistDraftLater();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::app
