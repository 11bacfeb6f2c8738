// The page as it was before its list drew only the rows in sight, for tools/bench-lists to
// measure beside the page of today. Not built into the application.
#include "tests/app/widgets/lists_before/class_learners_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/import/tabular_import.h"
#include "app/core/learners/class_learner_rules.h"
#include "app/core/learners/class_learners_service.h"
#include "app/core/routing/paths.h"
#include "app/features/classes/class_learner_editor.h"
#include "app/features/classes/class_list_export_dialog.h"
#include "app/features/classes/class_report_comments_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/import_file.h"
#include "app/widgets/import_preview.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page/page_header.h"
#include "app/widgets/page_parts.h"
#include "platform/base/errors.h"
#include "platform/router/router.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app::before {

namespace {

// A missing key, or a value that is not a string, gives an empty string; a number is not
// converted.
QString text(const QJsonObject& row, const char* key) {
    return row.value(QLatin1String(key)).toString();
}

// The icon's colour follows the button's style: the tone meant to lie on the accent colour for a
// filled button, the accent itself for the others.
QPushButton* actionButton(const QString& label, const QString& icon, theme::ButtonStyle style) {
    QPushButton* button = theme::button(label, style);
    button->setIcon(theme::icon(icon, theme::toneColour(style == theme::ButtonStyle::Filled
                                                            ? theme::Tone::OnAccent
                                                            : theme::Tone::Accent)));
    return button;
}

} // namespace

// Builds all the widgets first, because render() touches every one of them without a null check;
// assignmentPanel() is called inside the list of sections and sets most of those fields. The page
// is drawn once before load() starts, so it has a proper state while the first answer is on its
// way.
ClassLearnersPage::ClassLearnersPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_refresh(parts::iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"),
                                  theme::Tone::Accent)) {
    setBusyLook(Busy::InPage);
    // Its own Refresh, which also rests while an action runs.
    header()->addTitleTool(m_refresh);
    setReload(
        [this] {
            // A reload asked for while an action runs is dropped, not queued, so the assignments
            // and the choice stay as they are under the action.
            if (!m_busy)
                load();
        },
        m_refresh);
    // load() fills the fields but does not call render() itself; this signal is what puts its
    // result, and the loading state, on the page.
    connect(this, &WorkspacePage::loadingChanged, this, [this] { render(); });
    m_loadingBar = busyBar();
    m_noAssignments = theme::label(
        QStringLiteral("Your school admin has not assigned you as a class teacher yet."),
        theme::TextRole::Body, theme::Tone::Secondary);
    m_errorLabel = theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Error);
    for (QWidget* section :
         QList<QWidget*>{m_loadingBar, m_noAssignments, assignmentPanel(), m_errorLabel})
        body()->addWidget(section);
    render();
    load();
}

