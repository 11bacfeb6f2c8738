/*
 * Shows what a patch service reports and lets the user check for and download an update. read(),
 * check() and download() are coroutines that store their results in m_info, m_status and
 * m_message; render() then derives the display from those fields and m_busy. The buttons start
 * check() and download(), which exclude each other through m_busy, while read() runs on the first
 * show and whenever the application becomes active and the card is not busy. The card may be
 * destroyed during a co_await, so its members are touched afterwards only once the QPointer has
 * been tested.
 */
#include "app/widgets/native_update_card.h"

#include "app/core/config/app_config.h"
#include "app/theme/styles.h"
#include "app/widgets/page_submit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using theme::TextRole;
using theme::Tone;

namespace {

// Without a default the compiler can point out a status that has no case; unavailable leaves the
// switch for the text at the end.
QString statusMessage(app::NativePatchStatus status) {
    switch (status) {
    case app::NativePatchStatus::upToDate:
        return QStringLiteral("You are running the latest available patch for this release.");
    case app::NativePatchStatus::available:
        return QStringLiteral("A new patch is available. Choose Download update.");
    case app::NativePatchStatus::restartRequired:
        return QStringLiteral(
            "An update is ready. Save your work, then fully close and reopen Velmora.");
    case app::NativePatchStatus::unavailable:
        break;
    }
    return QStringLiteral(
        "Patch updates are unavailable in this build. Install the official Velmora release.");
}

// Patch 7 reads "Patch 7" with the prefix and "7" without, for a line that already says "patch".
// No number means the release runs unpatched.
QString patchName(const std::optional<int>& patch, bool prefixed) {
    if (!patch)
        return QStringLiteral("Base release");
    return (prefixed ? QStringLiteral("Patch ") : QString()) + QString::number(*patch);
}

} // namespace

NativeUpdateCard::NativeUpdateCard(std::unique_ptr<app::NativePatchService> service,
                                   QWidget* parent)
    : QFrame(parent)
    , m_service(service ? std::move(service) : std::make_unique<app::NativePatchService>())
    , m_patchLine(theme::label({}, TextRole::Body, Tone::Secondary))
    , m_restartLine(theme::label({}, TextRole::BodyStrong))
    , m_restartHint(theme::label(QStringLiteral("Save your work, then fully close and reopen "
                                                "Velmora to activate the update."),
                                 TextRole::Body, Tone::Secondary))
    , m_messageLine(theme::label({}, TextRole::Body, Tone::Accent))
    , m_progress(new QProgressBar)
    , m_check(theme::button(QStringLiteral("Check for updates"), theme::ButtonStyle::Outlined))
    , m_download(theme::button(QStringLiteral("Download update"))) {
    setObjectName(QStringLiteral("nativeUpdateCard"));
    theme::setSurface(this, theme::Surface::Panel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(19, 19, 19, 19);
    layout->setSpacing(8);
    layout->addWidget(theme::label(QStringLiteral("App updates"), TextRole::Title));
    layout->addWidget(theme::label(QStringLiteral("Installed release: ") + AppConfig::versionText(),
                                   TextRole::Body));
    layout->addWidget(m_patchLine);
    layout->addWidget(m_restartLine);
    layout->addWidget(m_restartHint);
    layout->addWidget(m_messageLine);
    // An empty range makes the bar show activity without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    layout->addWidget(m_progress);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(m_check);
    buttons->addWidget(m_download);
    buttons->addStretch(1);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    sendOnPress(m_check, [this] { return check(); });
    sendOnPress(m_download, [this] { return download(); });
    // Nothing is read yet, so this first pass shows the reading text and hides the restart lines,
    // message, progress bar and download button.
    render();
}

NativeUpdateCard::~NativeUpdateCard() = default;

void NativeUpdateCard::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // A widget can be shown many times; a second connection would read twice on every return to
    // the foreground.
    if (m_started)
        return;
    m_started = true;
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // A running check or download brings its own patch state, so no read is started
                // beside it.
                if (state == Qt::ApplicationActive && !m_busy)
                    read();
            });
    read();
}

// Takes a newly read state; a different running patch means the application was restarted into
// it, so an earlier status and message no longer apply.
void NativeUpdateCard::hold(const app::NativePatchInfo& info) {
    // Before the first read this is empty, so a release without a patch compares equal and clears
    // nothing, while going from patch 4 to 5 drops the old status.
    const std::optional<int> heldPatch = m_info ? m_info->currentPatchNumber : std::nullopt;
    if (info.currentPatchNumber != heldPatch) {
        m_status.reset();
        m_message.clear();
    }
    m_info = info;
    // A pending restart outranks whatever status was held. The message can go because render()
    // shows the restart lines from m_info.
    if (info.restartPending()) {
        m_status = app::NativePatchStatus::restartRequired;
        m_message.clear();
    }
}

