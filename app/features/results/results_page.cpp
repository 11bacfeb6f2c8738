/*
 * Shows the calculated results of one assessment period and runs the steps on it: calculate,
 * approve, reopen and tell parents by SMS. load reads the periods, the caller's admin right and
 * the selected period's rows; choosePeriod reads just the rows. Calculate, approve and reopen end
 * in a full load when they succeed, since they can change the period's status or its rows. render
 * makes the widgets anew from the members, and updateControls then sets what each button allows
 * from m_busy, m_admin, the selection and its status. The results box is made once and used again
 * by each wide layout.
 */
#include "app/features/results/results_page.h"

#include "app/core/common/caller.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/request_key.h"
#include "app/core/results/results_figures.h"
#include "app/core/results/results_service.h"
#include "app/features/results/results_sms_dialog.h"
#include "app/features/results/results_views.h"
#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/focus_reveal.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/snack_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

const QString approvedStatus = QStringLiteral("approved");

GlassCard* card(QWidget* child) {
    return new GlassCard(child,
                         GlassCardOptions{QMargins(18, 18, 18, 18), std::nullopt, false, {}});
}

} // namespace

// The wanted period becomes the first selection; load falls back to the first listed period when
// it isn't there.
ResultsPage::ResultsPage(std::optional<QString> periodId, QWidget* parent)
    : WorkspacePage(parent)
    , m_periodId(std::move(periodId))
    , m_selected(m_periodId)
    , m_table(results_views::resultsBox()) {
    keepAcrossRedraws(m_table, this);
    setSubtitle(QStringLiteral(
        "Calculate, review and approve assessment results using the school grading scale."));
    setReload([this] { load(); });
    m_layout = layoutFor(width());
    load();
}

// Redraws when the width crosses into another layout and tells the caller whether it did; changes
// within one layout keep the widgets.
bool ResultsPage::arrangeFor(int width) {
    const Layout layout = layoutFor(width);
    if (layout == m_layout)
        return false;
    m_layout = layout;
    render();
    return true;
}

ResultsPage::Layout ResultsPage::layoutFor(int width) const {
    if (width >= wideWidth)
        return Layout::Wide;
    return width >= narrowWidth ? Layout::Medium : Layout::Narrow;
}

// The status of the selected period as last loaded. No selection, or an id missing from the
// periods, gives empty text, which counts as not approved.
QString ResultsPage::selectedStatus() const {
    for (const QJsonValue& period : m_periods) {
        const QJsonObject row = period.toObject();
        if (m_selected && row.value(QStringLiteral("id")).toString() == *m_selected)
            return row.value(QStringLiteral("status")).toString();
    }
    return {};
}

// Loading stands in for the page's sections; a failure keeps what was loaded before and says why
// in the banner above them.
QCoro::Task<void> ResultsPage::load() {
    struct Loaded {
        QJsonArray periods;
        bool admin = false;
        std::optional<QString> selected;
        QJsonArray results;
    };
    // Works on a copy of the selection and fills a struct of its own; the page's members change
    // together, after everything has been read.
    Read<Loaded> read = [wanted = m_selected]() -> QCoro::Task<Loaded> {
        results::ResultsService service;
        // Both start now and run side by side; both are awaited, also after a failure.
        QCoro::Task<QJsonArray> periodsRead = service.periods();
        QCoro::Task<bool> adminRead = callerIsAdmin();
        // Holds the first failure until both reads have ended; a failure of the second is kept if
        // the first succeeded, and otherwise dropped.
        std::exception_ptr failure;
        Loaded loaded;
        try {
            loaded.periods = co_await std::move(periodsRead);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            loaded.admin = co_await std::move(adminRead);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
        // The wanted period stays selected while the list holds it, else the first period takes
        // its place: with periods A and B, a wanted B gives B, and a wanted C gives A. An empty
        // list leaves no selection and no results.
        for (const QJsonValue& period : loaded.periods) {
            const QString id = period.toObject().value(QStringLiteral("id")).toString();
            if (wanted && id == *wanted)
                loaded.selected = id;
        }
        if (!loaded.selected && !loaded.periods.isEmpty())
            loaded.selected =
                loaded.periods.first().toObject().value(QStringLiteral("id")).toString();
        if (loaded.selected)
            loaded.results = co_await service.results(*loaded.selected);
        co_return loaded;
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        // Outdates a read started by choosePeriod, whose late reply would otherwise put another
        // period's rows over these.
        m_resultReads.invalidate();
        m_periods = loaded.periods;
        m_admin = loaded.admin;
        m_selected = loaded.selected;
        m_results = loaded.results;
        render();
    });
}

