/*
 * Keeps one mock sitting as page state (record, results, progress rows and typed marks) and draws
 * the chosen section from it. A user's action goes through a coroutine that first asks about
 * unsaved marks where they would be lost, then runs its server call through operation(), which
 * switches m_busy. Records that arrive go through install(), which also resets the mark texts and
 * m_dirty, and render() then rebuilds the widgets. Since the page can be destroyed during any
 * wait, code that resumes checks a QPointer before it touches members.
 */
#include "app/features/mocks/mock_sitting_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/exams/mock_data.h"
#include "app/features/mocks/mock_widgets.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page/page_header.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/errors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

namespace velmora::app {

namespace {

// Caps the reason field in the reopen dialog; QLineEdit cuts off whatever is typed or pasted
// beyond it.
constexpr int kMaxReason = 500;

// m_paperId and m_learnerId hold ids as this returns them and are compared with it again, so an id
// taken from a row by another route might not match.
QString field(const QJsonObject& row, const char* key) {
    return textOf(row.value(QLatin1String(key)));
}

// The revisions of a record and of the results read with it, compared as they came.
bool sameRevision(const QJsonObject& record, const QJsonObject& results) {
    // JSON values are compared with their type, so the number 7 and the text "7" count as
    // different. A reply without a "sitting" object yields an undefined revision, which equals
    // only another undefined one.
    return results.value(QStringLiteral("sitting")).toObject().value(QStringLiteral("revision")) ==
           record.value(QStringLiteral("revision"));
}

// The style is fixed when the button is made, so a new selection shows only after render() has
// built the chips again.
QPushButton* chip(const QString& text, bool selected) {
    return theme::button(text,
                         selected ? theme::ButtonStyle::Filled : theme::ButtonStyle::Outlined);
}

// Runs a call later on the event loop, so a control is never rebuilt inside its own signal.
template <typename Call> void later(QObject* context, Call call) {
    // With context as receiver, Qt drops the pending call if that object is destroyed first; this
    // is why callers may capture a plain this as long as they also pass it as context.
    QTimer::singleShot(0, context, std::move(call));
}

} // namespace

MockSittingPage::MockSittingPage(QString sittingId, exams::MockService service, QWidget* parent)
    : WorkspacePage(parent)
    , m_sittingId(std::move(sittingId))
    , m_service(service)
    , m_busyBar(busyBar())
    , m_error(mock_widgets::errorLine())
    , m_retry(theme::button(QStringLiteral("Retry"), theme::ButtonStyle::Outlined))
    , m_content(new QVBoxLayout) {
    // Shown over the list of sittings rather than reached by a route, the page names itself.
    setWindowTitle(QStringLiteral("Mock examination"));
    QToolButton* back = parts::iconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"),
                                          theme::Tone::Accent);
    header()->addLeadingTool(back);

    QVBoxLayout* column = body();
    column->setSpacing(12);
    // The busy bar, error line and Retry button are placed beside m_content rather than in it, so
    // they outlive each rebuild by render() and can be used before any record has arrived.
    column->addWidget(m_busyBar);
    m_content->setSpacing(12);
    column->addLayout(m_content);
    column->addWidget(m_error);
    column->addWidget(m_retry, 0, Qt::AlignLeft);

    connect(back, &QToolButton::clicked, this, [this] { leave(); });
    sendOnPress(m_retry, [this] { return load(); });
    // m_busy starts out true, so this first pass shows the bar and hides Retry before the initial
    // read begins.
    refreshControls();
    load();
}

// Empty until the first record arrives, so loops over it simply do nothing.
QList<QJsonObject> MockSittingPage::learners() const {
    return m_record ? exams::MockData::rows(m_record->value(QStringLiteral("learners")))
                    : QList<QJsonObject>();
}

QList<QJsonObject> MockSittingPage::papers() const {
    return m_record ? exams::MockData::rows(m_record->value(QStringLiteral("papers")))
                    : QList<QJsonObject>();
}

