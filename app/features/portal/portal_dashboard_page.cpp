/*
 * Shows one learner's portal figures for one term and lets the reader switch learner or term,
 * download the report card and sign out. m_snapshot holds what is shown; a load or a switch
 * replaces it whole and rebuild() draws the page from it. m_working marks a switch or a download
 * under way: it blocks a second one, disables the pickers and the download button, and keeps the
 * page in sight while loading. rebuild() runs on changes of the loading and error state, so a
 * switch must set m_working before it starts its load and clear it before the last redraw.
 */
#include "app/features/portal/portal_dashboard_page.h"

#include "app/core/accounts/auth_service.h"
#include "app/core/common/friendly_error.h"
#include "app/core/portal/portal_report.h"
#include "app/core/portal/portal_service.h"
#include "app/core/routing/paths.h"
#include "app/features/portal/portal_dashboard_sections.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/device_alert_controls.h"
#include "app/widgets/document_output.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/page/page_header.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/school_logo.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/clock.h"
#include "platform/documents/document_presenter.h"
#include "platform/router/location.h"
#include "platform/router/router.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

using portal::PortalSnapshot;

namespace {

constexpr int kLogoSize = 42;

} // namespace

PortalDashboardPage::PortalDashboardPage(std::optional<QString> schoolCode, QWidget* parent)
    : WorkspacePage(parent)
    , m_schoolCode(std::move(schoolCode))
    , m_results(portal_sections::resultsTable()) {
    // The one results table is put into its card again at a redraw, so it must not be destroyed
    // with the old content.
    keepAcrossRedraws(m_results, this);
    // The top bar: the school's logo (the application's icon until it is known), the title, the
    // line under it, Refresh and the sign-out icon.
    header()->setEmblem(new SchoolLogo(QJsonObject(), kLogoSize));
    setSubtitle(QStringLiteral("School-approved information only"));
    m_refresh = parts::iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh (F5)"),
                                  theme::Tone::Accent);
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    m_signOut = parts::iconButton(QStringLiteral("logout"), QStringLiteral("Sign out"),
                                  theme::Tone::Accent);
    header()->addTitleTool(m_refresh);
    header()->addTitleTool(m_signOut);
    setReload([this] { load(); }, m_refresh);
    sendOnPress(
        m_signOut, [this] { return signOut(); }, QStringLiteral("portal sign-out"));
    // A load stands the loading view in for the page, a failure without figures the error view;
    // switching the learner or the term keeps the page as it is.
    setBusyLook(Busy::InPage);
    setFailureLook(Failure::InPage);
    // load() does not draw the content by itself: the page is redrawn when loading or the error
    // changes, so these are connected before the first load.
    connect(this, &WorkspacePage::loadingChanged, this, [this] { rebuild(); });
    connect(this, &WorkspacePage::errorChanged, this, [this] { rebuild(); });
    load();
}

QCoro::Task<void> PortalDashboardPage::load() {
    std::optional<QString> learnerId;
    std::optional<QString> termId;
    // A refresh asks for the learner and term now shown; the first load has no snapshot and leaves
    // both unset for readPortal().
    if (m_snapshot) {
        learnerId = m_snapshot->learnerId;
        termId = m_snapshot->termId;
    }
    Read<PortalSnapshot> read = [code = m_schoolCode, learnerId,
                                 termId]() -> QCoro::Task<PortalSnapshot> {
        portal::PortalService service;
        co_return co_await portal::readPortal(service, code, learnerId, termId,
                                              Clock::now().toUTC().date());
    };
    co_await loadLatest<PortalSnapshot>(std::move(read), [this](PortalSnapshot snapshot) {
        m_snapshot = std::move(snapshot);
        // The school is only known from the answer, so the logo is replaced after a load; a switch
        // of learner or term leaves it.
        header()->setEmblem(new SchoolLogo(
            m_snapshot->access.value(QStringLiteral("schools")).toObject(), kLogoSize));
    });
}

