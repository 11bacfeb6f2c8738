#include "app/features/fees/fees_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/fees/fees_figures.h"
#include "app/core/fees/fees_service.h"
#include "app/core/routing/paths.h"
#include "app/features/fees/fee_item_dialog.h"
#include "app/features/fees/payment_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/loading_scroll.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/reading_page_parts.h"
#include "app/widgets/snack_bar.h"

#include <QBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QPushButton* headerButton(const QString& text, const QString& iconName, theme::ButtonStyle style) {
    QPushButton* button = theme::button(text, style);
    const theme::Tone tone =
        style == theme::ButtonStyle::Filled ? theme::Tone::OnAccent : theme::Tone::Accent;
    button->setIcon(theme::icon(iconName, theme::toneColour(tone)));
    return button;
}

} // namespace

FeesPage::FeesPage(QWidget* parent)
    : TitledPage(parent)
    , m_scroll(new LoadingScroll) {
    body()->addWidget(header());
    body()->addWidget(m_scroll, 1);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });
    load();
}

QWidget* FeesPage::header() {
    auto* header = new QWidget;
    m_headerLayout = new QBoxLayout(QBoxLayout::LeftToRight, header);
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setSpacing(10);
    m_headerLayout->addWidget(
        theme::label(
            QStringLiteral("Administrator-controlled school fees, charges and payment records."),
            theme::TextRole::Body, theme::Tone::Secondary),
        1);
    QPushButton* record = headerButton(QStringLiteral("Record payment"), QStringLiteral("payments"),
                                       theme::ButtonStyle::Outlined);
    QPushButton* statements = headerButton(QStringLiteral("Statements"), QStringLiteral("receipt"),
                                           theme::ButtonStyle::Outlined);
    QPushButton* item =
        headerButton(QStringLiteral("Fee item"), QStringLiteral("add"), theme::ButtonStyle::Filled);
    connect(record, &QPushButton::clicked, this, [this] { recordPayment(); });
    connect(statements, &QPushButton::clicked, this,
            [this] { page_parts::goTo(this, paths::feeStatements); });
    connect(item, &QPushButton::clicked, this, [this] { createItem(); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    for (QPushButton* button : {record, statements, item})
        buttons->addWidget(button);
    m_headerLayout->addLayout(buttons);
    m_recordButton = record;
    return header;
}

void FeesPage::resizeEvent(QResizeEvent* event) {
    TitledPage::resizeEvent(event);
    // From 720 wide the buttons stand beside the line under the title, below it narrower.
    m_headerLayout->setDirection(width() >= 720 ? QBoxLayout::LeftToRight
                                                : QBoxLayout::TopToBottom);
}

QCoro::Task<void> FeesPage::load() {
    const LatestRequest::Ticket ticket = m_loads.next();
    m_scroll->showLoading();
    const std::optional<QString> chosen = m_lists.year;
    fees_sections::Lists lists;
    try {
        fees::FeesService service;
        lists.years = co_await service.years();
        lists.classes = co_await service.classes();
        lists.payments = co_await service.payments();
        lists.year = fees::fees_figures::settledYear(lists.years, chosen);
        if (lists.year)
            lists.items = co_await service.feeItems(*lists.year);
        lists.balances = co_await service.learnerBalances(lists.year);
    } catch (const std::exception& error) {
        if (!ticket.isLatest())
            co_return;
        draw();
        SnackBar::show(this, FriendlyError::message(error));
        co_return;
    }
    if (!ticket.isLatest())
        co_return;
    m_lists = std::move(lists);
    draw();
}

fees_sections::Actions FeesPage::actions() {
    return {
        [this](QString yearId) {
            m_lists.year = yearId;
            load();
        },
        [this](QString itemId, QWidget* button) { generate(itemId, button); },
        [this](QString itemId, bool active) { setActive(itemId, active); },
        [this](QJsonObject payment) { reverse(payment); },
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
    column->addStretch(1);
    // Room under the last row, so it scrolls clear of the shell's floating help button.
    column->addSpacing(72);
    m_scroll->showContent(content);
}

QCoro::Task<void> FeesPage::createItem() {
    if (!m_lists.year)
        co_return;
    QPointer<FeesPage> self(this);
    const std::optional<fees::NewFeeItem> item =
        co_await FeeItemDialog::ask(this, *m_lists.year, m_lists.classes);
    if (!self || !item)
        co_return;
    PageAction create = [item = *item]() -> QCoro::Task<void> {
        co_await fees::FeesService().createFeeItem(item);
    };
    if (co_await submit(this, snackBarFeedback(this), std::move(create)))
        load();
}

QCoro::Task<void> FeesPage::recordPayment() {
    QPointer<FeesPage> self(this);
    m_recordButton->setEnabled(false);
    QJsonArray learners;
    try {
        learners = co_await fees::FeesService().students();
    } catch (const std::exception& error) {
        if (self) {
            m_recordButton->setEnabled(true);
            SnackBar::show(this, FriendlyError::message(error));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_recordButton->setEnabled(true);
    const std::optional<fees::NewPayment> payment = co_await PaymentDialog::ask(this, learners);
    if (!self || !payment)
        co_return;
    PageAction record = [payment = *payment]() -> QCoro::Task<void> {
        co_await fees::FeesService().recordPayment(payment);
    };
    if (co_await submit(this, snackBarFeedback(this), std::move(record)))
        load();
}

QCoro::Task<void> FeesPage::generate(QString itemId, QWidget* button) {
    QPointer<QWidget> guarded(button);
    SubmitFeedback feedback = snackBarFeedback(this);
    feedback.setBusy = [guarded](bool busy) {
        if (guarded)
            guarded->setEnabled(!busy);
    };
    PageAction charge = [itemId]() -> QCoro::Task<void> {
        co_await fees::FeesService().generateCharges(itemId);
    };
    if (!co_await submit(this, feedback, std::move(charge)))
        co_return;
    SnackBar::show(this, QStringLiteral("Charges generated for the matching enrolled learners."));
    load();
}

QCoro::Task<void> FeesPage::setActive(QString itemId, bool active) {
    PageAction change = [itemId, active]() -> QCoro::Task<void> {
        co_await fees::FeesService().setFeeItemActive(itemId, active);
    };
    QPointer<FeesPage> self(this);
    co_await submit(this, snackBarFeedback(this), std::move(change));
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
    if (!self || !confirmed)
        co_return;
    const QString id = payment.value(QStringLiteral("id")).toString();
    PageAction undo = [id]() -> QCoro::Task<void> {
        co_await fees::FeesService().reversePayment(id);
    };
    if (co_await submit(this, snackBarFeedback(this), std::move(undo)))
        load();
}

} // namespace velmora::app
