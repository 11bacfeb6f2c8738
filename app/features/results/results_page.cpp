#include "app/features/results/results_page.h"

#include "app/core/common/caller.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/request_key.h"
#include "app/core/results/results_figures.h"
#include "app/core/results/results_service.h"
#include "app/features/results/results_sms_dialog.h"
#include "app/features/results/results_views.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/loading_scroll.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/page_title.h"
#include "app/widgets/snack_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

const QString approvedStatus = QStringLiteral("approved");

GlassCard* card(QWidget* child) {
    return new GlassCard(child,
                         GlassCardOptions{QMargins(18, 18, 18, 18), std::nullopt, false, {}});
}

} // namespace

ResultsPage::ResultsPage(std::optional<QString> periodId, QWidget* parent)
    : QWidget(parent)
    , m_periodId(std::move(periodId))
    , m_selected(m_periodId)
    , m_body(new LoadingScroll(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    m_layout = layoutFor(width());
    render();
    load();
}

void ResultsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const Layout layout = layoutFor(width());
    if (layout != m_layout) {
        m_layout = layout;
        render();
    }
}

ResultsPage::Layout ResultsPage::layoutFor(int width) const {
    if (width >= wideWidth)
        return Layout::Wide;
    return width >= narrowWidth ? Layout::Medium : Layout::Narrow;
}

QString ResultsPage::selectedStatus() const {
    for (const QJsonValue& period : m_periods) {
        const QJsonObject row = period.toObject();
        if (m_selected && row.value(QStringLiteral("id")).toString() == *m_selected)
            return row.value(QStringLiteral("status")).toString();
    }
    return {};
}

