/*
 * Runs the election administration page: it loads the catalogue and the selected election, draws
 * them, and carries out the administrator's actions. load() fills m_catalogue and m_detail, and
 * render() rebuilds the content from them. Button callbacks start coroutines that usually confirm,
 * call ElectionService and load again. m_busy covers actions and isLoading() covers reads, and
 * actions are refused while either is set. Since the page can be destroyed during a wait, the
 * longer coroutines test a QPointer before they use it again.
 */
#include "app/features/elections/elections_page.h"

#include "app/core/common/row_values.h"
#include "app/core/common/when_all.h"
#include "app/core/config/app_config.h"
#include "app/core/elections/election_document.h"
#include "app/core/elections/election_records.h"
#include "app/core/elections/election_service.h"
#include "app/core/elections/voting_link.h"
#include "app/features/elections/code_receipt_dialog.h"
#include "app/features/elections/create_election_dialog.h"
#include "app/features/elections/election_candidate_dialog.h"
#include "app/features/elections/election_views.h"
#include "app/features/elections/voter_register.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/document_output.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/selectable_link.h"
#include "platform/base/errors.h"
#include "platform/documents/document_presenter.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using elections::electionRows;
using elections::ElectionService;
using elections::isExactlyTrue;

namespace {

QString idOf(const QJsonObject& row) {
    return textOf(row.value(QStringLiteral("id")));
}

// Lists of the wrong shape fail the load here, not while the page draws them.
void checkShapes(const QJsonObject& catalogue, const std::optional<QJsonObject>& detail) {
    // The rows returned are dropped; the calls are made for the failure they raise. Lists that the
    // page or electionSection() reads from these objects belong here too.
    electionRows(catalogue.value(QStringLiteral("elections")));
    electionRows(catalogue.value(QStringLiteral("years")));
    if (!detail)
        return;
    electionRows(detail->value(QStringLiteral("voters")));
    electionRows(detail->value(QStringLiteral("audit")));
    // Candidates are nested inside each position, so they have to be checked one position at a
    // time.
    for (const QJsonObject& position : electionRows(detail->value(QStringLiteral("positions"))))
        electionRows(position.value(QStringLiteral("candidates")));
}

} // namespace

ElectionsPage::ElectionsPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_create(theme::button(QStringLiteral("Create election")))
    , m_refresh(theme::button(QStringLiteral("Refresh"), theme::ButtonStyle::Outlined))
    , m_voters(new VoterRegister) {
    // The register is created once and placed into new content by each redraw that shows an
    // election, so this has to be arranged before the first render().
    keepAcrossRedraws(m_voters, this);
    setSubtitle(
        QStringLiteral("Basic 7, 8 and 9 learners vote for all six positions. Candidate "
                       "names and optional photos are added by your school administrator."));
    m_create->setIcon(theme::icon(QStringLiteral("add"), theme::toneColour(theme::Tone::OnAccent)));
    m_refresh->setIcon(
        theme::icon(QStringLiteral("refresh"), theme::toneColour(theme::Tone::Accent)));
    addAction(m_create);
    addAction(m_refresh);
    setBusyLook(Busy::InPage);
    setReload([this] { load(); }, m_refresh);
    sendOnPress(m_create, [this] { return create(); });
    // busy() includes the loading state, so the progress bar and the enabled buttons have to be
    // redrawn whenever that state changes.
    connect(this, &WorkspacePage::loadingChanged, this, [this] { render(); });
    render();
    // A QCoro task starts running when it is called, so the load proceeds although nothing awaits
    // it here.
    load();
}

bool ElectionsPage::busy() const {
    return m_busy || isLoading();
}

// Taken from the election's own detail, and false until one is loaded. The Create button uses the
// catalogue's flag instead, as it needs no selected election.
bool ElectionsPage::canWrite() const {
    return m_detail && isExactlyTrue(m_detail->value(QStringLiteral("can_write")));
}