// Searches the current record each time instead of keeping a row, so the answer cannot go stale
// after install(). None means there is no record yet or m_paperId matches no paper in it; callers
// must handle both.
std::optional<QJsonObject> MockSittingPage::paper() const {
    for (const QJsonObject& row : papers()) {
        if (field(row, "id") == m_paperId)
            return row;
    }
    return std::nullopt;
}

// JSON numbers are doubles, hence the conversion. The 0 without a record is only a filler, as the
// writes shown here start from a loaded record.
int MockSittingPage::revision() const {
    return m_record ? int(m_record->value(QStringLiteral("revision")).toDouble()) : 0;
}

// Speaks for the sitting as a whole: every status other than "draft" locks it. Whether this user
// may enter marks for one paper is the separate can_enter flag, and both must hold before marks
// can be typed or saved.
bool MockSittingPage::writable() const {
    return m_record && field(*m_record, "status") == QLatin1String("draft");
}

bool MockSittingPage::isAdmin() const {
    return m_record && m_record->value(QStringLiteral("is_admin")).toBool();
}

// Both callbacks may be called after the page has gone, so each checks its own guarded pointer.
// Turning busy on or off calls refreshControls() and not render(), which would replace the field
// the user is typing in.
SubmitFeedback MockSittingPage::operationFeedback() {
    QPointer<MockSittingPage> self(this);
    return {[self](bool busy) {
                if (!self)
                    return;
                self->m_busy = busy;
                self->refreshControls();
            },
            [self](const QString& message) {
                if (self)
                    mock_widgets::showError(self->m_error, message);
            }};
}

// The result tells whether the action succeeded; saveMarks() relies on it, through write(), before
// it announces a save.
QCoro::Task<bool> MockSittingPage::operation(PageAction action) {
    co_return co_await submit(this, operationFeedback(), std::move(action));
}

// Serves the first read, Retry and Refresh alike. Agreeing to discard clears nothing yet: the
// typed marks and m_dirty stay until install() runs, so a reload that fails still leaves the edits
// in place.
QCoro::Task<void> MockSittingPage::load() {
    QPointer<MockSittingPage> self(this);
    const bool discarded = co_await discard();
    if (!discarded || !self)
        co_return;
    // The service and id are copied into the action so that its calls need nothing from the page,
    // which may disappear between the two reads.
    PageAction read = [self, service = m_service, id = m_sittingId]() mutable -> QCoro::Task<void> {
        const QJsonObject record = co_await service.sittingRegister(id);
        if (!self)
            co_return;
        const QJsonObject results = co_await service.results(id);
        if (!self)
            co_return;
        // Checked before anything is stored. If the record came with revision 7 and the results
        // with 8, the page keeps what it had and shows the sentence instead of mixing the two.
        if (!sameRevision(record, results))
            throw FormatError(QStringLiteral("The mock changed while loading. Refresh to see the "
                                             "latest marks and results."));
        self->install(record);
        self->m_results = results;
        self->m_progress = QJsonArray();
    };
    co_await operation(std::move(read));
    if (self)
        render();
}

// Makes a record the page's state and drops all typed marks, so callers must have asked about
// unsaved ones or just saved them. Called with the record already held, it puts the fields back to
// the last marks received.
void MockSittingPage::install(const QJsonObject& record) {
    m_markTexts.clear();
    m_record = record;
    const QList<QJsonObject> paperRows = papers();
    // The selection survives a reload when its paper still exists; otherwise the first paper takes
    // over, or an empty id when there are none. With papers A and B and B selected, a record
    // holding only A moves the selection to A. This must come before fillControllers(), which
    // picks marks by m_paperId.
    if (!paper())
        m_paperId = paperRows.isEmpty() ? QString() : field(paperRows.first(), "id");
    const QList<QJsonObject> learnerRows = learners();
    const bool learnerKept =
        std::any_of(learnerRows.begin(), learnerRows.end(), [this](const QJsonObject& row) {
            return field(row, "student_id") == m_learnerId;
        });
    if (!learnerKept)
        m_learnerId = learnerRows.isEmpty() ? QString() : field(learnerRows.first(), "student_id");
    fillControllers();
    m_dirty = false;
}