// Loading replaces the whole page; a failure keeps what was loaded before and says why above the
// controls.
QCoro::Task<void> ResultsPage::load() {
    const LatestRequest::Ticket ticket = m_loads.next();
    m_loading = true;
    render();
    try {
        results::ResultsService service;
        // Both start now and run side by side; both are awaited, also after a failure.
        QCoro::Task<QJsonArray> periodsRead = service.periods();
        QCoro::Task<bool> adminRead = callerIsAdmin();
        std::exception_ptr failure;
        QJsonArray periods;
        bool admin = false;
        try {
            periods = co_await std::move(periodsRead);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            admin = co_await std::move(adminRead);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
        if (!ticket.isLatest())
            co_return;

        std::optional<QString> selected;
        for (const QJsonValue& period : periods) {
            const QString id = period.toObject().value(QStringLiteral("id")).toString();
            if (m_selected && id == *m_selected)
                selected = id;
        }
        if (!selected && !periods.isEmpty())
            selected = periods.first().toObject().value(QStringLiteral("id")).toString();
        QJsonArray results;
        if (selected)
            results = co_await service.results(*selected);
        if (!ticket.isLatest())
            co_return;
        m_resultReads.invalidate();
        m_periods = periods;
        m_admin = admin;
        m_selected = selected;
        m_results = results;
        m_error.reset();
    } catch (const std::exception& error) {
        if (!ticket.isLatest())
            co_return;
        m_error = FriendlyError::message(error);
    }
    m_loading = false;
    render();
}

QCoro::Task<void> ResultsPage::choosePeriod(QString periodId) {
    QPointer<ResultsPage> self(this);
    const LatestRequest::Ticket ticket = m_resultReads.next();
    m_selected = periodId;
    m_results = QJsonArray();
    setBusy(true);
    render();
    QString failure;
    try {
        results::ResultsService service;
        const QJsonArray rows = co_await service.results(periodId);
        if (ticket.isLatest())
            m_results = rows;
    } catch (const std::exception& error) {
        failure = FriendlyError::message(error);
    }
    if (!self)
        co_return;
    // A reply for a period that is no longer selected is dropped, its failure too.
    if (!failure.isEmpty() && ticket.isLatest())
        SnackBar::show(this, failure);
    m_busy = false;
    render();
}

QCoro::Task<void> ResultsPage::calculate() {
    if (!m_selected)
        co_return;
    PageAction calculate = [periodId = *m_selected]() -> QCoro::Task<void> {
        co_await results::ResultsService().calculate(periodId);
    };
    if (co_await submit(this, feedback(), std::move(calculate)))
        co_await load();
}

QCoro::Task<void> ResultsPage::approve() {
    if (!m_selected || !m_admin)
        co_return;
    PageAction approve = [periodId = *m_selected]() -> QCoro::Task<void> {
        co_await results::ResultsService().approve(periodId);
    };
    co_await confirmThenRun(
        QStringLiteral("Approve results?"),
        QStringLiteral("Approved results are treated as final for reporting. You can reopen them "
                       "later from the administration workflow."),
        QStringLiteral("Approve"), std::move(approve));
}

QCoro::Task<void> ResultsPage::reopen() {
    if (!m_selected || !m_admin)
        co_return;
    PageAction reopen = [periodId = *m_selected]() -> QCoro::Task<void> {
        co_await results::ResultsService().reopen(periodId);
    };
    co_await confirmThenRun(
        QStringLiteral("Reopen assessment?"),
        QStringLiteral("The period will return to open status so marks can be edited. "
                       "Recalculation will be required before approval."),
        QStringLiteral("Reopen"), std::move(reopen));
}

// Asks first; a click outside the question counts as no. A change of the period's state ends
// with a full load.
QCoro::Task<void> ResultsPage::confirmThenRun(QString title, QString message, QString confirmText,
                                              PageAction action) {
    QPointer<ResultsPage> self(this);
    const bool confirmed = co_await DialogBase::ask(this, title, message, confirmText);
    if (!self || !confirmed)
        co_return;
    if (co_await submit(this, feedback(), std::move(action)))
        co_await load();
}

QCoro::Task<void> ResultsPage::notifyParents() {
    if (!m_admin || !m_selected || selectedStatus() != approvedStatus)
        co_return;
    const QString periodId = *m_selected;
    QPointer<ResultsPage> self(this);
    bool confirmed = false;
    PageAction ask = [self, periodId, &confirmed]() -> QCoro::Task<void> {
        const QJsonObject preview = co_await results::ResultsService().resultsSmsPreview(periodId);
        if (self)
            confirmed = co_await askToSendResultsSms(self, preview);
    };
    if (co_await submit(this, feedback(), std::move(ask)) && confirmed)
        co_await sendResultsSms(periodId, newRequestKey());
}

QCoro::Task<void> ResultsPage::sendResultsSms(QString periodId, QString requestKey) {
    QPointer<ResultsPage> self(this);
    setBusy(true);
    QString sentence;
    bool unsettled = false;
    try {
        results::ResultsService service;
        const QJsonObject reply = co_await service.sendResultsSms(periodId, requestKey);
        sentence = results::results_figures::smsSubmittedText(reply);
    } catch (const std::exception& error) {
        sentence = FriendlyError::message(error);
        unsettled = isUnsettledSendFailure(error);
    }
    if (!self)
        co_return;
    setBusy(false);
    if (!unsettled) {
        SnackBar::show(this, sentence);
        co_return;
    }
    // Nobody knows whether the notice went out: a retry asks again with the same key, so the
    // backend sends it at most once.
    SnackBar::show(this, sentence, QStringLiteral("Retry"), [self, periodId, requestKey] {
        if (self)
            self->sendResultsSms(periodId, requestKey);
    });
}

SubmitFeedback ResultsPage::feedback() {
    return {[this](bool busy) { setBusy(busy); },
            [this](const QString& message) {
                if (!message.isEmpty())
                    SnackBar::show(this, message);
            }};
}

void ResultsPage::setBusy(bool busy) {
    m_busy = busy;
    updateControls();
}

void ResultsPage::updateControls() {
    if (!m_picker)
        return;
    const bool selected = m_selected.has_value();
    const QString status = selectedStatus();
    const bool approved = status == approvedStatus;
    m_picker->setEnabled(!m_busy);
    m_calculate->setText(m_busy ? QStringLiteral("Working…") : QStringLiteral("Calculate"));
    m_calculate->setEnabled(!m_busy && selected && !approved);
    m_reopen->setVisible(m_admin && (status == QLatin1String("submitted") || approved));
    m_reopen->setEnabled(!m_busy && selected);
    m_sms->setVisible(m_admin && approved);
    m_sms->setEnabled(!m_busy);
    m_approve->setVisible(m_admin);
    m_approve->setEnabled(!m_busy && selected && !m_results.isEmpty() && !approved);
}

void ResultsPage::render() {
    m_picker = nullptr;
    m_calculate = m_reopen = m_sms = m_approve = nullptr;
    if (m_loading) {
        m_body->showLoading();
        return;
    }
    const int margin = m_layout == Layout::Wide ? 24 : 16;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(16);
    layout->addWidget(header());
    if (m_error) {
        QLabel* error = theme::label(*m_error, theme::TextRole::Body, theme::Tone::Error);
        layout->addWidget(card(error));
    }
    layout->addWidget(controlsCard());
    if (!m_results.isEmpty()) {
        const int columns = m_layout == Layout::Wide ? 5 : (m_layout == Layout::Medium ? 2 : 1);
        QWidget* tiles =
            results_views::summaryTiles(results::results_figures::summarise(m_results), columns);
        // In line with the cards, whose shadow takes a margin at their sides.
        const QMargins shadow = GlassCard::shadowMargins();
        tiles->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
        layout->addWidget(tiles);
    }
    layout->addWidget(resultsCard());
    layout->addStretch(1);

    m_body->showContent(column);
    updateControls();
}

QWidget* ResultsPage::header() {
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new PageTitle(this, theme::TextRole::PageTitle), 1);
    auto* refresh = new QToolButton;
    refresh->setIcon(
        theme::icon(QStringLiteral("refresh"), theme::toneColour(theme::Tone::Accent)));
    refresh->setIconSize(QSize(22, 22));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setCursor(Qt::PointingHandCursor);
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    titleRow->addWidget(refresh, 0, Qt::AlignTop);
    layout->addLayout(titleRow);
    layout->addWidget(theme::label(
        QStringLiteral(
            "Calculate, review and approve assessment results using the school grading scale."),
        theme::TextRole::Lead, theme::Tone::Secondary));
    return header;
}

