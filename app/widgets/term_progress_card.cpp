/*
 * Shows how ready one term is for reports and lets the user switch terms. Each change goes through
 * load(), which updates the held terms, chosen id, counts and error, and then render(), which
 * rebuilds the card from them. Choosing a term stores its id and loads again; the refresh button
 * loads for the id already held. The loading flag is set before the first wait and dropped before
 * the last render, so the controls are disabled in between. After each wait load() checks that the
 * card still exists before touching it.
 */
#include "app/widgets/term_progress_card.h"

#include "app/core/calendar/term_progress.h"
#include "app/core/calendar/term_progress_service.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/reports/report_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/page_submit.h"
#include "platform/base/clock.h"
#include "platform/router/router.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

namespace velmora::app {

namespace progress = calendar::term_progress;

namespace {

// Built outside the constructor body because the GlassCard base takes its content before any
// member of this class exists. The column layout set here is the one the constructor then fills.
QWidget* cardContent() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return content;
}

} // namespace

TermProgressCard::TermProgressCard(ReadyReports onReadyReports, std::optional<Caller> knownCaller,
                                   QWidget* parent)
    : GlassCard(cardContent(), GlassCardOptions{QMargins(16, 16, 16, 16), {}, false, {}}, parent)
    , m_onReadyReports(std::move(onReadyReports))
    , m_knownCaller(std::move(knownCaller)) {
    // The cast relies on cardContent() having set a QVBoxLayout; with another kind of layout it
    // would give null.
    auto* column = qobject_cast<QVBoxLayout*>(child()->layout());

    auto* header = new QHBoxLayout;
    header->addWidget(theme::label(QStringLiteral("Term completion"), theme::TextRole::Heading), 1);
    m_refresh = theme::button(QString(), theme::ButtonStyle::Text);
    m_refresh->setIcon(
        theme::icon(QStringLiteral("refresh"), theme::toneColour(theme::Tone::Accent)));
    m_refresh->setToolTip(QStringLiteral("Refresh term progress"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh term progress"));
    sendOnPress(m_refresh, [this] { return load(); });
    header->addWidget(m_refresh);
    column->addLayout(header);

    m_termBox = new QComboBox;
    m_termBox->setAccessibleName(QStringLiteral("Term"));
    m_termBox->setFocusPolicy(Qt::StrongFocus);
    // activated fires when the user picks an entry, not when code sets the index, so rebuilding
    // the list in render() cannot start another load.
    connect(m_termBox, &QComboBox::activated, this, [this](int index) { chooseTerm(index); });
    column->addWidget(m_termBox);

    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(8);
    column->addWidget(m_body);

    render();
    load();
}

QCoro::Task<void> TermProgressCard::load() {
    QPointer<TermProgressCard> self(this);
    m_loading = true;
    render();
    try {
        // Only the first load takes the host's caller; later ones read it afresh.
        const std::optional<Caller> known = std::exchange(m_knownCaller, std::nullopt);
        // The terms are read while none are held. A refresh or a change of term then reads the
        // counts alone, whereas a school without terms is asked again at every load.
        if (m_terms.isEmpty()) {
            reports::ReportService reports;
            QJsonArray terms;
            if (known)
                terms = co_await reports.terms(*known);
            else
                terms = co_await reports.terms();
            if (!self)
                co_return;
            m_terms = terms;
            if (!m_termId)
                m_termId = progress::initialTermId(m_terms, Clock::now());
        }
        // Without a term there is nothing to count, so m_progress stays as it was and the load
        // still ends as a success.
        if (m_termId && !m_termId->isEmpty()) {
            calendar::TermProgressService service;
            const QJsonObject counts = co_await service.progress(*m_termId);
            if (!self)
                co_return;
            m_progress = counts;
        }
        m_error.reset();
        // An empty std::function throws when called, hence the test. The call stands inside the
        // try, so an exception from the host's callback ends up as the card's error text.
        if (m_onReadyReports)
            m_onReadyReports(progress::reportsReady(m_progress));
    } catch (...) {
        // The wait can also fail after the card has been destroyed, so the check comes before
        // m_error is written.
        if (!self)
            co_return;
        m_error = FriendlyError::message(std::current_exception());
    }
    m_loading = false;
    render();
}

// The item data is the term id render() stored beside the label. The terms are already held by
// now, so load() keeps the new id and reads its counts.
void TermProgressCard::chooseTerm(int index) {
    m_termId = m_termBox->itemData(index).toString();
    load();
}

// Rebuilds the selector and the body from the members. The body shows the first state that
// applies: loading, error, no terms, then the counts. After a failed refresh the error therefore
// hides counts that are still held.
void TermProgressCard::render() {
    m_refresh->setEnabled(!m_loading);
    {
        // Clearing and refilling moves the current index; the blocker keeps those steps from
        // reaching listeners as changes.
        const QSignalBlocker quiet(m_termBox);
        m_termBox->clear();
        for (const QJsonValue& value : m_terms) {
            const QJsonObject term = value.toObject();
            m_termBox->addItem(progress::termLabel(term), textOf(term.value(QStringLiteral("id"))));
        }
        // findData() answers -1 for an id that is not in the list, and index -1 leaves the box
        // with nothing selected.
        m_termBox->setCurrentIndex(m_termBox->findData(m_termId.value_or(QString())));
        m_termBox->setEnabled(!m_loading);
        m_termBox->setVisible(!m_terms.isEmpty());
    }

    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide(); // gone from the card at once, deleted once the event loop is back
            widget->deleteLater();
        } else if (QLayout* layout = item->layout())
            layout->deleteLater();
        // takeAt() hands the item over to the caller. For a widget the item is just a wrapper, so
        // freeing it here leaves the widget alive until its deferred deletion.
        delete item;
    }
    if (m_loading) {
        auto* bar = new QProgressBar;
        // Equal minimum and maximum make the bar a moving busy sign with no percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        m_bodyLayout->addWidget(bar);
        return;
    }
    if (m_error) {
        m_bodyLayout->addWidget(theme::label(*m_error, theme::TextRole::Body, theme::Tone::Error));
        return;
    }
    if (m_terms.isEmpty()) {
        m_bodyLayout->addWidget(
            theme::label(QStringLiteral("Create your academic year and term dates to begin."),
                         theme::TextRole::Body, theme::Tone::Secondary));
        return;
    }
    m_bodyLayout->addWidget(
        theme::label(QStringLiteral("Report readiness checks"), theme::TextRole::BodyStrong));
    m_bodyLayout->addWidget(theme::label(progress::nextStep(m_progress), theme::TextRole::Body,
                                         theme::Tone::Secondary));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 10);
    for (const progress::Count& count : progress::counts()) {
        QPushButton* chip =
            theme::button(progress::chipText(count, m_progress), theme::ButtonStyle::Outlined);
        // Copied so that the click handler holds its own route and does not refer to the loop's
        // count, which is gone by the time of a click.
        const QString route = count.route;
        connect(chip, &QPushButton::clicked, this, [this, route] {
            if (router::Router* router = router::Router::of(this))
                router->go(route);
        });
        flow->addWidget(chip);
    }
    m_bodyLayout->addWidget(chips);
}

} // namespace velmora::app