// Creates the controls once and leaves their changing parts to render(): the class choice starts
// empty, and the texts, enabled states and learner rows are set there from the page's fields.
QWidget* ClassLearnersPage::assignmentPanel() {
    m_assignmentPanel = new QWidget;
    auto* column = new QVBoxLayout(m_assignmentPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* controls = new QWidget;
    auto* controlColumn = new QVBoxLayout(controls);
    controlColumn->setContentsMargins(0, 0, 0, 0);
    controlColumn->setSpacing(12);
    // The buttons wrap onto further lines on a narrow page.
    auto* links = new QWidget;
    auto* linkRow = new FlowLayout(links, 12);
    linkRow->setContentsMargins(0, 0, 0, 0);
    m_export = actionButton(QStringLiteral("Export class list (Excel / PDF)"),
                            QStringLiteral("file_download"), theme::ButtonStyle::Outlined);
    m_attendance = actionButton(QStringLiteral("Record class attendance"),
                                QStringLiteral("fact_check"), theme::ButtonStyle::Outlined);
    linkRow->addWidget(m_export);
    linkRow->addWidget(m_attendance);
    controlColumn->addWidget(links);
    m_choice = new QComboBox;
    m_choice->setAccessibleName(QStringLiteral("Class"));
    controlColumn->addWidget(m_choice);

    // m_editActions and m_cannotEdit stand for the two answers of canEditLearners(); render()
    // shows exactly one of them.
    m_editActions = new QWidget;
    auto* editRow = new FlowLayout(m_editActions, 8);
    editRow->setContentsMargins(0, 0, 0, 0);
    m_register = actionButton(QStringLiteral("Register learner"), QStringLiteral("person_add"),
                              theme::ButtonStyle::Filled);
    m_import = actionButton(QStringLiteral("Import CSV / Excel"), QStringLiteral("file_upload"),
                            theme::ButtonStyle::Outlined);
    editRow->addWidget(m_register);
    editRow->addWidget(m_import);
    controlColumn->addWidget(m_editActions);
    m_cannotEdit = theme::label(
        QStringLiteral("Your school admin can enable learner registration and profile editing "
                       "for this class in the current academic year."),
        theme::TextRole::BodySmall, theme::Tone::Secondary);
    controlColumn->addWidget(m_cannotEdit);
    column->addWidget(paddedCard(controls, 20));
    column->addWidget(rowsCard(m_rows));

    sendOnPress(m_export, [this] { return exportClassList(); });
    connect(m_attendance, &QPushButton::clicked, this, [this] {
        // Without a router around the page the press does nothing.
        if (router::Router* router = router::Router::of(this))
            router->go(router::Location(paths::attendance));
    });
    // activated comes from the user's choice and not from setCurrentIndex(), so the refill in
    // render() does not start another load. It also comes when the same class is picked again,
    // which reads its learners anew.
    connect(m_choice, &QComboBox::activated, this, [this](int index) { chooseAssignment(index); });
    // No learner means registering a new one; the row menus call the same edit() with a learner.
    sendOnPress(m_register, [this] { return edit(std::nullopt); });
    sendOnPress(m_import, [this] { return importLearners(); });
    return m_assignmentPanel;
}

// Gives a copy, so an action keeps the assignment it started with across its waits even if
// m_assignments is replaced. An index of -1, set when there are no assignments, or one past the
// end gives nothing.
std::optional<QJsonObject> ClassLearnersPage::selected() const {
    if (m_selected < 0 || m_selected >= m_assignments.size())
        return std::nullopt;
    return m_assignments.at(m_selected).toObject();
}

// With no assignment selected the answer is false, so the edit controls stay away.
bool ClassLearnersPage::canEditLearners() const {
    const std::optional<QJsonObject> assignment = selected();
    return assignment && learners::class_learners::canEditLearners(*assignment);
}

// The message stays until load() or loadLearners() succeeds and clears it, or another error
// replaces it.
void ClassLearnersPage::setError(const QString& message) {
    m_error = message;
    render();
}

// Draws the whole page from m_busy, m_error, m_assignments, m_selected, m_learners and
// isLoading(), keeping nothing of its own, so it may be called after any change and as often as
// needed. Code that changes one of these fields has to see to it that a render() follows.
void ClassLearnersPage::render() {
    const bool loading = isLoading();
    m_refresh->setEnabled(!loading && !m_busy);
    m_loadingBar->setVisible(loading);
    // While loading, both this text and the panel are hidden: an empty m_assignments says nothing
    // until the answer is in.
    m_noAssignments->setVisible(!loading && m_assignments.isEmpty());
    m_assignmentPanel->setVisible(!loading && !m_assignments.isEmpty());
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_export->setEnabled(!m_busy);
    m_attendance->setEnabled(!m_busy);
    m_choice->setEnabled(!m_busy);
    {
        // Clearing, adding the first entry and setting the index all move the combo box's current
        // index; the blocker keeps this refill from being announced as changes of choice.
        const QSignalBlocker quiet(m_choice);
        m_choice->clear();
        for (const QJsonValue& value : std::as_const(m_assignments))
            m_choice->addItem(learners::class_learners::assignmentLabel(value.toObject()));
        m_choice->setCurrentIndex(m_selected);
    }
    // Whether learners may be edited decides if the buttons are shown; m_busy only disables them,
    // so they keep their place while an action runs.
    const bool editable = canEditLearners();
    m_editActions->setVisible(editable);
    m_cannotEdit->setVisible(!editable);
    m_register->setEnabled(!m_busy);
    // The text changes for every action that sets m_busy, an export or report comments included,
    // not just for a registration.
    m_register->setText(m_busy ? QStringLiteral("Please wait…")
                               : QStringLiteral("Register learner"));
    m_import->setEnabled(!m_busy);
    renderLearners();
}

// Throws away all rows and builds them again on each render(), whatever changed. With 500 learners
// that is 500 rows and 499 dividers, and an edit costs it three times: when m_busy is set, when
// the list has been read again and when m_busy is dropped.
void ClassLearnersPage::renderLearners() {
    // A row's menu entry starts runAction(), which renders before the entry's signal has returned,
    // so a row deleted at once here would take the menu away beneath its own signal.
    parts::clearLater(m_rows);
    if (m_learners.isEmpty()) {
        m_rows->addWidget(theme::label(QStringLiteral("No learners in this class yet."),
                                       theme::TextRole::Body, theme::Tone::Secondary));
        return;
    }
    bool first = true;
    for (const QJsonValue& value : std::as_const(m_learners)) {
        const QJsonObject learner = value.toObject();
        // The divider goes before every row but the first, so n learners get n - 1 dividers and
        // none hangs at the end.
        if (!first)
            m_rows->addWidget(rowDivider());
        first = false;
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 4, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(theme::label(text(learner, "full_name"), theme::TextRole::BodyStrong));
        texts->addWidget(theme::label(learners::class_learners::learnerSubtitle(learner),
                                      theme::TextRole::BodySmall, theme::Tone::Secondary));
        // The stretch gives the texts all the spare width and keeps the menu button at the right
        // edge.
        line->addLayout(texts, 1);
        QToolButton* menu =
            parts::iconButton(QStringLiteral("more_vert"),
                              QStringLiteral("Actions for ") + text(learner, "full_name"));
        menu->setEnabled(!m_busy);
        menu->setPopupMode(QToolButton::InstantPopup);
        // The button is also the menu's parent, so the menu is deleted together with its row.
        menu->setMenu(learnerMenu(learner, menu));
        line->addWidget(menu);
        m_rows->addWidget(row);
    }
}

// The entries are settled when the row is drawn: the edit entry depends on the assignment selected
// at that moment. Each action holds its own copy of the learner, because m_learners may be
// replaced before the entry is chosen.
QMenu* ClassLearnersPage::learnerMenu(const QJsonObject& learner, QWidget* owner) {
    auto* menu = new QMenu(owner);
    if (canEditLearners())
        menu->addAction(QStringLiteral("Edit details and photo"), this,
                        [this, learner] { edit(learner); });
    menu->addAction(QStringLiteral("Report comments"), this,
                    [this, learner] { reportComments(learner); });
    return menu;
}

// The assignments and the first one's learners; the page draws itself again when the load ends.
QCoro::Task<void> ClassLearnersPage::load() {
    struct Loaded {
        QJsonArray assignments;
        QJsonArray learners;
    };
    // The lambda captures nothing, so its coroutine does not depend on how long the closure itself
    // lives.
    Read<Loaded> read = []() -> QCoro::Task<Loaded> {
        learners::ClassLearnersService service;
        Loaded loaded;
        loaded.assignments = co_await service.assignments();
        // Without an assignment there is no class to ask for, so the learners stay an empty array
        // and no second request is sent.
        if (!loaded.assignments.isEmpty()) {
            const QJsonObject first = loaded.assignments.first().toObject();
            loaded.learners =
                co_await service.learners(text(first, "class_id"), text(first, "academic_year_id"));
        }
        co_return loaded;
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        // A list still on its way for a class chosen before is older than this one.
        m_learnerLoads.invalidate();
        // Assignments, index and learners are set together, after both reads have answered, so the
        // rows belong to the first assignment. A reload therefore goes back to that one even if
        // the user had chosen another.
        m_assignments = loaded.assignments;
        m_selected = m_assignments.isEmpty() ? -1 : 0;
        m_learners = loaded.learners;
        m_error.clear();
    });
}

