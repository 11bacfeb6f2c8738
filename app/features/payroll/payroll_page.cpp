/*
 * Keeps the payroll page's state and redraws the open tab from it after each change. A load reads
 * staff, compensation and runs together, then the entries of the selected run. The tabs are built
 * by payroll_tabs, whose widgets report presses through the callbacks that actions() makes. Those
 * callbacks open a dialog, send a change or select a run, and a successful change loads everything
 * again, so the page shows what the service holds. Coroutines that wait for a dialog or a save
 * check that the page still exists before touching it.
 */
#include "app/features/payroll/payroll_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/common/when_all.h"
#include "app/core/payroll/payroll_figures.h"
#include "app/core/payroll/payroll_pdf_service.h"
#include "app/core/payroll/payroll_service.h"
#include "app/core/payroll/payslip_pdf.h"
#include "app/features/payroll/payroll_dialogs.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/document_output.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"
#include "app/widgets/tab_strip.h"
#include "platform/documents/document_presenter.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The values are tab positions, so their order must match the order in which the constructor adds
// the tabs; draw() and setCurrentIndex rely on it.
enum Tab { CompensationTab, RunsTab, PayslipsTab };

} // namespace

PayrollPage::PayrollPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_tabs(new TabStrip)
    , m_tabArea(new QVBoxLayout)
    , m_staffList(new LongList)
    , m_entryList(new LongList) {
    // draw() clears the tab area each time. The two lists are reused by later draws, so they must
    // outlive the content they were last placed in.
    keepAcrossRedraws(m_staffList, this);
    keepAcrossRedraws(m_entryList, this);
    setSubtitle(
        QStringLiteral("Administrator-controlled staff compensation, payroll runs and payslips."));
    QPushButton* create = theme::button(QStringLiteral("New payroll run"));
    create->setIcon(theme::icon(QStringLiteral("add"), theme::toneColour(theme::Tone::OnAccent)));
    sendOnPress(create, [this] { return createRun(); });
    addAction(create);

    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    for (const char* name : {"Compensation", "Payroll Runs", "Payslips"})
        m_tabs->addTab(QString::fromLatin1(name));
    // Connected after the tabs are added, because QTabBar reports a current change when it gets
    // its first tab, and the tab area is not in the page yet at that point.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { draw(); });
    body()->addWidget(m_tabs);
    m_tabArea->setContentsMargins(0, 0, 0, 0);
    body()->addLayout(m_tabArea);
    body()->addStretch(1);

    setFailureLook(Failure::SnackBar);
    setReload([this] { load(); });
    // A QCoro task starts at once and runs on when its returned Task is dropped, so the
    // constructor need not wait for it.
    load();
}

QCoro::Task<void> PayrollPage::load() {
    using Lists = std::tuple<QJsonArray, QJsonArray, QJsonArray>;
    // The service is a local of this coroutine, so it lives until all three reads are done.
    Read<Lists> read = []() -> QCoro::Task<Lists> {
        payroll::PayrollService service;
        co_return co_await whenAll(service.staff(), service.compensation(), service.runs());
    };
    const bool loaded = co_await loadLatest<Lists>(std::move(read), [this](Lists lists) {
        // The order follows the whenAll arguments. The three lists are replaced in one step, so a
        // draw does not mix old and new ones.
        std::tie(m_state.staff, m_state.compensation, m_state.runs) = std::move(lists);
        // The first run is picked only when none is selected. A reload therefore keeps the user's
        // choice, and a run just created stays selected.
        if (!m_state.selectedRun && !m_state.runs.isEmpty())
            m_state.selectedRun =
                textOf(m_state.runs.first().toObject().value(QStringLiteral("id")));
        draw();
    });
    // Entries are read again even when the selection is unchanged, because generating a run or
    // editing deductions changes them.
    if (loaded && m_state.selectedRun)
        co_await loadEntries();
}

// Needs a selected run, which is dereferenced without a test: load() checks for one and the select
// callback sets one first.
QCoro::Task<void> PayrollPage::loadEntries() {
    // Taking a new ticket makes the earlier ones stale. If run A and then run B are selected, A's
    // reply is ignored even when it arrives last.
    const LatestRequest::Ticket ticket = m_entryLoads.next();
    const QString runId = *m_state.selectedRun;
    m_state.entriesLoading = true;
    draw();
    QJsonArray entries;
    try {
        entries = co_await payroll::PayrollService().entries(runId);
    } catch (const std::exception& error) {
        // A stale failure is silent and leaves the loading flag alone, as the flag now belongs to
        // the newer read.
        if (!ticket.isLatest())
            co_return;
        m_state.entriesLoading = false;
        draw();
        showFailure(error);
        co_return;
    }
    // A reply for a run that is no longer selected is dropped.
    if (!ticket.isLatest())
        co_return;
    // The entries and the run they belong to are set together with no wait between them;
    // printPayslip relies on the pair matching.
    m_state.entries = entries;
    m_entriesRun = runId;
    m_state.entriesLoading = false;
    draw();
}

