/*
 * Runs the staff home page: load() reads through DashboardService, commit() stores the result in
 * the members and render() rebuilds the whole content from them. Rendering hangs on
 * loadingChanged, so it runs when a load starts and again when it ends. Between loads a minute
 * timer works out the week again from the stored year and terms and changes the context card in
 * place. The replaceable cards are held by QPointer, so a tick finds null instead of a deleted
 * widget.
 */
#include "app/features/dashboard/dashboard_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/dashboard/dashboard_rules.h"
#include "app/core/routing/staff_roles.h"
#include "app/features/dashboard/dashboard_cards.h"
#include "app/widgets/page/loading_view.h"
#include "app/widgets/school_setup_checklist.h"
#include "app/widgets/term_progress_card.h"
#include "app/widgets/today_lessons_card.h"
#include "platform/base/clock.h"

#include <QVBoxLayout>
#include <chrono>
#include <memory>
#include <utility>

namespace velmora::app {

namespace {

namespace rules = dashboard::dashboard_rules;
using calendar::AcademicCalendar;
using namespace std::chrono_literals;

const QString kFirstReport = QStringLiteral("first_report");

} // namespace

// The week is worked out from m_yearLabel, which already holds its default text because it is
// declared before m_week. Swapping the two declarations would break this.
DashboardPage::DashboardPage(QWidget* parent)
    : WorkspacePage(parent)
    , m_week(AcademicCalendar::at(Clock::now(), m_yearLabel)) {
    setBusyLook(Busy::InPage);
    setFailureLook(Failure::Banner, [](const std::exception& error) {
        return rules::loadFailedLead + FriendlyError::message(error);
    });
    setReload([this] { load(); });
    // Starting a load takes the lessons, progress and set-up cards away; ending it builds them
    // anew.
    connect(this, &WorkspacePage::loadingChanged, this, [this] { render(); });
    // Comes after the connection above, so that the start of this first load already draws the
    // page with its loading view.
    load();
    m_timer.setInterval(60s);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
}

QCoro::Task<void> DashboardPage::load() {
    // A load that runs already is not started again.
    if (isLoading())
        co_return;
    // The page can be destroyed while the read is awaited, so self is checked before a member is
    // touched again.
    QPointer<DashboardPage> self(this);
    // Captures nothing, so the read depends neither on the page nor on the life of the lambda
    // object.
    Read<dashboard::DashboardData> read = []() -> QCoro::Task<dashboard::DashboardData> {
        co_return co_await dashboard::DashboardService().load();
    };
    const bool applied = co_await loadLatest<dashboard::DashboardData>(
        std::move(read), [this](dashboard::DashboardData data) { commit(std::move(data)); });
    // When the result was not applied, m_data is still that of an earlier load, and its failed
    // totals must not be reported a second time.
    if (self && applied && m_data.countsFailed)
        showError(rules::totalsFailed);
}

void DashboardPage::commit(dashboard::DashboardData data) {
    m_data = std::move(data);
    m_freshReads = true;
    m_yearLabel = m_data.yearLabel;
    m_datedTerms = m_data.datedTerms;
    // Needs the year label and terms stored just above; with the old ones the week would be wrong
    // until the next tick.
    m_week = AcademicCalendar::at(Clock::now(), m_yearLabel, m_datedTerms);
    m_termLabel = m_week.term;
    // A new map: the first report is ticked again when the new progress card reports.
    if (m_data.setupStatus)
        m_setup = *m_data.setupStatus;
}

void DashboardPage::tick() {
    m_week = AcademicCalendar::at(Clock::now(), m_yearLabel, m_datedTerms);
    m_termLabel = m_week.term;
    if (m_context)
        m_context->setLabels(m_yearLabel, m_termLabel, m_week.label());
}

void DashboardPage::readyReports(const TermProgressCard* card, bool ready) {
    if (card != m_progress)
        return;
    // A missing key is not the same as a stored false: the first answer goes in even when it is
    // false, while a repeated one returns here and spares the checklist an update.
    const QVariant shown = m_setup.value(kFirstReport);
    if (shown.isValid() && shown.toBool() == ready)
        return;
    m_setup.insert(kFirstReport, ready);
    if (m_checklist)
        m_checklist->setStatus(m_setup);
}

void DashboardPage::render() {
    const QString& role = m_data.role;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(dashboard_cards::welcomeCard(m_data));
    column->addWidget(dashboard_cards::profileCard(m_data));
    m_context = new dashboard_cards::AcademicContextCard;
    m_context->setLabels(m_yearLabel, m_termLabel, m_week.label());
    column->addWidget(m_context);
    // Cleared because the loading branch makes neither card, and the old ones must not count as
    // current.
    m_progress = nullptr;
    m_checklist = nullptr;
    if (isLoading()) {
        column->addWidget(loadingView());
    } else {
        // The cards take the caller and the current years this load read instead of reading
        // them again.
        const std::optional<Caller> caller =
            std::exchange(m_freshReads, false) ? m_data.caller : std::nullopt;
        std::optional<TodayLessonsCard::Known> known;
        if (caller)
            known = TodayLessonsCard::Known{*caller, m_data.currentYears};
        if (rules::isTeacher(role) || rules::isAdmin(role))
            column->addWidget(new TodayLessonsCard(known));
        if (rules::isAdmin(role)) {
            // Narrower than the check around it: other administrators get the checklist without
            // the progress card.
            if (staff_roles::isSchoolAdmin(role)) {
                // Only the card on the page now may tick the first report.
                auto sender = std::make_shared<QPointer<TermProgressCard>>();
                // The callback must exist before the card it identifies, so both share a holder
                // that is filled once the card is made.
                auto* progress = new TermProgressCard(
                    [this, sender](bool ready) { readyReports(*sender, ready); }, caller);
                *sender = progress;
                m_progress = progress;
                column->addWidget(progress);
            }
            m_checklist = new SchoolSetupChecklist(m_setup, [this] { load(); });
            column->addWidget(m_checklist);
        }
        column->addWidget(rules::isTeacher(role) ? dashboard_cards::teacherWorkspace(m_data)
                                                 : dashboard_cards::adminWorkspace(m_data.counts));
    }
    showContent(content);
}

} // namespace velmora::app