// Needs m_record to be set and m_paperId to be settled. Only the selected paper's marks are held
// as text, so changing the paper means filling them again.
void MockSittingPage::fillControllers() {
    const QList<QJsonObject> marks =
        exams::MockData::rows(m_record->value(QStringLiteral("marks")));
    for (const QJsonObject& learner : learners()) {
        const QString key = field(learner, "student_id");
        QString text;
        for (const QJsonObject& mark : marks) {
            if (field(mark, "paper_id") == m_paperId && field(mark, "student_id") == key) {
                text = exams::MockData::fieldText(mark.value(QStringLiteral("raw_score")));
                break;
            }
        }
        // Learners without a mark get an entry too, with empty text. If S1 has a mark for this
        // paper and S2 has none, the map holds S1's score and an empty string for S2.
        m_markTexts.insert(key, text);
    }
}

QCoro::Task<bool> MockSittingPage::mayLeave() {
    if (m_busy)
        co_return false;
    co_return co_await discard();
}

// Only asks the question. The caller has to drop the edits itself, through install() or by
// clearing m_dirty; with nothing unsaved the answer is true at once.
QCoro::Task<bool> MockSittingPage::discard() {
    if (!m_dirty)
        co_return true;
    co_return co_await DialogBase::ask(
        this, QStringLiteral("Discard unsaved mock marks?"),
        QStringLiteral("Save the current paper before switching, or discard these edits."),
        QStringLiteral("Discard"), DialogBase::Question::Ordinary, QStringLiteral("Keep editing"));
}

QCoro::Task<void> MockSittingPage::leave() {
    if (m_busy)
        co_return;
    QPointer<MockSittingPage> self(this);
    if (m_dirty) {
        const bool discarded = co_await discard();
        if (!discarded || !self)
            co_return;
        // Cleared so that a mayLeave() call that follows does not ask the same question twice.
        m_dirty = false;
    }
    // Sent from the event loop because the owner may remove the page in response, which must not
    // happen while this coroutine or the back button's click is still running.
    later(this, [this] { emit closed(); });
}

// The key is taken by value because the coroutine can outlive the click handler that passed it; a
// reference would dangle after the first wait.
QCoro::Task<void> MockSittingPage::selectSection(QString key) {
    QPointer<MockSittingPage> self(this);
    const bool discarded = co_await discard();
    if (!self)
        co_return;
    // When the user keeps editing, the section stays as it was and the redraw takes the field
    // texts from m_markTexts, so nothing typed is lost.
    if (!discarded || !m_record) {
        render();
        co_return;
    }
    m_section = key;
    // Installing the record again throws away the edits the user agreed to discard, without asking
    // the server.
    install(*m_record);
    render();
    if (key != QLatin1String("progress"))
        co_return;
    // Progress is read by class and academic year rather than by sitting, and again each time this
    // section is chosen. The section has already been drawn by now, so the user sees it with the
    // busy bar while the rows load.
    PageAction fetch = [self, service = m_service, classId = field(*m_record, "class_id"),
                        yearId =
                            field(*m_record, "academic_year_id")]() mutable -> QCoro::Task<void> {
        const QJsonArray entries = co_await service.progress(classId, yearId);
        if (self)
            self->m_progress = entries;
    };
    co_await operation(std::move(fetch));
    if (self)
        render();
}

QCoro::Task<void> MockSittingPage::selectPaper(QString id) {
    if (id == m_paperId || !m_record)
        co_return;
    QPointer<MockSittingPage> self(this);
    const bool discarded = co_await discard();
    if (!self)
        co_return;
    if (discarded) {
        // Set before install(), which fills the mark texts for whichever paper is selected at that
        // moment.
        m_paperId = id;
        install(*m_record);
    }
    // Needed after a refusal as well: the drop-down already shows the paper the user picked, and
    // rebuilding it sets it back to m_paperId.
    render();
}

