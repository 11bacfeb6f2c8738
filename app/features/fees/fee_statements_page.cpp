/*
 * Lets an administrator choose an academic year and a learner, shows that learner's fee statement,
 * and prints the statement or the receipt of a posted payment. load() fills both choosers; once
 * both hold a choice, loadStatement() reads the statement and drawStatement() shows it. The area
 * under the choosers is drawn from two fields, the statement held and the loading flag, so change
 * those first and redraw after. Each statement read takes a ticket, and a reply whose ticket is no
 * longer the latest is dropped, so quick changes of choice cannot show the wrong learner.
 */
#include "app/features/fees/fee_statements_page.h"

#include "app/core/common/row_values.h"
#include "app/core/common/when_all.h"
#include "app/core/fees/fee_document_pdf_service.h"
#include "app/core/fees/fee_statement_service.h"
#include "app/core/fees/fees_figures.h"
#include "app/features/fees/fee_statement_view.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/document_output.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "platform/documents/document_presenter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The width hint comes from 14 characters, not from the longest entry, so a long learner name does
// not widen the page.
QComboBox* chooser(const QString& name) {
    auto* box = new QComboBox;
    box->setAccessibleName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(14);
    return box;
}

} // namespace

FeeStatementsPage::FeeStatementsPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_yearBox(chooser(QStringLiteral("Academic year")))
    , m_learnerBox(chooser(QStringLiteral("Learner")))
    , m_statementArea(new QVBoxLayout)
    , m_print(theme::button(QStringLiteral("Print statement"), theme::ButtonStyle::Filled)) {
    setSubtitle(QStringLiteral(
        "Administrator-only learner statements, payment history and printable receipts."));
    m_print->setIcon(
        theme::icon(QStringLiteral("print"), theme::toneColour(theme::Tone::OnAccent)));
    // Off until drawStatement() finds a statement to print.
    m_print->setEnabled(false);
    sendOnPress(m_print, [this] { return printStatement(); });
    addAction(m_print);
    // From 720 wide the button stands beside the title, below it narrower.
    setActionsBesideFrom(breakpoint::row(720));
    setFailureLook(Failure::SnackBar);

    // Side by side from 520 wide, the learner taking the spare width; narrower stacked.
    auto* choosers = new AdaptiveRow({captioned(QStringLiteral("Academic year"), m_yearBox),
                                      captioned(QStringLiteral("Learner"), m_learnerBox)},
                                     breakpoint::row(520), AdaptiveRow::Growth::Equal);
    GlassCardOptions options;
    options.padding = QMargins(20, 16, 20, 16);
    body()->addWidget(new GlassCard(choosers, options));
    m_statementArea->setContentsMargins(0, 0, 0, 0);
    body()->addLayout(m_statementArea);
    // The activated signal comes from the user's pick and not from setCurrentIndex(), so refilling
    // the boxes does not start a read. Picking the same entry again does emit it and reads the
    // statement anew.
    connect(m_yearBox, &QComboBox::activated, this, [this] { choose(); });
    connect(m_learnerBox, &QComboBox::activated, this, [this] { choose(); });
    // F5 and Refresh read the lists again, so a failed first load is no dead end.
    setReload([this] { load(); });
    // Drawn once up front so that the area is not blank while the lists are read. load() comes
    // last because it fills the boxes created above.
    drawStatement();
    load();
}

QCoro::Task<void> FeeStatementsPage::load() {
    using Lists = std::tuple<QJsonArray, QJsonArray>;
    Read<Lists> read = []() -> QCoro::Task<Lists> {
        fees::FeeStatementService service;
        // Both lists are asked for together, and the service lives in this coroutine until both
        // have arrived. The order, years then learners, must match the std::tie below.
        co_return co_await whenAll(service.years(), service.students());
    };
    const bool loaded = co_await loadLatest<Lists>(std::move(read), [this](Lists lists) {
        std::tie(m_years, m_learners) = std::move(lists);
        // The year is settled before the choosers are drawn, because drawChoosers() selects the
        // entry that m_year names.
        m_year = fees::fees_figures::settledYear(m_years, m_year);
        drawChoosers();
    });
    // Checked after drawing, since drawChoosers() may have dropped the learner. On a first load no
    // learner is chosen yet, so the work ends here.
    if (loaded && m_year && m_learner)
        co_await loadStatement();
}