// Reads the learners of the selected assignment and redraws the page. Failures are left to the
// caller: chooseAssignment() and runAction() turn them into the page's error text.
QCoro::Task<void> ClassLearnersPage::loadLearners() {
    // Taken before the wait, so that of two overlapping reads only the later one is kept. If class
    // 2 is chosen while class 1 is still being read, the rows of class 1 are dropped even when
    // they arrive last.
    const LatestRequest::Ticket ticket = m_learnerLoads.next();
    const std::optional<QJsonObject> assignment = selected();
    if (!assignment) {
        m_learners = QJsonArray();
        co_return;
    }
    learners::ClassLearnersService service;
    const QJsonArray rows = co_await service.learners(text(*assignment, "class_id"),
                                                      text(*assignment, "academic_year_id"));
    if (!ticket.isLatest())
        co_return;
    m_learners = rows;
    m_error.clear();
    render();
}

// Refuses a change while an action runs, as well as an index outside the list. It does not set
// m_busy, so a further class can be chosen while this one's learners are on their way; the tickets
// in loadLearners() sort out the answers.
QCoro::Task<void> ClassLearnersPage::chooseAssignment(int index) {
    if (m_busy || index < 0 || index >= m_assignments.size())
        co_return;
    // The page can be destroyed during the wait. The pointer then turns null, and the handler
    // below must not touch a member before asking it.
    QPointer<ClassLearnersPage> self(this);
    m_selected = index;
    render();
    try {
        co_await loadLearners();
    } catch (const std::exception& error) {
        if (self)
            setError(FriendlyError::message(error));
    }
}

