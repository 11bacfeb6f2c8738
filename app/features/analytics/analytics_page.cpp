/*
 * Reads and shows figures for a chosen year, term and optional class. The constructor draws the
 * page empty, then load() brings the filter lists, the terms and the figures in one read; later
 * choices fetch only what depends on them. Replies go into the members, and render() rebuilds the
 * whole content from these, so members have to be set before it runs. Late replies are dropped by
 * ticket: a new year outdates both terms and figures on their way, a new term or class only the
 * figures.
 */
#include "app/features/analytics/analytics_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/results/analytics_service.h"
#include "app/features/analytics/analytics_panels.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/kept_scroll_area.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

const QString idKey = QStringLiteral("id");

// Needs a non-empty array, which the caller checks first.
QString firstId(const QJsonArray& rows) {
    return rows.first().toObject().value(idKey).toString();
}

// Rethrows the stored exception to get at its message. The pointer must not be null, as rethrowing
// a null one is undefined; load() checks it before the call.
QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return FriendlyError::message(error);
    }
}

} // namespace

AnalyticsPage::AnalyticsPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_learners(analytics_panels::learnersBox()) {
    // Done before the first render(), since each redraw builds new content while this one box is
    // used again.
    keepAcrossRedraws(m_learners, this);
    setSubtitle(QStringLiteral("A descriptive performance view for approved results, attendance "
                               "and learner coverage."));
    setReload([this] { load(); });
    // Set before the first render() so that it already picks the right layout for the cards.
    m_wide = width() >= wideWidth;
    render();
    load();
}

void AnalyticsPage::resizeEvent(QResizeEvent* event) {
    WorkspacePage::resizeEvent(event);
    const bool wide = width() >= wideWidth;
    // Redraws only when the width crosses the limit; resizing on one side of it leaves the widgets
    // as they are.
    if (wide != m_wide) {
        m_wide = wide;
        render();
    }
}

// The lists with the chosen year's terms, then the figures. A failure of the lists keeps what was
// read and says why; a failure of the figures keeps its sentence after the load.
QCoro::Task<void> AnalyticsPage::load() {
    struct Loaded {
        results::AnalyticsOpening opened;
        std::optional<QString> figuresFailure;
    };
    // The choices are copied when load() starts, so the read uses one consistent set even if a
    // filter changes meanwhile. A failure of the figures travels as a value in the result instead
    // of being thrown, which lets the lists that were read still reach the page.
    Read<Loaded> read = [year = m_year, term = m_term, classId = m_class]() -> QCoro::Task<Loaded> {
        Loaded loaded;
        loaded.opened = co_await results::AnalyticsService().opening(year, term, classId);
        if (loaded.opened.figuresFailure)
            loaded.figuresFailure = failureText(loaded.opened.figuresFailure);
        co_return loaded;
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        // Terms and figures still on their way for an earlier choice are older than these.
        m_termReads.invalidate();
        m_snapshotReads.invalidate();
        results::AnalyticsOpening& opened = loaded.opened;
        m_years = opened.years;
        m_classes = opened.classes;
        m_year = opened.year;
        // Without a chosen year the terms already held are left alone.
        if (m_year)
            m_terms = opened.terms;
        m_term = opened.term;
        // On this path m_snapshot is not touched, so render() puts the message above whatever
        // figures were there.
        if (loaded.figuresFailure) {
            m_error = loaded.figuresFailure;
        } else {
            m_snapshot = opened.snapshot;
            m_error.reset();
        }
        render();
    });
}

QCoro::Task<void> AnalyticsPage::refreshSnapshot() {
    // The ticket is taken before the check below, so that clearing the figures also outdates a
    // request still on its way; otherwise its reply would fill them in again.
    const LatestRequest::Ticket ticket = m_snapshotReads.next();
    if (!m_year || !m_term) {
        m_snapshot.reset();
        render();
        co_return;
    }
    try {
        results::AnalyticsService service;
        const QJsonObject snapshot = co_await service.snapshot(*m_year, *m_term, m_class);
        if (!ticket.isLatest())
            co_return;
        m_snapshot = snapshot;
        m_error.reset();
    } catch (const std::exception& error) {
        // An outdated failure is dropped like an outdated reply, so it cannot put its message over
        // newer figures. A current one leaves m_snapshot as it was.
        if (!ticket.isLatest())
            co_return;
        m_error = FriendlyError::message(error);
    }
    render();
}