// Selects at once and shows the period without rows until its reply is there, so that the old rows
// don't stand under the new name.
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
    // The id is copied into the action, which therefore acts on the period selected at the press
    // even if the selection changes.
    PageAction calculate = [periodId = *m_selected]() -> QCoro::Task<void> {
        co_await results::ResultsService().calculate(periodId);
    };
    if (co_await submit(this, actionFeedback(), std::move(calculate)))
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
        QStringLiteral("Approve"), std::move(approve), DialogBase::Question::Ordinary);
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
        QStringLiteral("Reopen"), std::move(reopen), DialogBase::Question::Storing);
}

// Asks first; a click outside the question counts as no. Return gives "Cancel" where the answer
// reaches others at once (parents see approved results), and goes ahead where one step takes it
// back (reopening). A change of the period's state ends with a full load.
QCoro::Task<void> ResultsPage::confirmThenRun(QString title, QString message, QString confirmText,
                                              PageAction action, DialogBase::Question kind) {
    // The question can stay open while the page is closed, so the page is checked before it is
    // used again.
    QPointer<ResultsPage> self(this);
    const bool confirmed = co_await DialogBase::ask(this, title, message, confirmText, kind);
    if (!self || !confirmed)
        co_return;
    if (co_await submit(this, actionFeedback(), std::move(action)))
        co_await load();
}

// Previews, asks and then sends, for an approved period. The preview and the question run as one
// submit; the sending follows outside it, with its own busy state and its own way to report a
// failure.
QCoro::Task<void> ResultsPage::notifyParents() {
    if (!m_admin || !m_selected || selectedStatus() != approvedStatus)
        co_return;
    const QString periodId = *m_selected;
    QPointer<ResultsPage> self(this);
    // Lives in this coroutine's frame and is written by reference from the action, which holds
    // because the frame waits for submit to end. It stays false if the page goes away or the
    // answer is no.
    bool confirmed = false;
    PageAction ask = [self, periodId, &confirmed]() -> QCoro::Task<void> {
        const QJsonObject preview = co_await results::ResultsService().resultsSmsPreview(periodId);
        if (self)
            confirmed = co_await askToSendResultsSms(self, preview);
    };
    // One key is made for each confirmed question, and a retry in sendResultsSms uses it again.
    if (co_await submit(this, actionFeedback(), std::move(ask)) && confirmed)
        co_await sendResultsSms(periodId, newRequestKey());
}