void ElectionsPage::setBusy(bool busy) {
    m_busy = busy;
    render();
}

QCoro::Task<void> ElectionsPage::load() {
    // Tests m_busy rather than busy(), so a read in progress does not block a newer one. It also
    // means that an action has to clear m_busy before it calls load(), or the reload is silently
    // skipped.
    if (m_busy)
        co_return;
    // The selection is copied and the results are gathered in a local object, so the read does not
    // touch the page while it waits.
    Read<Loaded> read = [selected = m_selected]() -> QCoro::Task<Loaded> {
        ElectionService service;
        Loaded loaded;
        if (selected) {
            // Catalogue and detail are requested together instead of one after the other. The
            // service is a local of this coroutine and so lives until both answers are in.
            QCoro::Task<std::tuple<QJsonObject, QJsonObject>> reads =
                whenAll(service.catalogue(), service.detail(*selected));
            std::tie(loaded.catalogue, loaded.detail) = co_await std::move(reads);
        } else {
            loaded.catalogue = co_await service.catalogue();
        }
        // Runs before the result is handed over, so a badly shaped answer does not replace the
        // data already on the page.
        checkShapes(loaded.catalogue, loaded.detail);
        co_return loaded;
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        // With no election selected the detail arrives empty, and render() then leaves out the
        // whole election section.
        m_catalogue = std::move(loaded.catalogue);
        m_detail = std::move(loaded.detail);
        // The register is refilled here, once per load, and not in render(), which also runs on
        // each change of the busy state.
        showVoters();
        render();
    });
}

// The common path for simple actions: refuse while busy, run the action with the page marked busy,
// then reload. A failed action is not followed by a reload, so the data last loaded stays on the
// page.
QCoro::Task<void> ElectionsPage::perform(PageAction action) {
    if (busy())
        co_return;
    const bool done =
        co_await submitAction(std::move(action), [this](bool running) { setBusy(running); });
    if (done)
        co_await load();
}

QCoro::Task<bool> ElectionsPage::confirm(QString title, QString message) {
    co_return co_await DialogBase::ask(this, title, message, QStringLiteral("Confirm"));
}

void ElectionsPage::choose(const QString& electionId) {
    // The blank picker entry has an empty id and is ignored. Choosing the current election again
    // does not reload it; that is what Refresh is for.
    if (electionId.isEmpty() || m_selected == electionId)
        return;
    m_selected = electionId;
    load();
}

QCoro::Task<void> ElectionsPage::create() {
    if (busy() || !m_catalogue)
        co_return;
    const QList<QJsonObject> years = electionRows(m_catalogue->value(QStringLiteral("years")));
    // An election belongs to an academic year, so the dialog is not opened when there is none to
    // choose.
    if (years.isEmpty()) {
        showError(QStringLiteral("Set up an academic year first."));
        co_return;
    }
    QPointer<ElectionsPage> self(this);
    // The save function is copied on its way through the dialog. A shared string lets whichever
    // copy runs hand the new id back to this coroutine.
    auto created = std::make_shared<QString>();
    CreateElectionDialog::Save make = [created](NewElection answer) -> QCoro::Task<void> {
        *created = co_await ElectionService().create(answer.yearId, answer.title);
    };
    // The page is tested after the dialog has ended and before m_selected is written.
    if (!co_await CreateElectionDialog::ask(this, years, std::move(make)) || !self)
        co_return;
    // Selecting the new election first makes the reload fetch its detail, so the page opens on it.
    m_selected = *created;
    co_await load();
}