// The common frame of registering, editing, importing and commenting: one action at a time, on the
// assignment selected at the start, with the controls disabled until it ends. What the action
// throws becomes the page's error text. It is taken by value, so the closure lives in this
// coroutine's frame for as long as its task runs.
QCoro::Task<void> ClassLearnersPage::runAction(AssignmentAction action) {
    const std::optional<QJsonObject> assignment = selected();
    if (!assignment || m_busy)
        co_return;
    QPointer<ClassLearnersPage> self(this);
    // Set with no wait since the check above, so two presses cannot both get through.
    m_busy = true;
    render();
    try {
        co_await action(*assignment);
    } catch (const std::exception& error) {
        // Only stored, since the render() at the end draws it together with the released controls;
        // setError() would build all the rows an extra time.
        if (self)
            m_error = FriendlyError::message(error);
    }
    if (!self)
        co_return;
    m_busy = false;
    render();
}

QCoro::Task<void> ClassLearnersPage::edit(std::optional<QJsonObject> learner) {
    // Not a coroutine itself: it calls editFor(), which takes its arguments by value and so keeps
    // its own copies across its waits.
    AssignmentAction action = [this, learner](QJsonObject assignment) {
        return editFor(assignment, learner);
    };
    co_await runAction(std::move(action));
}

QCoro::Task<void> ClassLearnersPage::importLearners() {
    AssignmentAction action = [this](QJsonObject assignment) { return importFor(assignment); };
    co_await runAction(std::move(action));
}

QCoro::Task<void> ClassLearnersPage::reportComments(QJsonObject learner) {
    AssignmentAction action = [this, learner](QJsonObject assignment) {
        return commentsFor(assignment, learner);
    };
    co_await runAction(std::move(action));
}

// Runs inside runAction(), which supplies the assignment and catches what is thrown here. No
// learner means a new registration.
QCoro::Task<void> ClassLearnersPage::editFor(QJsonObject assignment,
                                             std::optional<QJsonObject> learner) {
    QPointer<ClassLearnersPage> self(this);
    const ClassLearnerScope scope{text(assignment, "class_id"),
                                  text(assignment, "academic_year_id"),
                                  text(assignment, "school_id")};
    auto* editor = new ClassLearnerEditor(this, scope, learner);
    co_await editor->run();
    // Whatever the editor did, the list is read again.
    if (self)
        co_await loadLearners();
}