QCoro::Task<void> ResultsPage::sendResultsSms(QString periodId, QString requestKey) {
    QPointer<ResultsPage> self(this);
    setBusy(true);
    QString sentence;
    // True when the error leaves open whether the messages were sent; such a failure gets a Retry
    // button, a settled one just its sentence.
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

// The two callbacks submit gets from each action here: one for the busy state, one for the text to
// show, where empty text means there is nothing to say.
SubmitFeedback ResultsPage::actionFeedback() {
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
    // The picker is null until the first render has made it; setBusy may come earlier, and its
    // m_busy is then applied by that render.
    if (!m_picker)
        return;
    const bool selected = m_selected.has_value();
    const QString status = selectedStatus();
    const bool approved = status == approvedStatus;
    m_picker->setEnabled(!m_busy);
    m_calculate->setText(m_busy ? QStringLiteral("Working…") : QStringLiteral("Calculate"));
    // An approved period must be reopened before it can be calculated again. For an idle admin,
    // status "submitted" shows Reopen and hides Results SMS, and Approve is enabled once there are
    // rows; "approved" shows Reopen and Results SMS and disables Calculate and Approve.
    m_calculate->setEnabled(!m_busy && selected && !approved);
    m_reopen->setVisible(m_admin && (status == QLatin1String("submitted") || approved));
    m_reopen->setEnabled(!m_busy && selected);
    m_sms->setVisible(m_admin && approved);
    m_sms->setEnabled(!m_busy);
    m_approve->setVisible(m_admin);
    m_approve->setEnabled(!m_busy && selected && !m_results.isEmpty() && !approved);
}

void ResultsPage::render() {
    // The drop-down is made anew with the column: the focus that was on it when a period was
    // chosen goes to the new one, unless the user has put it elsewhere meanwhile.
    QWidget* focus = window()->focusWidget();
    // Focus on the page itself doesn't count as elsewhere, as it can be waiting there for the
    // picker to be enabled again.
    if (focus != this && focus != m_picker)
        m_pickerFocused = false;
    // Cleared before the old column goes, so that updateControls can't reach widgets about to be
    // replaced.
    m_picker = nullptr;
    m_calculate = m_reopen = m_sms = m_approve = nullptr;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(controlsCard());
    if (!m_results.isEmpty()) {
        const int columns =
            results::results_figures::summaryColumns(width(), theme::textScale(this));
        QWidget* tiles =
            results_views::summaryTiles(results::results_figures::summarise(m_results), columns);
        // In line with the cards, whose shadow takes a margin at their sides.
        const QMargins shadow = GlassCard::shadowMargins();
        tiles->setContentsMargins(shadow.left(), 0, shadow.right(), 0);
        layout->addWidget(tiles);
    }
    layout->addWidget(resultsCard());
    layout->addStretch(1);

    showContent(column);
    updateControls();
    if (m_pickerFocused) {
        // A disabled widget can't take the focus in Qt, and the picker is disabled while a chosen
        // period's rows are being read, so the focus then waits on the page.
        if (m_picker->isEnabled())
            giveFocusBack(m_picker);
        else
            keepFocusWaiting(m_picker, this);
    }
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
        // The box may cut a long label, as it is sized for 12 characters; the tooltip gives it in
        // full.
        m_picker->setItemData(m_picker->count() - 1, label, Qt::ToolTipRole);
    }
    m_picker->setCurrentIndex(m_selected ? m_picker->findData(*m_selected) : -1);
    // activated is sent for a choice by the user, not for setCurrentIndex above, so a redraw
    // starts no read.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        // Noted before choosePeriod, whose render replaces the picker; render uses it to hand the
        // focus on.
        m_pickerFocused = window()->focusWidget() == m_picker;
        const QString id = m_picker->itemData(index).toString();
        if (!m_selected || id != *m_selected)
            choosePeriod(id);
    });

    m_calculate = theme::button(QStringLiteral("Calculate"));
    m_reopen = theme::button(QStringLiteral("Reopen"), theme::ButtonStyle::Outlined);
    m_sms = theme::button(QStringLiteral("Results SMS"), theme::ButtonStyle::Outlined);
    m_approve = theme::button(QStringLiteral("Approve"));
    sendOnPress(m_calculate, [this] { return calculate(); });
    sendOnPress(m_reopen, [this] { return reopen(); });
    sendOnPress(m_sms, [this] { return notifyParents(); });
    sendOnPress(m_approve, [this] { return approve(); });

    auto* picker = new QWidget;
    auto* pickerLayout = new QVBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(6);
    pickerLayout->addWidget(theme::label(QStringLiteral("Assessment period"),
                                         theme::TextRole::BodySmall, theme::Tone::Secondary));
    pickerLayout->addWidget(m_picker);

    // The buttons read in the same order in both layouts, those the status hides left out.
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
    else if (m_layout == Layout::Wide) {
        // The box from the constructor is filled again with the current rows; the other layouts
        // show freshly made cards instead.
        results_views::showResultsTable(m_table, m_results);
        content = m_table;
    } else
        content = results_views::resultCards(m_results);
    return card(content);
}

} // namespace velmora::app