QCoro::Task<void> NativeUpdateCard::read() {
    QPointer<NativeUpdateCard> self(this);
    // The coroutine's own share keeps the service alive until the call ends, even if the card is
    // destroyed first.
    const std::shared_ptr<app::NativePatchService> service = m_service;
    try {
        const app::NativePatchInfo info = co_await service->read();
        if (!self)
            co_return;
        hold(info);
    } catch (const std::exception&) {
        if (!self)
            co_return;
        // The last patch state read stays in m_info; only the message changes.
        m_message = QStringLiteral("Could not read the installed patch. Try checking again.");
    }
    // m_busy is left alone: a check started while this read was waiting stays marked as running.
    render();
}

// Renders at once, so callers set the message and status before calling it.
void NativeUpdateCard::setBusy(bool busy) {
    m_busy = busy;
    render();
}

QCoro::Task<void> NativeUpdateCard::check() {
    if (m_busy)
        co_return;
    QPointer<NativeUpdateCard> self(this);
    const std::shared_ptr<app::NativePatchService> service = m_service;
    m_message.clear();
    // Set before the first co_await, so a second press while the service works returns at the
    // guard above.
    setBusy(true);
    try {
        app::NativePatchStatus status = co_await service->check();
        const app::NativePatchInfo info = co_await service->read();
        // A patch already downloaded and waiting for a restart wins over the check's own answer,
        // so "available" does not offer it for download again.
        if (info.restartPending())
            status = app::NativePatchStatus::restartRequired;
        // One test after both calls is enough, since only locals are used between them.
        if (!self)
            co_return;
        m_info = info;
        m_status = status;
        m_message = statusMessage(status);
    } catch (const std::exception&) {
        if (!self)
            co_return;
        // The earlier status stays, so a download offered before the failed check is still
        // offered.
        m_message = QStringLiteral(
            "Could not check for updates. Check your internet connection and retry.");
    }
    setBusy(false);
}

QCoro::Task<void> NativeUpdateCard::download() {
    if (m_busy)
        co_return;
    QPointer<NativeUpdateCard> self(this);
    const std::shared_ptr<app::NativePatchService> service = m_service;
    // The status stays available during the download, so the button remains visible but disabled.
    m_message = QStringLiteral("Downloading update. You can continue using Velmora.");
    setBusy(true);
    try {
        const app::NativePatchInfo info = co_await service->download();
        if (!self)
            co_return;
        m_info = info;
        if (info.restartPending()) {
            m_status = app::NativePatchStatus::restartRequired;
            m_message = QStringLiteral(
                "Update downloaded. Save your work, then fully close and reopen Velmora.");
        } else {
            // Clearing the status hides the download button until another check finds a patch.
            m_status.reset();
            m_message = QStringLiteral("No new patch is ready yet. A background download may "
                                       "still be running; check again shortly.");
        }
    } catch (const std::exception&) {
        if (!self)
            co_return;
        // The status is not reset here, so after a failure the download button is enabled again
        // for another try.
        m_message = QStringLiteral(
            "The update could not be confirmed. Check your connection and retry Check for "
            "updates.");
    }
    setBusy(false);
}

void NativeUpdateCard::render() {
    if (!m_info)
        m_patchLine->setText(QStringLiteral("Reading installed patch…"));
    else if (!m_info->available)
        m_patchLine->setText(QStringLiteral("Patch updates unavailable in this build."));
    else
        m_patchLine->setText(QStringLiteral("Running patch: ") +
                             patchName(m_info->currentPatchNumber, false));
    // False until a read has succeeded, which also guards the use of m_info below.
    const bool restartPending = m_info && m_info->restartPending();
    m_restartLine->setVisible(restartPending);
    m_restartHint->setVisible(restartPending);
    if (restartPending)
        m_restartLine->setText(QStringLiteral("Ready after restart: ") +
                               patchName(m_info->nextPatchNumber, true));
    m_messageLine->setText(m_message);
    m_messageLine->setVisible(!m_message.isEmpty());
    m_progress->setVisible(m_busy);
    m_check->setText(m_busy ? QStringLiteral("Working…") : QStringLiteral("Check for updates"));
    m_check->setEnabled(!m_busy);
    // An empty status compares unequal to available, so the button appears only after a check has
    // found a patch, and not while one waits for a restart.
    m_download->setVisible(m_status == app::NativePatchStatus::available && !restartPending);
    m_download->setEnabled(!m_busy);
}

} // namespace velmora::app