// Goes from the chosen file to records, then to the preview and the service, and sends nothing
// before the user has confirmed. Closing the chooser or the preview ends it quietly, while a
// thrown error reaches the page through runAction().
QCoro::Task<void> ClassLearnersPage::importFor(QJsonObject assignment) {
    QPointer<ClassLearnersPage> self(this);
    const OpenFileChooser chooser = importFileChooser(this);
    const std::optional<TabularRows> table = co_await TabularImport::pick(chooser);
    if (!table || !self)
        co_return;
    const QList<TabularRecord> records = TabularImport::records(
        *table, {QStringLiteral("student_code"), QStringLiteral("full_name")},
        {QStringLiteral("full_name"), QStringLiteral("student_code"),
         QStringLiteral("date_of_birth"), QStringLiteral("admission_date"),
         QStringLiteral("guardian_name"), QStringLiteral("guardian_phone"),
         QStringLiteral("guardian_email"), QStringLiteral("address"), QStringLiteral("gender")});
    // Both an empty file and one above maxImportRows are refused before the preview opens. The
    // message spells the limit out as 500, so it has to change along with the constant.
    if (records.isEmpty() || records.size() > learners::class_learners::maxImportRows)
        throw FormatError(QStringLiteral("Import 1 to 500 learners per batch."));
    const QString note = QStringLiteral(
        "Learners will be registered in this assigned class/year. Existing learners are never "
        "overwritten. If a row fails, the whole batch is rolled back.");
    const bool confirmed = co_await confirmImport(this, records, note);
    if (!confirmed || !self)
        co_return;
    learners::ClassLearnersService service;
    // Sends the same records the preview was given. If this throws, the list is not read again and
    // the rows stay as they were.
    co_await service.importLearners(text(assignment, "class_id"),
                                    text(assignment, "academic_year_id"), records);
    if (self)
        co_await loadLearners();
}

// Asks for the year's terms, lets the user pick one, reads that learner's comments for it and
// opens them in a dialog. Each wait is followed by a check that the page still exists, because the
// next step uses it as a parent.
QCoro::Task<void> ClassLearnersPage::commentsFor(QJsonObject assignment, QJsonObject learner) {
    QPointer<ClassLearnersPage> self(this);
    learners::ClassLearnersService service;
    const QJsonArray terms = co_await service.terms(text(assignment, "academic_year_id"));
    if (!self)
        co_return;
    if (terms.isEmpty())
        throw FormatError(QStringLiteral("Ask your school admin to configure the school terms."));
    const std::optional<QString> termId = co_await chooseReportTerm(this, terms);
    // No term means the user left the choice without picking one, which is no error.
    if (!termId || !self)
        co_return;
    const ReportCommentsTarget target{text(assignment, "class_id"), *termId, text(learner, "id"),
                                      text(learner, "full_name")};
    const QJsonObject record =
        co_await service.reportComments(target.classId, target.termId, target.studentId);
    if (!self)
        co_return;
    auto* dialog = new ClassReportCommentsDialog(this, target, record);
    co_await dialog->run();
}

// Does the work of runAction() itself, since it needs further conditions: someone must be signed
// in and no load may be running. All of them are checked before m_busy is set, so a refused press
// changes nothing.
QCoro::Task<void> ClassLearnersPage::exportClassList() {
    const std::optional<QJsonObject> assignment = selected();
    learners::ClassLearnersService service;
    const QString owner = service.userId();
    if (!assignment || owner.isEmpty() || m_busy || isLoading())
        co_return;
    QPointer<ClassLearnersPage> self(this);
    m_busy = true;
    render();
    const QJsonObject chosen = *assignment;
    // The copies are taken before the first wait, so the frame never reads the lambda's captures
    // after it.
    ClassListExportDialog::SnapshotLoader loader =
        [chosen, owner]() -> QCoro::Task<learners::ClassListSnapshot> {
        const QJsonObject exported = chosen;
        const QString signedIn = owner;
        learners::ClassLearnersService reader;
        co_return co_await reader.snapshot(exported, signedIn);
    };
    // Compares whoever is signed in when the dialog asks with the user who started the export, so
    // a change of account in between gives false.
    ClassListExportDialog::SignInCheck stillSignedIn = [owner]() {
        return learners::ClassLearnersService().userId() == owner;
    };
    auto* dialog = new ClassListExportDialog(this, std::move(loader), std::move(stillSignedIn));
    co_await dialog->run();
    if (!self)
        co_return;
    m_busy = false;
    render();
}

} // namespace velmora::app::before
