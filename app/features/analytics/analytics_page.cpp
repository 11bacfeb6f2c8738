#include "app/features/analytics/analytics_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/results/analytics_service.h"
#include "app/features/analytics/analytics_panels.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/loading_scroll.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_title.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

const QString idKey = QStringLiteral("id");

QString firstId(const QJsonArray& rows) {
    return rows.first().toObject().value(idKey).toString();
}

// The current year, else the first of the list.
QString preferredYear(const QJsonArray& years) {
    for (const QJsonValue& year : years) {
        if (year.toObject().value(QStringLiteral("is_current")).toBool())
            return year.toObject().value(idKey).toString();
    }
    return firstId(years);
}

} // namespace

AnalyticsPage::AnalyticsPage(QWidget* parent)
    : QWidget(parent)
    , m_body(new LoadingScroll(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });
    m_wide = width() >= wideWidth;
    render();
    load();
}

void AnalyticsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = width() >= wideWidth;
    if (wide != m_wide) {
        m_wide = wide;
        render();
    }
}

// The lists, then the figures. A failure of the lists keeps what was read and says why; a
// failure of the figures keeps its sentence after the load.
QCoro::Task<void> AnalyticsPage::load() {
    const LatestRequest::Ticket ticket = m_loads.next();
    m_loading = true;
    render();
    try {
        results::AnalyticsService service;
        const QJsonArray years = co_await service.years();
        if (!ticket.isLatest())
            co_return;
        m_years = years;
        const QJsonArray classes = co_await service.classes();
        if (!ticket.isLatest())
            co_return;
        m_classes = classes;
        if (!m_year && !m_years.isEmpty())
            m_year = preferredYear(m_years);
        if (m_year) {
            const LatestRequest::Ticket termTicket = m_termReads.next();
            const QJsonArray terms = co_await service.terms(*m_year);
            if (!ticket.isLatest())
                co_return;
            if (termTicket.isLatest()) {
                m_terms = terms;
                if (!m_term && !m_terms.isEmpty())
                    m_term = firstId(m_terms);
            }
        }
    } catch (const std::exception& error) {
        if (!ticket.isLatest())
            co_return;
        m_loading = false;
        m_error = FriendlyError::message(error);
        render();
        co_return;
    }
    const bool figuresFailed = co_await refreshSnapshot();
    if (!ticket.isLatest())
        co_return;
    m_loading = false;
    if (!figuresFailed)
        m_error.reset();
    render();
}

QCoro::Task<bool> AnalyticsPage::refreshSnapshot() {
    const LatestRequest::Ticket ticket = m_snapshotReads.next();
    if (!m_year || !m_term) {
        m_snapshot.reset();
        render();
        co_return false;
    }
    bool failed = false;
    try {
        results::AnalyticsService service;
        const QJsonObject snapshot = co_await service.snapshot(*m_year, *m_term, m_class);
        if (!ticket.isLatest())
            co_return false;
        m_snapshot = snapshot;
        m_error.reset();
    } catch (const std::exception& error) {
        if (!ticket.isLatest())
            co_return false;
        m_error = FriendlyError::message(error);
        failed = true;
    }
    render();
    co_return failed;
}

// The previous year's terms go at once; its figures stay in view until the new ones come, but
// a reply still on its way for them is dropped.
QCoro::Task<void> AnalyticsPage::changeYear(QString yearId) {
    const LatestRequest::Ticket ticket = m_termReads.next();
    m_snapshotReads.invalidate();
    m_year = yearId;
    m_term.reset();
    m_terms = QJsonArray();
    render();
    try {
        results::AnalyticsService service;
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
    co_await refreshSnapshot();
}

QCoro::Task<void> AnalyticsPage::changeTerm(QString termId) {
    m_term = termId;
    render();
    co_await refreshSnapshot();
}

QCoro::Task<void> AnalyticsPage::changeClass(std::optional<QString> classId) {
    m_class = classId;
    render();
    co_await refreshSnapshot();
}

void AnalyticsPage::render() {
    if (m_loading) {
        m_body->showLoading();
        return;
    }
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(header());
    if (m_error)
        layout->addWidget(analytics_panels::messagePanel(*m_error, true));
    layout->addWidget(filters());
    layout->addWidget(figures());
    layout->addStretch(1);

    m_body->showContent(column);
}

QWidget* AnalyticsPage::header() {
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new PageTitle(this, theme::TextRole::PageTitle), 1);
    QToolButton* refresh = parts::iconButton(QStringLiteral("refresh"),
                                             QStringLiteral("Refresh (F5)"), theme::Tone::Accent);
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    titleRow->addWidget(refresh, 0, Qt::AlignTop);
    layout->addLayout(titleRow);
    layout->addWidget(theme::label(QStringLiteral("A descriptive performance view for approved "
                                                  "results, attendance and learner coverage."),
                                   theme::TextRole::Lead, theme::Tone::Secondary));
    return header;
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
    box->setCurrentIndex(chosen ? box->findData(*chosen) : (noneLabel.isEmpty() ? -1 : 0));
    return box;
}

QWidget* AnalyticsPage::filters() {
    QComboBox* years = dropDown(m_years, m_year);
    QComboBox* terms = dropDown(m_terms, m_term);
    QComboBox* classes = dropDown(m_classes, m_class, QStringLiteral("All classes"));
    connect(years, &QComboBox::activated, this,
            [this, years](int index) { changeYear(years->itemData(index).toString()); });
    connect(terms, &QComboBox::activated, this,
            [this, terms](int index) { changeTerm(terms->itemData(index).toString()); });
    connect(classes, &QComboBox::activated, this, [this, classes](int index) {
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
    layout->addWidget(analytics_panels::learnersCard(
        snapshot.value(QStringLiteral("learners")).toArray(),
        int(snapshot.value(QStringLiteral("complete_learners")).toDouble())));
    return content;
}

} // namespace velmora::app