// Checks every typed mark before sending any. One entry that cannot be accepted throws, its
// sentence is shown, and neither the server nor the typed texts are touched.
QCoro::Task<void> MockSittingPage::saveMarks() {
    const std::optional<QJsonObject> selected = paper();
    if (!selected || !writable() || !selected->value(QStringLiteral("can_enter")).toBool() ||
        m_busy)
        co_return;
    QJsonArray rows;
    try {
        const std::optional<double> maximum =
            exams::MockData::number(selected->value(QStringLiteral("max_score")));
        // Thrown only to reach the catch below, so a missing maximum is reported the same way as a
        // bad mark.
        if (!maximum)
            throw std::runtime_error("the paper has no maximum to check marks against");
        for (const QJsonObject& learner : learners()) {
            const std::optional<double> score =
                exams::MockData::score(m_markTexts.value(field(learner, "student_id")), *maximum);
            // Each learner of the record gets a row, changed or not. A learner without a score is
            // sent as null, which stays distinct from a real 0.
            rows.append(QJsonObject{
                {QStringLiteral("student_id"), learner.value(QStringLiteral("student_id"))},
                {QStringLiteral("score"), score ? QJsonValue(*score) : QJsonValue()}});
        }
    } catch (const std::exception& error) {
        // No operation has started at this point, so the sentence goes straight to the error line
        // and the busy state is left alone.
        operationFeedback().showError(FriendlyError::message(error));
        co_return;
    }
    QPointer<MockSittingPage> self(this);
    const QJsonObject values{{QStringLiteral("paper_id"), m_paperId},
                             {QStringLiteral("rows"), rows}};
    const bool saved = co_await write(QStringLiteral("save_marks"), values,
                                      QStringLiteral("Your marks were saved, but another user "
                                                     "changed the sitting. Refresh before "
                                                     "continuing."));
    if (saved && self)
        SnackBar::show(this, QStringLiteral("Mock marks saved."));
}

QCoro::Task<bool> MockSittingPage::write(QString action, QJsonObject values,
                                         QString changedSentence) {
    QPointer<MockSittingPage> self(this);
    const bool written = co_await operation(change(action, values, changedSentence));
    // Draws after success and failure alike. A false result does not prove that nothing was saved:
    // the save may have gone through and only the reading of the results failed.
    if (self)
        render();
    co_return written;
}

// The revision is captured when this is called, not when the action runs, so it belongs to the
// record the user was looking at.
PageAction MockSittingPage::change(const QString& action, const QJsonObject& values,
                                   const QString& changedSentence) {
    QPointer<MockSittingPage> self(this);
    return [self, service = m_service, id = m_sittingId, action, values, changedSentence,
            revision = revision()]() mutable -> QCoro::Task<void> {
        const QJsonObject record = co_await service.save(id, action, values, revision);
        if (!self)
            co_return;
        // The saved record is installed before the results are read, so a failure there cannot
        // bring back the old one. If a write sent revision 7 and the answer carries 8, the next
        // write sends 8 even when the results never arrive.
        self->install(record);
        // Results and progress belong to the earlier state, so they are emptied before drawing;
        // otherwise old figures would stand beside the new record.
        self->m_results.reset();
        self->m_progress = QJsonArray();
        self->render();
        const QJsonObject results = co_await service.results(id);
        if (!self)
            co_return;
        // By now the save is done and shown. Throwing leaves m_results empty and lets the user
        // read why the results are missing.
        if (!sameRevision(record, results))
            throw FormatError(changedSentence);
        self->m_results = results;
    };
}