QWidget* ResultsPage::controlsCard() {
    m_picker = new QComboBox;
    m_picker->setAccessibleName(QStringLiteral("Assessment period"));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(12);
    for (const QJsonValue& value : m_periods) {
        const QJsonObject period = value.toObject();
        const QString label = results::results_figures::periodLabel(period);
        m_picker->addItem(label, period.value(QStringLiteral("id")).toString());
        m_picker->setItemData(m_picker->count() - 1, label, Qt::ToolTipRole);
    }
    m_picker->setCurrentIndex(m_selected ? m_picker->findData(*m_selected) : -1);
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QString id = m_picker->itemData(index).toString();
        if (!m_selected || id != *m_selected)
            choosePeriod(id);
    });

    m_calculate = theme::button(QStringLiteral("Calculate"));
    m_reopen = theme::button(QStringLiteral("Reopen"), theme::ButtonStyle::Outlined);
    m_sms = theme::button(QStringLiteral("Results SMS"), theme::ButtonStyle::Outlined);
    m_approve = theme::button(QStringLiteral("Approve"));
    connect(m_calculate, &QPushButton::clicked, this, [this] { calculate(); });
    connect(m_reopen, &QPushButton::clicked, this, [this] { reopen(); });
    connect(m_sms, &QPushButton::clicked, this, [this] { notifyParents(); });
    connect(m_approve, &QPushButton::clicked, this, [this] { approve(); });

    auto* picker = new QWidget;
    auto* pickerLayout = new QVBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(6);
    pickerLayout->addWidget(theme::label(QStringLiteral("Assessment period"),
                                         theme::TextRole::BodySmall, theme::Tone::Secondary));
    pickerLayout->addWidget(m_picker);

    auto* controls = new QWidget;
    const QList<QPushButton*> actions{m_calculate, m_reopen, m_sms, m_approve};
    if (m_layout == Layout::Wide) {
        auto* row = new QHBoxLayout(controls);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(picker, 1);
        for (QPushButton* button : actions)
            row->addWidget(button, 0, Qt::AlignBottom);
    } else {
        auto* stacked = new QVBoxLayout(controls);
        stacked->setContentsMargins(0, 0, 0, 0);
        stacked->setSpacing(12);
        stacked->addWidget(picker);
        auto* buttons = new FlowLayout;
        for (QPushButton* button : actions)
            buttons->addWidget(button);
        stacked->addLayout(buttons);
    }
    return card(controls);
}

QWidget* ResultsPage::resultsCard() {
    QWidget* content = nullptr;
    if (m_results.isEmpty())
        content = theme::label(
            QStringLiteral("No result records yet. Enter/submit marks, then use Calculate."),
            theme::TextRole::Body, theme::Tone::Secondary);
    else if (m_layout == Layout::Wide)
        content = results_views::resultsTable(m_results);
    else
        content = results_views::resultCards(m_results);
    return card(content);
}

} // namespace velmora::app