// The previous year's terms go at once; its figures stay in view until the new ones come, but
// a reply still on its way for them is dropped.
QCoro::Task<void> AnalyticsPage::changeYear(QString yearId) {
    const LatestRequest::Ticket ticket = m_termReads.next();
    m_snapshotReads.invalidate();
    m_year = yearId;
    // The old term belongs to the old year. With it empty, no figures can be asked for with a year
    // and term that do not match.
    m_term.reset();
    m_terms = QJsonArray();
    render();
    try {
        results::AnalyticsService service;
        // The id is a by-value parameter, so the coroutine keeps its own copy for the whole wait,
        // after the caller's string has gone.
        const QJsonArray terms = co_await service.terms(yearId);
        if (!ticket.isLatest())
            co_return;
        m_terms = terms;
        if (!m_terms.isEmpty())
            m_term = firstId(m_terms);
    } catch (const std::exception& error) {
        if (!ticket.isLatest())
            co_return;
        m_error = FriendlyError::message(error);
    }
    // Also runs when the terms failed or the year has none. The term is then empty, so this clears
    // the figures without a request and leaves m_error alone, which keeps the failure message in
    // view.
    co_await refreshSnapshot();
}

// Draws the new choice at once, with the earlier figures below it until the reply comes.
QCoro::Task<void> AnalyticsPage::changeTerm(QString termId) {
    m_term = termId;
    render();
    co_await refreshSnapshot();
}

// An empty classId stands for the whole school.
QCoro::Task<void> AnalyticsPage::changeClass(std::optional<QString> classId) {
    m_class = classId;
    render();
    co_await refreshSnapshot();
}

// Builds every widget anew from the members. An error does not replace the figures: its panel goes
// on top and the rest is drawn as usual.
void AnalyticsPage::render() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    if (m_error)
        layout->addWidget(analytics_panels::messagePanel(*m_error, true));
    layout->addWidget(filters());
    layout->addWidget(figures());
    layout->addStretch(1);

    showContent(column);
}

QComboBox* AnalyticsPage::dropDown(const QJsonArray& rows, const std::optional<QString>& chosen,
                                   const QString& noneLabel) {
    auto* box = new QComboBox;
    box->setMinimumWidth(220);
    if (!noneLabel.isEmpty()) {
        box->setPlaceholderText(noneLabel);
        box->addItem(noneLabel);
    }
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        box->addItem(row.value(QStringLiteral("name")).toVariant().toString(),
                     row.value(idKey).toString());
    }
    // With no choice made, a list with a none entry selects that entry at 0 and a list without one
    // selects nothing, -1. A chosen id that is not among the rows also gives -1, from findData().
    box->setCurrentIndex(chosen ? box->findData(*chosen) : (noneLabel.isEmpty() ? -1 : 0));
    return box;
}

QWidget* AnalyticsPage::filters() {
    QComboBox* years = dropDown(m_years, m_year);
    QComboBox* terms = dropDown(m_terms, m_term);
    QComboBox* classes = dropDown(m_classes, m_class, QStringLiteral("All classes"));
    // This signal comes from the user's choice and not from setCurrentIndex(), so building the
    // lists during a redraw starts no request.
    connect(years, &QComboBox::activated, this,
            [this, years](int index) { changeYear(years->itemData(index).toString()); });
    connect(terms, &QComboBox::activated, this,
            [this, terms](int index) { changeTerm(terms->itemData(index).toString()); });
    connect(classes, &QComboBox::activated, this, [this, classes](int index) {
        // The "All classes" entry was added without data, so its value is invalid and becomes an
        // empty choice.
        const QVariant id = classes->itemData(index);
        changeClass(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });

    auto* content = new QWidget;
    auto* flow = new FlowLayout(content, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(captioned(QStringLiteral("Academic year"), years));
    flow->addWidget(captioned(QStringLiteral("Term"), terms));
    flow->addWidget(captioned(QStringLiteral("Class"), classes));
    return analytics_panels::panel(content);
}

QWidget* AnalyticsPage::figures() {
    if (!m_snapshot)
        return analytics_panels::messagePanel(
            QStringLiteral("Select an academic year and term to load analytics."));
    const QJsonObject& snapshot = *m_snapshot;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(analytics_panels::metrics(snapshot));

    QWidget* subjects = analytics_panels::subjectCard(
        snapshot.value(QStringLiteral("subject_performance")).toArray());
    QWidget* grades =
        analytics_panels::gradeCard(snapshot.value(QStringLiteral("grade_distribution")).toArray());
    if (m_wide) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(16);
        pair->addWidget(subjects, 1, Qt::AlignTop);
        pair->addWidget(grades, 1, Qt::AlignTop);
        layout->addLayout(pair);
    } else {
        layout->addWidget(subjects);
        layout->addWidget(grades);
    }
    layout->addWidget(
        analytics_panels::trendCard(snapshot.value(QStringLiteral("trend")).toArray()));
    // A missing count of complete learners becomes 0. The box is the same one at each redraw; only
    // the table in it is new.
    layout->addWidget(analytics_panels::learnersCard(
        snapshot.value(QStringLiteral("learners")).toArray(),
        int(snapshot.value(QStringLiteral("complete_learners")).toDouble()), m_learners));
    return content;
}

} // namespace velmora::app