QCoro::Task<void> MockSittingPage::changeStatus() {
    // isAdmin() is false without a record, so this line also guards the uses of *m_record below.
    // Unsaved marks block the change because installing the answered record would wipe them.
    if (m_busy || m_dirty || !isAdmin())
        co_return;
    const bool reopening = field(*m_record, "status") == QLatin1String("published");
    auto* dialog = new DialogBase(this, reopening ? QStringLiteral("Reopen mock results?")
                                                  : QStringLiteral("Publish mock results?"));
    dialog->setDismissible(false);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Stays null when publishing, which the save action below reads as an empty reason.
    QPointer<QLineEdit> reasonField;
    if (reopening) {
        layout->addWidget(theme::label(
            QStringLiteral("Reopening removes this sitting from published progress comparisons "
                           "until it is published again. The reason is recorded.")));
        QLineEdit* reason = textField(QStringLiteral("Reason (at least 5 characters)"));
        reason->setMaxLength(kMaxReason);
        layout->addWidget(captioned(QStringLiteral("Reason (at least 5 characters)"), reason));
        reasonField = reason;
    } else {
        layout->addWidget(theme::label(
            QStringLiteral("Publish only after reviewing every paper. Publication requires a mark "
                           "for every learner and paper and locks mark entry.")));
    }
    dialog->setContent(content);
    // Publishing and reopening change what can be changed back: Return goes ahead.
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    QPointer<MockSittingPage> self(this);
    // The action is built when the button is pressed, so it takes the reason as typed by then and
    // the revision the page holds at that moment. An empty action is returned if the page has
    // gone.
    dialog->addSaveAction(
        reopening ? QStringLiteral("Reopen") : QStringLiteral("Publish"),
        [self, reopening, reasonField]() -> PageAction {
            if (!self)
                return {};
            const QJsonObject values{{QStringLiteral("reason"),
                                      reasonField ? reasonField->text().trimmed() : QString()}};
            return self->change(
                reopening ? QStringLiteral("reopen") : QStringLiteral("publish"), values,
                QStringLiteral("The mock changed again. Refresh before continuing."));
        });
    // change() draws once before the results arrive, so an accepted dialog needs this further
    // render() to show them.
    const bool changed = co_await dialog->run() == QDialog::Accepted;
    if (self && changed)
        render();
}

// Text is stored on each keystroke because the line edits are thrown away by render(). Only the
// first edit refreshes the controls, and typing the old value back does not clear m_dirty.
void MockSittingPage::markEdited(const QString& learnerId, const QString& text) {
    m_markTexts.insert(learnerId, text);
    if (m_dirty)
        return;
    m_dirty = true;
    refreshControls();
}

void MockSittingPage::render() {
    parts::clearLater(m_content);
    // Forgets the old widgets before new ones are made, so refreshControls() reaches only what is
    // now drawn. Controls the current section does not create stay null and are skipped.
    m_controls = {};
    if (m_record) {
        m_content->addWidget(sittingHeading());
        auto* chipRow = new QWidget;
        // Wrapping onto a second line on a phone rather than running past its edge.
        auto* chips = new FlowLayout(chipRow, 8);
        chips->setContentsMargins(0, 0, 0, 0);
        const QList<std::pair<QString, QString>> sections{
            {QStringLiteral("marks"), QStringLiteral("Paper marks")},
            {QStringLiteral("results"), QStringLiteral("Learner results")},
            {QStringLiteral("progress"), QStringLiteral("Mock progress")},
        };
        for (const auto& [key, text] : sections) {
            QPushButton* button = chip(text, key == m_section);
            // The init-capture copies the key out of the structured binding, which C++17 does not
            // let a lambda capture directly.
            connect(button, &QPushButton::clicked, this,
                    [this, key = key] { later(this, [this, key] { selectSection(key); }); });
            chips->addWidget(button);
            m_controls.whileIdle.append(button);
        }
        m_content->addWidget(chipRow);
        m_controls.unsaved =
            theme::label(QStringLiteral("Unsaved marks — save this paper before publication."),
                         theme::TextRole::Body, theme::Tone::Warning);
        // Its place is kept while it is hidden, so the marks below stay where the user clicks
        // when the first keystroke shows it.
        QSizePolicy keepPlace = m_controls.unsaved->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        m_controls.unsaved->setSizePolicy(keepPlace);
        m_content->addWidget(m_controls.unsaved);
        if (m_section == QLatin1String("results"))
            m_content->addWidget(resultsView());
        else if (m_section == QLatin1String("progress"))
            m_content->addWidget(progressView());
        else
            m_content->addWidget(marksView());
    }
    // New controls start in their default state, so busy, dirty and permission rules have to be
    // applied after every rebuild.
    refreshControls();
}

