/*
 * Fills two drop-downs with terms and learners, asks ReportService for the chosen learner's term
 * summary and draws it as cards. Each change goes into the page's members first, and render then
 * builds a new column of widgets from them, so no widget is updated in place. The report is tied
 * to the selection: whatever changes the learner or term calls dropReport, which also outdates a
 * build still running. Two ticket counters, one for learner lists and one for builds, decide
 * whether a late reply may still be stored.
 */
#include "app/features/reports/reports_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/reports/report_service.h"
#include "app/core/reports/reports_overview.h"
#include "app/features/auth/account_form.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/snack_bar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

using theme::TextRole;
using theme::Tone;

const QString selectFirst = QStringLiteral("Select a learner and term first.");

GlassCard* card(QWidget* child) {
    return new GlassCard(child,
                         GlassCardOptions{QMargins(18, 18, 18, 18), std::nullopt, false, {}});
}

// A drop-down of (text, id) items on one line each, long texts cut with an ellipsis.
QComboBox* dropDown(const QList<std::pair<QString, QString>>& items,
                    const std::optional<QString>& chosen) {
    auto* box = new QComboBox;
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    box->view()->setTextElideMode(Qt::ElideRight);
    for (const auto& [text, id] : items)
        box->addItem(text, id);
    // No choice and an id missing from the items both end at -1, since findData gives -1 for an
    // unknown id; the box then stands without a selected item.
    box->setCurrentIndex(chosen ? box->findData(*chosen) : -1);
    return box;
}

// The build button: its label and icon, or while building "Building…" with a turning ring.
QPushButton* buildButton(bool building) {
    QPushButton* button =
        theme::button(building ? QStringLiteral("Building…") : QStringLiteral("Build report"));
    if (!building) {
        button->setIcon(
            theme::icon(QStringLiteral("summarize"), theme::toneColour(Tone::OnAccent)));
        return button;
    }
    button->setEnabled(false);
    // The ring stands just before the centred label, at any width of the button.
    button->ensurePolished();
    QWidget* ring = account_form::busyRing(nullptr);
    constexpr int gap = 8;
    // Measured after ensurePolished, so that the width is that of the font the style gives the
    // button.
    const int label = button->fontMetrics().horizontalAdvance(button->text());
    auto* inside = new QHBoxLayout(button);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(0);
    inside->addStretch(1);
    inside->addWidget(ring, 0, Qt::AlignVCenter);
    // The space after the ring holds a gap, the label, a second gap and a blank as wide as the
    // ring, which puts the middle of the group on the middle of the label. With a ring of 16 and a
    // label of 60 the group is 16 + 92 = 108 wide, the ring ends at 16, the label runs from 24 to
    // 84 and both centres are at 54.
    inside->addSpacing(2 * gap + label + ring->width());
    inside->addStretch(1);
    // Room for a gap and a ring on both sides of the label, as the centring needs it twice: 48
    // more than the hint with a ring of 16.
    button->setMinimumWidth(button->sizeHint().width() + 2 * (gap + ring->width()));
    return button;
}

QWidget* subjectLine(const reports::reports_overview::SubjectLine& line) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(line.name, TextRole::BodyStrong));
    texts->addWidget(theme::label(line.status, TextRole::BodySmall, Tone::Secondary));
    layout->addLayout(texts, 1);
    layout->addWidget(theme::label(line.result, TextRole::BodyStrong, Tone::Normal, false), 0,
                      Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

} // namespace

ReportsPage::ReportsPage(QWidget* parent)
    : WorkspacePage(parent) {
    setSubtitle(QStringLiteral("Build a learner term summary from approved assessment results "
                               "and attendance."));
    setReload([this] { load(); });
    render();
    load();
}

// The terms, the chosen term's learners and both selections, kept while the lists still hold
// them. A failure keeps the lists and selections and says why in the page.
QCoro::Task<void> ReportsPage::load() {
    // The load settles the term's learners: a list still on its way for a term change is dropped.
    m_learnerReads.invalidate();
    m_error.reset();
    render();
    struct Loaded {
        QJsonArray terms;
        std::optional<QString> term;
        QJsonArray learners;
        std::optional<QString> learner;
    };
    // The read works on copies of both selections and touches no member, so what it looks for is
    // what was chosen when the load began.
    Read<Loaded> read = [term = m_term, learner = m_learner]() -> QCoro::Task<Loaded> {
        reports::ReportService service;
        Loaded loaded;
        loaded.terms = co_await service.terms();
        loaded.term = reports::reports_overview::preferredTerm(loaded.terms, term);
        if (loaded.term)
            loaded.learners = co_await service.studentsForTerm(*loaded.term);
        loaded.learner = reports::reports_overview::preferredLearner(loaded.learners, learner);
        co_return loaded;
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        // Compared before the members are overwritten, or the two would be equal by then. A reload
        // that ends on the same learner and term keeps the summary; if the chosen learner has left
        // the list, the selection differs and the summary goes.
        if (loaded.term != m_term || loaded.learner != m_learner)
            dropReport();
        m_terms = loaded.terms;
        m_learners = loaded.learners;
        m_term = loaded.term;
        m_learner = loaded.learner;
        render();
    });
}