// A switch is a load of its own: its reply replaces the whole snapshot at once, and a failed or
// superseded switch leaves the learner and term that were shown with their own figures.
QCoro::Task<void> PortalDashboardPage::changeStudent(QString studentId) {
    // Picking the learner already shown is no switch. The busy check keeps a switch from starting
    // during another or during a download.
    if (!m_snapshot || m_working || studentId == m_snapshot->learnerId)
        co_return;
    // Set before the load starts: rebuild(), called when loading begins, would otherwise show the
    // busy panel instead of the page.
    setWorking(true);
    Read<PortalSnapshot> read = [current = *m_snapshot, code = m_schoolCode,
                                 studentId]() -> QCoro::Task<PortalSnapshot> {
        portal::PortalService service;
        co_return co_await portal::readLearner(service, current, code, studentId,
                                               Clock::now().toUTC().date());
    };
    QPointer<PortalDashboardPage> self(this);
    co_await loadLatest<PortalSnapshot>(
        std::move(read), [this](PortalSnapshot snapshot) { m_snapshot = std::move(snapshot); });
    if (!self)
        co_return;
    // Only the flag is cleared, as rebuild() ends by applying it to the new controls.
    m_working = false;
    rebuild(); // after a failure this puts the pickers back on what is shown
}

QCoro::Task<void> PortalDashboardPage::changeTerm(QString termId) {
    // termId is wrapped to compare it with an optional: a snapshot without a term differs from any
    // term picked, so the switch goes ahead.
    if (!m_snapshot || m_working || std::optional<QString>(termId) == m_snapshot->termId)
        co_return;
    setWorking(true);
    Read<PortalSnapshot> read = [current = *m_snapshot, code = m_schoolCode,
                                 termId]() -> QCoro::Task<PortalSnapshot> {
        portal::PortalService service;
        co_return co_await portal::readTerm(service, current, code, termId);
    };
    QPointer<PortalDashboardPage> self(this);
    co_await loadLatest<PortalSnapshot>(
        std::move(read), [this](PortalSnapshot snapshot) { m_snapshot = std::move(snapshot); });
    if (!self)
        co_return;
    m_working = false;
    rebuild();
}

QCoro::Task<void> PortalDashboardPage::downloadReport() {
    if (!m_snapshot || !m_snapshot->termId || m_working)
        co_return;
    setWorking(true);
    QPointer<PortalDashboardPage> self(this);
    // Copied before the wait, because Refresh stays enabled and may replace m_snapshot meanwhile.
    const std::optional<QString> code = m_schoolCode;
    const QString learnerId = m_snapshot->learnerId;
    const QString termId = *m_snapshot->termId;
    try {
        portal::PortalService service;
        const portal::PortalReportFile file =
            co_await portal::portalReportCard(service, code, learnerId, termId);
        // A report that arrives after the page has gone is dropped, not saved.
        if (self)
            co_await documentPresenter().save(file.pdf, file.fileName, this);
    } catch (const std::exception& error) {
        if (self)
            SnackBar::showError(this, FriendlyError::message(error));
    }
    // Reached after success and after a reported failure alike, so the controls do not stay
    // disabled.
    if (self)
        setWorking(false);
}

QCoro::Task<void> PortalDashboardPage::signOut() {
    // A missing code and one of spaces alone both end as empty and give the plain sign-in path; "
    // GH1 " becomes the query school=GH1.
    const QString code = m_schoolCode.value_or(QString()).trimmed();
    router::Location target{QString(paths::portalLogin)};
    if (!code.isEmpty())
        target = router::Location(QString(paths::portalLogin), {{QStringLiteral("school"), code}});
    // The router outlives the page, which the end of the session may already have replaced.
    QPointer<router::Router> router(router::Router::of(this));
    QPointer<PortalDashboardPage> self(this);
    try {
        co_await accounts::AuthService().signOut();
    } catch (const std::exception& error) {
        if (self)
            SnackBar::showError(this, FriendlyError::message(error));
        co_return;
    }
    if (router)
        router->go(target);
}

