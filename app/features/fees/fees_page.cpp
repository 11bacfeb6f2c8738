/*
 * Shows the fee items, balances and payments of one academic year and runs the actions on them.
 * load() reads everything in one call into m_lists, and draw() rebuilds the whole content from it
 * through the section builders. Their controls come back through the callbacks made in actions().
 * Actions that change records send the change and then load again instead of editing m_lists, so
 * the figures and rows come from one reading. Handlers that wait for a dialog hold a guarded
 * pointer, because the page may be closed meanwhile.
 */
#include "app/features/fees/fees_page.h"

#include "app/core/fees/fees_figures.h"
#include "app/core/fees/fees_service.h"
#include "app/core/routing/paths.h"
#include "app/features/fees/fee_item_dialog.h"
#include "app/features/fees/payment_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/reading_page_parts.h"
#include "app/widgets/snack_bar.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QPushButton* headerButton(const QString& text, const QString& iconName, theme::ButtonStyle style) {
    QPushButton* button = theme::button(text, style);
    // The icon takes the tone that stands out on its button: OnAccent on a filled one, Accent on
    // the others.
    const theme::Tone tone =
        style == theme::ButtonStyle::Filled ? theme::Tone::OnAccent : theme::Tone::Accent;
    button->setIcon(theme::icon(iconName, theme::toneColour(tone)));
    return button;
}

} // namespace

FeesPage::FeesPage(QWidget* parent)
    : WorkspacePage(parent) {
    setSubtitle(
        QStringLiteral("Administrator-controlled school fees, charges and payment records."));
    QPushButton* record = headerButton(QStringLiteral("Record payment"), QStringLiteral("payments"),
                                       theme::ButtonStyle::Outlined);
    QPushButton* statements = headerButton(QStringLiteral("Statements"), QStringLiteral("receipt"),
                                           theme::ButtonStyle::Outlined);
    QPushButton* item =
        headerButton(QStringLiteral("Fee item"), QStringLiteral("add"), theme::ButtonStyle::Filled);
    sendOnPress(record, [this] { return recordPayment(); });
    connect(statements, &QPushButton::clicked, this,
            [this] { page_parts::goTo(this, paths::feeStatements); });
    sendOnPress(item, [this] { return createItem(); });
    for (QPushButton* button : {record, statements, item})
        addAction(button);
    // Kept because recordPayment() switches this button off while it reads the learners.
    m_recordButton = record;
    // From 720 wide the buttons stand beside the title, below it narrower.
    setActionsBesideFrom(breakpoint::row(720));
    setFailureLook(Failure::SnackBar);
    setReload([this] { load(); });
    load();
}

QCoro::Task<void> FeesPage::load() {
    using Lists = fees_sections::Lists;
    // The year is copied into the read, so a later choice does not change a request already under
    // way.
    Read<Lists> read = [chosen = m_lists.year]() -> QCoro::Task<Lists> {
        fees::FeesService service;
        co_return co_await service.overview(chosen);
    };
    co_await loadLatest<Lists>(std::move(read), [this](Lists lists) {
        // The reply replaces the lists as a whole, the year included, so the chooser then shows
        // the year the reply carries.
        m_lists = std::move(lists);
        draw();
    });
}

// The callbacks are matched to the fields of Actions by position, so keep their order in step with
// its declaration. They capture the page itself and must not be called after it is gone.
fees_sections::Actions FeesPage::actions() {
    return {
        [this](QString yearId) {
            m_lists.year = yearId;
            // The task is not awaited: a QCoro task starts when called and runs on when its handle
            // is dropped.
            load();
        },
        [this](QString itemId) { return generate(itemId); },
        [this](QString itemId, bool active) { return setActive(itemId, active); },
        [this](QJsonObject payment) { return reverse(payment); },
    };
}

void FeesPage::draw() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const fees_sections::Actions calls = actions();
    column->addWidget(fees_sections::summary(m_lists, calls));
    column->addWidget(fees_sections::feeItems(m_lists, calls));
    column->addWidget(fees_sections::balances(m_lists));
    column->addWidget(fees_sections::payments(m_lists, calls));
    showContent(content);
}

QCoro::Task<void> FeesPage::createItem() {
    // A fee item belongs to a year, so without one there is nothing to create it for and no dialog
    // opens.
    if (!m_lists.year)
        co_return;
    QPointer<FeesPage> self(this);
    const bool created = co_await FeeItemDialog::create(this, *m_lists.year, m_lists.classes);
    if (self && created)
        load();
}

QCoro::Task<void> FeesPage::recordPayment() {
    QPointer<FeesPage> self(this);
    // Off during the read so that a second press cannot open a second dialog. Both outcomes switch
    // it on again, unless the page has gone.
    m_recordButton->setEnabled(false);
    QJsonArray learners;
    try {
        learners = co_await fees::FeesService().students();
    } catch (const std::exception& error) {
        if (self) {
            m_recordButton->setEnabled(true);
            showFailure(error);
        }
        co_return;
    }
    if (!self)
        co_return;
    m_recordButton->setEnabled(true);
    const bool recorded = co_await PaymentDialog::record(this, learners);
    if (self && recorded)
        load();
}

QCoro::Task<void> FeesPage::generate(QString itemId) {
    PageAction charge = [itemId]() -> QCoro::Task<void> {
        co_await fees::FeesService().generateCharges(itemId);
    };
    // Without success there is no message and no reload. After success the page is read again,
    // because new charges change the balances.
    if (!co_await submitAction(std::move(charge)))
        co_return;
    SnackBar::show(this, QStringLiteral("Charges generated for the matching enrolled learners."));
    load();
}

QCoro::Task<void> FeesPage::setActive(QString itemId, bool active) {
    PageAction change = [itemId, active]() -> QCoro::Task<void> {
        co_await fees::FeesService().setFeeItemActive(itemId, active);
    };
    // Needed because the reload follows whether or not the change went through, so the result of
    // the submission says nothing about the page still being there.
    QPointer<FeesPage> self(this);
    co_await submitAction(std::move(change));
    // Drawn again either way, so a refused switch shows the item as it stands.
    if (self)
        load();
}

QCoro::Task<void> FeesPage::reverse(QJsonObject payment) {
    QPointer<FeesPage> self(this);
    const bool confirmed = co_await DialogBase::ask(
        this, QStringLiteral("Reverse payment?"),
        fees::fees_figures::paymentTitle(payment) +
            QStringLiteral(" will stop counting towards the learner's fees. The payment stays "
                           "listed as reversed."),
        QStringLiteral("Reverse payment"), DialogBase::Question::Destructive);
    // Cancelling sends nothing, and the pointer is tested before the page is used again.
    if (!self || !confirmed)
        co_return;
    const QString id = payment.value(QStringLiteral("id")).toString();
    PageAction undo = [id]() -> QCoro::Task<void> {
        co_await fees::FeesService().reversePayment(id);
    };
    if (co_await submitAction(std::move(undo)))
        load();
}

} // namespace velmora::app