// Serves two requests: without a student it generates codes for learners who have none, and with
// one it replaces that learner's unused code. They differ in the wording of the question and in
// the argument passed to issue().
QCoro::Task<void> ElectionsPage::codes(std::optional<QString> student) {
    if (busy() || !m_selected || !m_detail)
        co_return;
    QPointer<ElectionsPage> self(this);
    const QString title = student ? QStringLiteral("Replace this unused code?")
                                  : QStringLiteral("Generate unissued voting codes?");
    const QString message =
        student ? QStringLiteral("The previous code will stop working. A learner "
                                 "who has already voted cannot receive another code.")
                : QStringLiteral("Codes are shown once. Save or print them now and "
                                 "give each learner only their own code.");
    const bool confirmed = co_await confirm(title, message);
    if (!self || !confirmed)
        co_return;
    // Copied before the waits that follow, so the codes and their receipt refer to the same
    // election even if the page's members change.
    const QString election = *m_selected;
    const QJsonObject detail = *m_detail;
    auto issued = std::make_shared<QList<QJsonObject>>();
    PageAction issue = [election, student, issued]() -> QCoro::Task<void> {
        *issued = co_await ElectionService().issue(election, student);
        // Throwing turns an empty answer into a failed action: the message is reported and no
        // empty receipt opens.
        if (issued->isEmpty())
            throw FormatError(QStringLiteral("All registered learners already have codes. Use "
                                             "Replace code for a lost unused code."));
    };
    // The page stays busy until the receipt, the only copy of the codes, is closed.
    const auto holdBusy = [this](bool running) {
        // The change back to idle is ignored here. setBusy(false) further down does it, after a
        // failure as well as after the receipt.
        if (running)
            setBusy(true);
    };
    const bool done = co_await submitAction(std::move(issue), holdBusy);
    if (!self)
        co_return;
    if (done)
        co_await CodeReceiptDialog::show(this, detail, *issued);
    // Tested a second time because the receipt is another wait during which the page may be
    // destroyed.
    if (!self)
        co_return;
    // Has to precede load(), which returns at once while m_busy is set.
    setBusy(false);
    if (done)
        co_await load();
}

// Adds a candidate when none is given and edits the given one otherwise. The arguments are taken
// by value because the coroutine goes on after the click handler that started it has returned.
QCoro::Task<void> ElectionsPage::editCandidate(QJsonObject position,
                                               std::optional<QJsonObject> candidate) {
    if (!m_selected || busy())
        co_return;
    QPointer<ElectionsPage> self(this);
    const QString election = *m_selected;
    auto learners = std::make_shared<QList<QJsonObject>>();
    // The learners are read anew each time, before the dialog opens, so the choice reflects the
    // current records. If the read fails, no dialog appears.
    PageAction read = [election, learners]() -> QCoro::Task<void> {
        *learners = co_await ElectionService().candidateLearners(election);
    };
    if (!co_await submitAction(std::move(read), [this](bool running) { setBusy(running); }))
        co_return;
    // Stays empty for a new candidate, which is how the service call tells adding from editing.
    std::optional<QString> candidateId;
    if (candidate)
        candidateId = idOf(*candidate);
    ElectionCandidateDialog::Save save = [candidateId, election, positionId = idOf(position)](
                                             CandidateAnswer answer) -> QCoro::Task<void> {
        co_await ElectionService().saveLinkedCandidate(candidateId, election, answer.photo,
                                                       positionId, answer.studentId);
    };
    // The dialog stays open during the save, so a failed save can be tried again without entering
    // everything anew. The page is tested once the dialog has ended.
    if (co_await ElectionCandidateDialog::ask(this, candidate, *learners, std::move(save)) && self)
        co_await load();
}

QCoro::Task<void> ElectionsPage::removeCandidate(QJsonObject position, QJsonObject candidate) {
    if (!m_selected || busy())
        co_return;
    QPointer<ElectionsPage> self(this);
    const QString message = textOf(candidate.value(QStringLiteral("full_name"))) +
                            QStringLiteral(" will be removed from ") +
                            textOf(position.value(QStringLiteral("title"))) + QStringLiteral(".");
    if (!co_await confirm(QStringLiteral("Remove candidate?"), message) || !self)
        co_return;
    PageAction remove = [election = *m_selected, positionId = idOf(position),
                         candidateId = idOf(candidate)]() -> QCoro::Task<void> {
        co_await ElectionService().candidate(election, positionId, candidateId);
    };
    // perform() tests busy() again, which matters because the confirmation was a wait during which
    // another action may have begun.
    co_await perform(std::move(remove));
}