void MockSittingPage::refreshControls() {
    m_busyBar->setVisible(m_busy);
    // Retry is only for a page that has no record. Once one is loaded, the Refresh button in the
    // heading does that job.
    m_retry->setVisible(!m_busy && !m_record);
    const std::optional<QJsonObject> selected = paper();
    const bool canEnter = selected && selected->value(QStringLiteral("can_enter")).toBool();
    const auto enable = [](QWidget* control, bool enabled) {
        if (control)
            control->setEnabled(enabled);
    };
    for (const QPointer<QWidget>& control : std::as_const(m_controls.whileIdle))
        enable(control, !m_busy);
    for (const QPointer<QLineEdit>& mark : std::as_const(m_controls.marks))
        enable(mark, !m_busy && writable() && canEnter);
    enable(m_controls.refresh, !m_busy);
    // Both administrator actions wait until marks are saved, while Save needs the opposite, an
    // unsaved edit. Typing one mark therefore turns the first two off and Save on.
    enable(m_controls.assign, !m_busy && !m_dirty && writable());
    enable(m_controls.status, !m_busy && !m_dirty);
    enable(m_controls.save, !m_busy && m_dirty && writable() && canEnter);
    enable(m_controls.printOne, !m_busy && !m_learnerId.isEmpty() && learnerHasResults());
    enable(m_controls.printAll, !m_busy && learnerHasResults());
    if (m_controls.unsaved)
        m_controls.unsaved->setVisible(m_dirty);
    // The empty note is held back while busy, so it does not claim there is no progress while the
    // rows are still being fetched.
    if (m_controls.noProgress)
        m_controls.noProgress->setVisible(!m_busy && m_progress.isEmpty());
}

// Reads *m_record without a check, so render() calls it only when a record exists. The
// administrator's buttons are not created for others, which leaves their pointers null.
QWidget* MockSittingPage::sittingHeading() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(theme::label(field(*m_record, "title") + QStringLiteral(" — ") +
                                       field(*m_record, "class_name"),
                                   theme::TextRole::Heading));
    layout->addWidget(theme::label(field(*m_record, "year_name") + QStringLiteral(" • ") +
                                       field(*m_record, "exam_date") + QStringLiteral(" • ") +
                                       field(*m_record, "status"),
                                   theme::TextRole::Body, theme::Tone::Secondary));
    auto* actionRow = new QWidget;
    auto* actions = new FlowLayout(actionRow, 8);
    actions->setContentsMargins(0, 0, 0, 0);
    m_controls.refresh = theme::button(QStringLiteral("Refresh"), theme::ButtonStyle::Outlined);
    connect(m_controls.refresh, &QPushButton::clicked, this, [this] { load(); });
    actions->addWidget(m_controls.refresh);
    if (isAdmin()) {
        m_controls.assign = theme::button(QStringLiteral("Assign mock index numbers"),
                                          theme::ButtonStyle::Outlined);
        connect(m_controls.assign, &QPushButton::clicked, this, [this] { assignIndexNumbers(); });
        actions->addWidget(m_controls.assign);
        m_controls.status = theme::button(field(*m_record, "status") == QLatin1String("published")
                                              ? QStringLiteral("Reopen results")
                                              : QStringLiteral("Review and publish"));
        connect(m_controls.status, &QPushButton::clicked, this, [this] { changeStatus(); });
        actions->addWidget(m_controls.status);
    }
    layout->addWidget(actionRow);
    return box;
}