// Empties the learner list and draws at once, then fills it from the reply and draws again. The
// term id is taken by value because the coroutine still uses it after its caller has returned.
QCoro::Task<void> ReportsPage::changeTerm(QString termId) {
    if (m_building)
        co_return;
    // A new ticket outdates the list request of an earlier term, so of two quick changes the reply
    // for the last one counts, whichever arrives first.
    const LatestRequest::Ticket ticket = m_learnerReads.next();
    m_term = termId;
    // The learner came from the old term's list and may not be in the new one.
    m_learner.reset();
    m_learners = QJsonArray();
    dropReport();
    render();
    if (termId.isEmpty())
        co_return;
    try {
        reports::ReportService service;
        const QJsonArray learners = co_await service.studentsForTerm(termId);
        if (!ticket.isLatest())
            co_return;
        m_learners = learners;
        m_learner = reports::reports_overview::preferredLearner(learners, std::nullopt);
    } catch (const std::exception& error) {
        if (!ticket.isLatest())
            co_return;
        // A failed list leaves the learner box empty and is told in the snack bar alone; m_error,
        // with its card, isn't touched.
        SnackBar::show(this, FriendlyError::message(error));
    }
    render();
}

void ReportsPage::changeLearner(const QString& learnerId) {
    if (m_building)
        return;
    m_learner = learnerId;
    dropReport();
    render();
}

// Runs one build and draws twice: once with the controls disabled, once with the outcome. An
// earlier summary stays on screen meanwhile, and stays below the error card if this build fails.
QCoro::Task<void> ReportsPage::buildReport() {
    if (!m_learner || !m_term) {
        SnackBar::show(this, selectFirst);
        co_return;
    }
    const LatestRequest::Ticket ticket = m_builds.next();
    const QString learner = *m_learner;
    const QString term = *m_term;
    QPointer<ReportsPage> self(this);
    m_building = true;
    m_error.reset();
    render();
    std::optional<QJsonObject> report;
    std::optional<QString> failure;
    try {
        reports::ReportService service;
        report = co_await service.buildReport(learner, term);
    } catch (const std::exception& error) {
        // Kept for later, because the page must be checked for being alive before a member or the
        // snack bar is used.
        failure = FriendlyError::message(error);
    }
    if (!self)
        co_return;
    // Reset before the ticket is looked at: a dropped reply must free the drop-downs and the
    // button too.
    m_building = false;
    // A report of a learner or term no longer chosen is dropped, its failure too.
    if (ticket.isLatest()) {
        if (report) {
            m_report = std::move(report);
        } else if (failure) {
            m_error = failure;
            SnackBar::show(this, *failure);
        }
    }
    render();
}

void ReportsPage::dropReport() {
    m_report.reset();
    m_builds.invalidate();
}

void ReportsPage::render() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    if (m_error)
        layout->addWidget(card(theme::label(*m_error, TextRole::Body, Tone::Error)));
    layout->addWidget(controls());
    if (m_report) {
        layout->addWidget(overview());
        layout->addWidget(subjectResults());
    } else {
        QLabel* hint =
            theme::label(QStringLiteral("Select a learner and term, then build the report."),
                         TextRole::Body, Tone::Secondary);
        hint->setAlignment(Qt::AlignCenter);
        layout->addWidget(card(hint));
    }
    layout->addStretch(1);

    showContent(column);
}

QWidget* ReportsPage::controls() {
    QList<std::pair<QString, QString>> learnerItems;
    for (const QJsonValue& row : m_learners)
        learnerItems.append({reports::reports_overview::learnerLabel(row.toObject()),
                             reports::reports_overview::learnerId(row.toObject())});
    QList<std::pair<QString, QString>> termItems;
    for (const QJsonValue& row : m_terms)
        termItems.append({reports::reports_overview::termLabel(row.toObject()),
                          textOf(row.toObject().value(QStringLiteral("id")))});
    QComboBox* learners = dropDown(learnerItems, m_learner);
    QComboBox* terms = dropDown(termItems, m_term);
    learners->setEnabled(!m_building);
    terms->setEnabled(!m_building);
    // activated comes from a choice by the user and not from setCurrentIndex, so filling the box
    // on each render doesn't start a change.
    connect(learners, &QComboBox::activated, this,
            [this, learners](int index) { changeLearner(learners->itemData(index).toString()); });
    connect(terms, &QComboBox::activated, this,
            [this, terms](int index) { changeTerm(terms->itemData(index).toString()); });
    QPushButton* build = buildButton(m_building);
    sendOnPress(build, [this] { return buildReport(); });

    auto* row = new ResponsiveRow(controlsRowWidth, 12);
    row->addPart(captioned(QStringLiteral("Learner"), learners), 1);
    row->addPart(captioned(QStringLiteral("Academic term"), terms), 1);
    row->addPart(build, 0, Qt::AlignBottom);
    return card(row);
}

// Needs m_report to be set, which render checks before the call.
QWidget* ReportsPage::overview() const {
    const QJsonObject& report = *m_report;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(theme::label(
        textOf(rowOf(report, QStringLiteral("student")).value(QStringLiteral("full_name"))),
        TextRole::Title));
    layout->addWidget(theme::label(
        QStringLiteral("Class: ") +
            textOf(rowOf(report, QStringLiteral("class")).value(QStringLiteral("name"))),
        TextRole::Body, Tone::Secondary));
    auto* chips = new FlowLayout(nullptr, 8);
    for (const QString& chip : reports::reports_overview::chips(report))
        chips->addWidget(parts::tag(chip));
    layout->addSpacing(4);
    layout->addLayout(chips);
    return card(content);
}

// Also reads m_report unchecked, under the same check in render. A report without subject lines
// gets a sentence in place of the heading and the rows.
QWidget* ReportsPage::subjectResults() const {
    const QList<reports::reports_overview::SubjectLine> lines =
        reports::reports_overview::subjectLines(*m_report);
    if (lines.isEmpty())
        return card(
            theme::label(QStringLiteral("No class subjects are configured for this report."),
                         TextRole::Body, Tone::Secondary));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(theme::label(QStringLiteral("Subject results"), TextRole::Heading));
    layout->addWidget(parts::divider());
    for (const reports::reports_overview::SubjectLine& line : lines)
        layout->addWidget(subjectLine(line));
    return card(content);
}

} // namespace velmora::app