// The callbacks are matched to the fields of payroll_tabs::Actions by position, so a reordering
// there must be repeated here.
payroll_tabs::Actions PayrollPage::actions() {
    return {
        [this](QJsonObject staff) { manage(staff); },
        [this] {
            // "refresh" generates the run just as "generate" does, but moveRun then also shows a
            // message and opens the payslips.
            if (m_state.selectedRun)
                moveRun(*m_state.selectedRun, QStringLiteral("refresh"));
        },
        [this](QString runId, QString kind) { moveRun(runId, kind); },
        [this](QString runId) {
            // The old entries go at once, so they are not shown under the newly selected run, and
            // printPayslip does nothing until the new ones have arrived.
            m_state.selectedRun = runId;
            m_state.entries = {};
            m_entriesRun.clear();
            loadEntries();
        },
        [this](QJsonObject entry) { editDeductions(entry); },
        [this](QJsonObject entry) { printPayslip(entry); },
    };
}

// Rebuilds the whole open tab from m_state, so any change to the state has to be followed by a
// call to this. The default branch serves the compensation tab.
void PayrollPage::draw() {
    QWidget* content = nullptr;
    switch (m_tabs->currentIndex()) {
    case RunsTab:
        content = payroll_tabs::runs(m_state, actions());
        break;
    case PayslipsTab:
        content = payroll_tabs::payslips(m_state, actions(), m_entryList);
        break;
    default:
        content = payroll_tabs::compensation(m_state, actions(), m_staffList);
    }
    parts::clear(m_tabArea);
    m_tabArea->addWidget(content);
}

// Nothing in the state changes until the dialog has returned an id, so cancelling leaves the
// selection as it was.
QCoro::Task<void> PayrollPage::createRun() {
    QPointer<PayrollPage> self(this);
    const std::optional<QString> created = co_await payroll_dialogs::createRun(this);
    if (!self || !created)
        co_return;
    // Selected before load(), which would otherwise pick the first run when none was selected.
    // Until the new list arrives, the run has an id here but no row in m_state.runs.
    m_state.selectedRun = *created;
    m_state.entries = {};
    m_entriesRun.clear();
    m_tabs->setCurrentIndex(RunsTab);
    load();
}

// Looks up the pay row before opening the dialog; a staff member without one gets a form with
// default values.
QCoro::Task<void> PayrollPage::manage(QJsonObject staff) {
    QPointer<PayrollPage> self(this);
    const std::optional<QJsonObject> current = payroll::payroll_figures::compensationFor(
        m_state.compensation, textOf(staff.value(QStringLiteral("id"))));
    const bool saved = co_await payroll_dialogs::compensation(this, staff, current);
    if (self && saved)
        load();
}

// Sends one change of a run's status or contents, with a question first for a void. While one is
// being sent, further calls return at once.
QCoro::Task<void> PayrollPage::moveRun(QString runId, QString kind) {
    if (m_state.busy)
        co_return;
    QPointer<PayrollPage> self(this);
    if (kind == QLatin1String("void")) {
        const bool confirmed = co_await DialogBase::ask(
            this, QStringLiteral("Void this draft?"),
            QStringLiteral("The draft payroll run is voided and can no longer be generated, "
                           "approved or paid."),
            QStringLiteral("Void draft"), DialogBase::Question::Destructive);
        if (!self || !confirmed)
            co_return;
    }
    // Drawn before sending, so that the run buttons are disabled while the service answers.
    m_state.busy = true;
    draw();
    // Kinds not named here, which are "generate" and "refresh", fall to the last branch. The
    // strings must match those set in payroll_tabs::runs.
    PageAction action = [runId, kind]() -> QCoro::Task<void> {
        payroll::PayrollService service;
        if (kind == QLatin1String("approve"))
            co_await service.approveRun(runId);
        else if (kind == QLatin1String("void"))
            co_await service.voidRun(runId);
        else if (kind == QLatin1String("paid"))
            co_await service.markPaid(runId);
        else if (kind == QLatin1String("reopen"))
            co_await service.reopenRun(runId);
        else
            co_await service.generateRun(runId);
    };
    const bool done = co_await submitAction(std::move(action));
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so a failed change also gives the buttons back.
    m_state.busy = false;
    draw();
    if (!done)
        co_return;
    if (kind == QLatin1String("refresh")) {
        SnackBar::show(this,
                       QStringLiteral("Payroll draft generated from active staff compensation."));
        m_tabs->setCurrentIndex(PayslipsTab);
    }
    load();
}

// A full load follows a save, because the run's totals shown on the runs tab are read with the
// runs, not with the entries.
QCoro::Task<void> PayrollPage::editDeductions(QJsonObject entry) {
    QPointer<PayrollPage> self(this);
    const bool saved = co_await payroll_dialogs::deductions(this, entry);
    if (self && saved)
        load();
}

QCoro::Task<void> PayrollPage::printPayslip(QJsonObject entry) {
    // The entry is paired with the run its list was read for, never with a later selection.
    if (m_entriesRun.isEmpty())
        co_return;
    const QString runId = m_entriesRun;
    QPointer<PayrollPage> self(this);
    // One handler covers reading, building and printing, so a failure at any step is shown the
    // same way.
    try {
        payroll::PayrollService service;
        const QJsonObject run = co_await service.run(runId);
        const QJsonObject school = co_await service.payslipSchool();
        documents::PdfDocument document =
            co_await payroll::PayrollPdfService().payslip(entry, run, school);
        // The page is passed on to the presenter, so it must still exist after the waits above.
        if (!self)
            co_return;
        co_await documentPresenter().print(std::move(document),
                                           payroll::payslip_pdf::fileName(entry), this);
    } catch (const std::exception& error) {
        if (self)
            showFailure(error);
    }
}

} // namespace velmora::app