QWidget* MockSittingPage::marksView() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QComboBox* papersBox = nullptr;
    layout->addWidget(mock_widgets::dropDown(QStringLiteral("Subject / paper"), &papersBox));
    for (const QJsonObject& row : papers())
        papersBox->addItem(field(row, "subject_name") + QStringLiteral(" / ") + field(row, "title"),
                           field(row, "id"));
    // Done before the signal is connected, and activated fires only for a user's choice, so
    // restoring the selection never starts a switch of paper.
    papersBox->setCurrentIndex(papersBox->findData(m_paperId));
    m_controls.whileIdle.append(papersBox);
    connect(papersBox, &QComboBox::activated, this, [this, papersBox](int index) {
        const QString id = papersBox->itemData(index).toString();
        // Put off because selectPaper() ends in render(), which discards the very drop-down whose
        // signal is being handled.
        later(this, [this, id] { selectPaper(id); });
    });
    const std::optional<QJsonObject> selected = paper();
    if (!selected)
        return box;
    const QString maximum = exams::MockData::display(selected->value(QStringLiteral("max_score")));
    layout->addWidget(theme::label(
        QStringLiteral("Maximum ") + maximum + QStringLiteral(" marks • ") +
            exams::MockData::display(selected->value(QStringLiteral("weight_percent"))) +
            QStringLiteral("% of this subject. Blank is missing; enter 0 for an actual zero."),
        theme::TextRole::Body, theme::Tone::Secondary));
    if (!selected->value(QStringLiteral("can_enter")).toBool())
        layout->addWidget(theme::label(QStringLiteral("Read-only: marks can be entered by the "
                                                      "assigned subject teacher or administrator."),
                                       theme::TextRole::Body, theme::Tone::Warning));
    // A sitting that is neither draft nor published is locked as well, but without this note.
    if (!writable() && field(*m_record, "status") == QLatin1String("published"))
        layout->addWidget(theme::label(QStringLiteral("Published results are locked."),
                                       theme::TextRole::Body, theme::Tone::Warning));
    for (const QJsonObject& learner : learners()) {
        const QString key = field(learner, "student_id");
        const QString name = field(learner, "full_name");
        const QString index = field(learner, "index_number");
        // Filled from m_markTexts and not from the record, so a redraw in the middle of editing
        // brings back what was typed.
        QLineEdit* mark = textField(name, m_markTexts.value(key));
        mark->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        mark->setMaximumWidth(160);
        // textEdited reports only the user's changes, so filling a field from code does not mark
        // the page as unsaved.
        connect(mark, &QLineEdit::textEdited, this,
                [this, key](const QString& text) { markEdited(key, text); });
        m_controls.marks.append(mark);
        auto* row = new QWidget;
        theme::setSurface(row, theme::Surface::Tile);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 8, 12, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* nameLabel = new ElidedLabel(name);
        theme::setTextRole(nameLabel, theme::TextRole::BodyStrong);
        texts->addWidget(nameLabel);
        texts->addWidget(
            theme::label(QStringLiteral("Mock index: ") +
                             (index.isEmpty() ? QStringLiteral("NOT ASSIGNED") : index) +
                             QStringLiteral(" • Student code: ") + field(learner, "student_code"),
                         theme::TextRole::Caption, theme::Tone::Secondary));
        rowLayout->addLayout(texts, 1);
        rowLayout->addWidget(mark);
        rowLayout->addWidget(theme::label(QStringLiteral("/ ") + maximum, theme::TextRole::Body,
                                          theme::Tone::Secondary, false));
        layout->addWidget(row);
    }
    m_controls.save = theme::button(QStringLiteral("Save mock marks"));
    connect(m_controls.save, &QPushButton::clicked, this, [this] { saveMarks(); });
    layout->addWidget(m_controls.save, 0, Qt::AlignLeft);
    return box;
}

} // namespace velmora::app