void FeeStatementsPage::drawChoosers() {
    // Clearing and filling change the current index along the way; the blockers hold back the
    // boxes' signals until this function returns.
    const QSignalBlocker yearQuiet(m_yearBox);
    const QSignalBlocker learnerQuiet(m_learnerBox);
    m_yearBox->clear();
    for (const QJsonValue& value : m_years)
        m_yearBox->addItem(textOf(value[QStringLiteral("name")]),
                           textOf(value[QStringLiteral("id")]));
    // Qt selects the first entry added to an empty box, so the index is set explicitly. findData()
    // gives -1 for an id that is not listed, which leaves the box with nothing selected.
    m_yearBox->setCurrentIndex(m_year ? m_yearBox->findData(*m_year) : -1);
    m_learnerBox->clear();
    for (const QJsonValue& value : m_learners)
        m_learnerBox->addItem(textOf(value[QStringLiteral("full_name")]) + QStringLiteral(" • ") +
                                  textOf(value[QStringLiteral("student_code")]),
                              textOf(value[QStringLiteral("id")]));
    m_learnerBox->setCurrentIndex(m_learner ? m_learnerBox->findData(*m_learner) : -1);
    // A learner no longer listed is no longer chosen.
    if (m_learnerBox->currentIndex() < 0)
        m_learner.reset();
}

void FeeStatementsPage::choose() {
    const auto chosen = [](QComboBox* box) -> std::optional<QString> {
        return box->currentIndex() >= 0 ? std::optional(box->currentData().toString())
                                        : std::nullopt;
    };
    m_year = chosen(m_yearBox);
    m_learner = chosen(m_learnerBox);
    // The statement shown belongs to the earlier choice: it goes, and so does any reply for it.
    m_statement.reset();
    m_statementLoads.invalidate();
    // A dropped reply returns without touching the flag, so it is cleared here; otherwise the busy
    // panel would stay when only one of the two boxes has a choice.
    m_statementLoading = false;
    drawStatement();
    if (m_year && m_learner)
        loadStatement();
}

QCoro::Task<void> FeeStatementsPage::loadStatement() {
    // Taking a ticket makes the earlier ones stale. The caller must have checked that both the
    // year and the learner are set, as they are read without a test below.
    const LatestRequest::Ticket ticket = m_statementLoads.next();
    const QString learner = *m_learner;
    const QString year = *m_year;
    m_statementLoading = true;
    drawStatement();
    QJsonObject statement;
    try {
        statement = co_await fees::FeeStatementService().statement(learner, year);
    } catch (const std::exception& error) {
        // A stale failure is dropped without a message, because it concerns a choice the user has
        // already left.
        if (!ticket.isLatest())
            co_return;
        // m_statement is not touched on failure: after a reload the statement held before is drawn
        // again, while after a new choice, which cleared it, the prompt appears.
        m_statementLoading = false;
        drawStatement();
        showFailure(error);
        co_return;
    }
    if (!ticket.isLatest())
        co_return;
    m_statementLoading = false;
    m_statement = statement;
    drawStatement();
}

void FeeStatementsPage::drawStatement() {
    parts::clear(m_statementArea);
    m_print->setEnabled(m_statement.has_value());
    // Loading is tested first, so a reload shows the busy panel even while an earlier statement is
    // still held.
    if (m_statementLoading)
        m_statementArea->addWidget(parts::busyPanel());
    else if (!m_statement)
        m_statementArea->addWidget(fee_statement_view::emptyState());
    else
        m_statementArea->addWidget(fee_statement_view::statement(
            *m_statement, [this](QJsonObject payment) { printReceipt(payment); }));
}

QCoro::Task<void> FeeStatementsPage::printStatement() {
    if (!m_statement)
        co_return;
    // Copied because another choice can clear or replace m_statement while the document is being
    // made. The guarded pointer tells afterwards whether the page still exists.
    const QJsonObject statement = *m_statement;
    QPointer<FeeStatementsPage> self(this);
    m_print->setEnabled(false);
    try {
        documents::PdfDocument document =
            co_await fees::FeeDocumentPdfService().statement(statement);
        if (self) {
            const QString noJobName;
            co_await documentPresenter().print(std::move(document), noJobName, this);
        }
    } catch (const std::exception& error) {
        if (self)
            showFailure(error);
    }
    // Follows the statement held now instead of simply switching on: if the choice changed
    // meanwhile and its statement is still being read, the button stays off.
    if (self)
        m_print->setEnabled(m_statement.has_value());
}

QCoro::Task<void> FeeStatementsPage::printReceipt(QJsonObject payment) {
    // Tests the status again, although the view offers the button for posted payments only, so
    // that no other caller can print a receipt for a reversed payment.
    if (!m_statement ||
        payment.value(QStringLiteral("status")).toString() != QLatin1String("posted"))
        co_return;
    const QJsonObject statement = *m_statement;
    QPointer<FeeStatementsPage> self(this);
    try {
        documents::PdfDocument document =
            co_await fees::FeeDocumentPdfService().receipt(payment, statement);
        if (self) {
            const QString noJobName;
            co_await documentPresenter().print(std::move(document), noJobName, this);
        }
    } catch (const std::exception& error) {
        if (self)
            showFailure(error);
    }
}

} // namespace velmora::app