QCoro::Task<void> ElectionsPage::setStateOfElection(QString action) {
    if (!m_selected || busy())
        co_return;
    QPointer<ElectionsPage> self(this);
    // Anything other than "open" gets the wording for closing, while the action text itself goes
    // to the service unchanged.
    const bool opening = action == QLatin1String("open");
    const QString title =
        opening ? QStringLiteral("Open voting?") : QStringLiteral("Close voting permanently?");
    const QString message =
        opening
            ? QStringLiteral("Check all candidate names, photos and the voter register. Opening "
                             "freezes them. Every voter must choose one candidate in all six "
                             "positions.")
            : QStringLiteral("No more ballots will be accepted. Results will become visible. This "
                             "election cannot be reopened.");
    const bool confirmed = co_await confirm(title, message);
    if (!self || !confirmed)
        co_return;
    PageAction move = [election = *m_selected, action]() -> QCoro::Task<void> {
        co_await ElectionService().state(election, action);
    };
    co_await perform(std::move(move));
}

QCoro::Task<void> ElectionsPage::preparePhone() {
    if (!m_selected || busy())
        co_return;
    QPointer<ElectionsPage> self(this);
    // The finished link travels in this shared string and is not stored in a member of the page.
    auto link = std::make_shared<QString>();
    PageAction prepare = [election = *m_selected, link]() -> QCoro::Task<void> {
        const QString key = co_await ElectionService().prepareStation(election);
        *link = elections::votingPhoneLink(AppConfig::websiteAddress(), election, key);
    };
    // submitAction gets no busy callback here, so the page marks itself busy. It stays so until
    // the link dialog closes, which keeps a second link from being prepared meanwhile.
    setBusy(true);
    const bool prepared = co_await submitAction(std::move(prepare));
    if (!self)
        co_return;
    if (prepared)
        co_await showPhoneLink(*link);
    if (!self)
        co_return;
    // Cleared after success and failure alike, and before load(), which would otherwise return
    // without reading.
    setBusy(false);
    if (prepared)
        co_await load();
}