void PortalDashboardPage::setWorking(bool working) {
    m_working = working;
    // Refresh and sign-out are not in this list and stay usable.
    for (QWidget* control : m_workingControls)
        if (control)
            control->setEnabled(!working);
    if (m_download)
        m_download->setText(working ? QStringLiteral("Preparing…")
                                    : QStringLiteral("Download / share report card"));
}

void PortalDashboardPage::rebuild() {
    // Forgotten before anything is drawn, so that setWorking() does not reach controls of the
    // previous content; the loading and error views leave both empty.
    m_workingControls.clear();
    m_download = nullptr;
    const QString error = errorShown();
    // Decides how an error is shown: with figures on hand it becomes a line above them, without
    // them it takes the whole page.
    const bool hasOverview = m_snapshot && m_snapshot->overview;
    // The error view offers "Try again" and "Sign out" itself.
    const bool errorView = !isLoading() && !error.isEmpty() && !hasOverview;
    m_refresh->setVisible(!errorView);
    m_signOut->setVisible(!errorView);
    // A plain load hides the page behind the busy panel; during a switch or download the old
    // figures stay.
    if (isLoading() && !m_working) {
        showContent(parts::busyPanel());
        return;
    }
    if (errorView) {
        QPushButton* tryAgain = nullptr;
        QPushButton* signOutButton = nullptr;
        showContent(portal_sections::errorView(error, &tryAgain, &signOutButton));
        connect(tryAgain, &QPushButton::clicked, this, [this] { load(); });
        sendOnPress(
            signOutButton, [this] { return signOut(); }, QStringLiteral("portal sign-out"));
        return;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(new DeviceAlertControls);
    if (m_snapshot) {
        const PortalSnapshot& snapshot = *m_snapshot;
        if (snapshot.can(QStringLiteral("can_view_profile"))) {
            QComboBox* learners = nullptr;
            QComboBox* terms = nullptr;
            column->addWidget(portal_sections::learnerHeader(snapshot, &learners, &terms));
            // activated comes only from the user's choice, not from filling the picker, so a
            // redraw does not start a switch. It also comes when the shown entry is chosen again,
            // which changeStudent() ignores.
            connect(learners, &QComboBox::activated, this, [this, learners](int index) {
                changeStudent(learners->itemData(index).toString());
            });
            connect(terms, &QComboBox::activated, this,
                    [this, terms](int index) { changeTerm(terms->itemData(index).toString()); });
            m_workingControls << learners << terms;
        }
        if (!error.isEmpty())
            column->addWidget(theme::label(error, theme::TextRole::Body, theme::Tone::Error));
        if (snapshot.overview) {
            const QJsonObject& overview = *snapshot.overview;
            column->addWidget(portal_sections::figures(snapshot));
            if (snapshot.can(QStringLiteral("can_view_results")))
                column->addWidget(portal_sections::resultsCard(overview, m_results));
            if (snapshot.can(QStringLiteral("can_view_attendance")))
                column->addWidget(portal_sections::attendanceCard(overview));
            if (snapshot.can(QStringLiteral("can_view_report_cards"))) {
                column->addWidget(portal_sections::reportCard(overview, &m_download));
                // The pointer can still be null after reportCard(); then there is no button to
                // connect or disable.
                if (m_download) {
                    sendOnPress(m_download, [this] { return downloadReport(); });
                    m_workingControls << m_download;
                }
            }
        }
        column->addWidget(portal_sections::announcementsCard(snapshot.announcements));
    }
    column->addStretch(1);
    showContent(content);
    // The controls just made do not know of work under way; if the redraw came during a switch,
    // they are disabled here again.
    setWorking(m_working);
}

} // namespace velmora::app