QCoro::Task<void> ElectionsPage::showPhoneLink(QString link) {
    auto* dialog = new DialogBase(this, QStringLiteral("Prepare voting phone"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(theme::label(QStringLiteral(
        "Keep this link with the election officers. Open it in a signed-out browser on "
        "the teacher phone. Pupils enter only their five-character voting code. The link "
        "lasts 12 hours; prepare again if it expires.")));
    layout->addWidget(new SelectableLink(link));
    dialog->setContent(content);
    // As the default button, Close answers Enter unless another button has the focus, so a stray
    // key press does not put the private link on the clipboard.
    dialog->addAction(QStringLiteral("Close"), false, QStringLiteral("text"))->setDefault(true);
    QPushButton* copy = dialog->addButton(QStringLiteral("Copy private phone link"));
    QPointer<DialogBase> guarded(dialog);
    // Copying also closes the dialog. The clipboard holds its own text, so the link can still be
    // pasted afterwards.
    connect(copy, &QPushButton::clicked, dialog, [guarded, link] {
        QGuiApplication::clipboard()->setText(link);
        if (guarded)
            guarded->accept();
    });
    co_await dialog->run();
}

void ElectionsPage::showVoters() {
    if (!m_detail)
        return;
    // The callback passes a learner's id, so codes() takes its replacement path and asks for
    // confirmation first.
    m_voters->showVoters(elections::electionRows(m_detail->value(QStringLiteral("voters"))),
                         textOf(m_detail->value(QStringLiteral("status"))),
                         [this](QString student) { codes(student); });
}

// Rebuilds the whole content from the page's members, so a state change needs no separate update
// of single widgets. The two action buttons and the voter register are the lasting widgets and are
// adjusted in place.
void ElectionsPage::render() {
    const bool working = busy();
    m_create->setEnabled(!working && m_catalogue &&
                         isExactlyTrue(m_catalogue->value(QStringLiteral("can_write"))));
    m_refresh->setEnabled(!working);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    if (working) {
        auto* progress = new QProgressBar;
        // An equal minimum and maximum of 0 makes Qt show a moving bar without a percentage, as
        // the duration is unknown.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        layout->addWidget(progress);
    }
    const QList<QJsonObject> list =
        m_catalogue ? electionRows(m_catalogue->value(QStringLiteral("elections")))
                    : QList<QJsonObject>();
    if (!list.isEmpty()) {
        auto* picker = new QComboBox;
        picker->setAccessibleName(QStringLiteral("Election"));
        picker->setEnabled(!working);
        // Without a blank entry the combo box would display the first election as if it were
        // selected, although no detail is loaded. The entry is left out once there is a selection.
        if (!m_selected)
            picker->addItem(QString(), QString());
        for (const QJsonObject& election : list) {
            picker->addItem(textOf(election.value(QStringLiteral("title"))) + QStringLiteral(" (") +
                                textOf(election.value(QStringLiteral("status"))) +
                                QStringLiteral(")"),
                            idOf(election));
            // An empty optional equals no id, so nothing is preselected before the first choice. A
            // draft appears as "Student leadership election (draft)".
            if (m_selected == idOf(election))
                picker->setCurrentIndex(picker->count() - 1);
        }
        // activated fires on a user's choice and not on setCurrentIndex above, so redrawing does
        // not start another load.
        connect(picker, &QComboBox::activated, this,
                [this, picker](int index) { choose(picker->itemData(index).toString()); });
        layout->addWidget(captioned(QStringLiteral("Election"), picker));
    } else if (!working && m_catalogue) {
        layout->addWidget(theme::label(
            QStringLiteral("No elections yet. Create one, then add candidates when you are ready."),
            theme::TextRole::Body, theme::Tone::Secondary));
    }
    // A detail is loaded only for a selected election, and the selection is not cleared
    // afterwards, so the callbacks below may read m_selected and m_detail directly.
    if (m_detail) {
        ElectionControls controls;
        controls.refreshRegister = [this] {
            // The id is read at the click and copied into the action, which then no longer depends
            // on the page's selection.
            PageAction refresh = [election = *m_selected]() -> QCoro::Task<void> {
                co_await ElectionService().refreshRegister(election);
            };
            perform(std::move(refresh));
        };
        controls.issueCodes = [this] { codes(std::nullopt); };
        controls.setState = [this](QString action) { setStateOfElection(action); };
        controls.preparePhone = [this] { preparePhone(); };
        controls.printResults = [this] {
            // The detail is copied, so the printout shows the election as it was at the click. The
            // page is held as a QPointer because it serves only as the parent for printing, and
            // data() gives null once it is gone.
            PageAction print = [detail = *m_detail,
                                page = QPointer<ElectionsPage>(this)]() -> QCoro::Task<void> {
                co_await documentPresenter().print(
                    elections::electionDocument(detail, std::nullopt),
                    QStringLiteral("Velmora election results"), page.data());
            };
            perform(std::move(print));
        };
        controls.addCandidate = [this](QJsonObject position) {
            editCandidate(position, std::nullopt);
        };
        controls.editCandidate = [this](QJsonObject position, QJsonObject candidate) {
            editCandidate(position, candidate);
        };
        controls.removeCandidate = [this](QJsonObject position, QJsonObject candidate) {
            removeCandidate(position, candidate);
        };
        // The register outlives redraws, so its permission has to be set again each time. It uses
        // the same two conditions as the buttons in electionSection().
        m_voters->setChangesAllowed(!working && canWrite());
        layout->addWidget(electionSection(*m_detail, working, canWrite(), controls, m_voters));
    }
    layout->addStretch(1);
    showContent(content);
}

} // namespace velmora::app
