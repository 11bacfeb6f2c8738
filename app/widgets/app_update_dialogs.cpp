/*
 * Runs two offers as coroutines: each static offer() creates its dialog, and runDialog() opens it,
 * waits for it to finish and deletes it. The update dialog's result is dropped, while the alerts
 * dialog's result tells the caller whether the offer counts as made. Both disable their buttons
 * during the work and, when it fails, stay open with a message so that the user can try again.
 */
#include "app/widgets/app_update_dialogs.h"

#include "app/core/app/device_notification_service.h"
#include "app/core/routing/account_lookup.h"
#include "app/theme/styles.h"
#include "app/widgets/external_links.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using theme::TextRole;
using theme::Tone;

namespace {

// Shows a dialog made here and waits until it closes; answers its result.
QCoro::Task<int> runDialog(QPointer<DialogBase> dialog) {
    // The dialog belongs to its parent and may be destroyed with it during the wait, so the
    // guarded pointer is checked again before the deletion.
    dialog->open();
    // Deleted only after the wait: deleting on close would drop the queued finished signal.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return result;
}

} // namespace

AppUpdateDialog::AppUpdateDialog(QWidget* parent, app::AppRelease release)
    : DialogBase(parent, QStringLiteral("Velmora update available"))
    , m_release(std::move(release))
    , m_error(theme::label({}, TextRole::Body, Tone::Error))
    , m_later(addButton(QStringLiteral("Later"), QStringLiteral("text")))
    , m_download(addButton(QStringLiteral("Download update"))) {
    setObjectName(QStringLiteral("appUpdateDialog"));
    setDismissible(false);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(theme::label(QStringLiteral("Version ") + m_release.version +
                                   QStringLiteral(" is ready to download.")));
    layout->addWidget(theme::label(QStringLiteral("Install the update over your existing app. "
                                                  "Your school data remains available. Save any "
                                                  "unsent work before installing."),
                                   TextRole::Body, Tone::Secondary));
    // Takes no room until download() fails and shows it.
    m_error->hide();
    layout->addWidget(m_error);
    setContent(content);
    // Later rejects and a started download accepts, but offer() ignores the difference: its caller
    // goes on the same way after both.
    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_download, &QPushButton::clicked, this, &AppUpdateDialog::download);
}

QString AppUpdateDialog::openFailedText() {
    return QStringLiteral("Could not open the download. Try again, or visit ") +
           AppConfig::websiteName() + QStringLiteral(" and choose Downloads.");
}

QCoro::Task<void> AppUpdateDialog::offer(QWidget* parent, app::AppRelease release) {
    co_await runDialog(new AppUpdateDialog(parent, std::move(release)));
}

// Tries to open the installer's address. Success closes the dialog; failure puts the button's
// caption back, enables both buttons and shows the error.
void AppUpdateDialog::download() {
    m_download->setText(QStringLiteral("Opening…"));
    m_download->setEnabled(false);
    m_later->setEnabled(false);
    // A message from an earlier attempt must not stand beside the new one.
    m_error->hide();
    // The launcher answers at once: it hands the address to the desktop and does not wait.
    if (openExternally(m_release.downloadUrl)) {
        accept();
        return;
    }
    m_download->setText(QStringLiteral("Download update"));
    m_download->setEnabled(true);
    m_later->setEnabled(true);
    m_error->setText(openFailedText());
    m_error->show();
}

AlertsOfferDialog::AlertsOfferDialog(QWidget* parent, QString userId)
    : DialogBase(parent, QStringLiteral("Allow Velmora notifications?"))
    , m_userId(std::move(userId))
    , m_message(theme::label(QStringLiteral("Receive school announcements and lesson reminders "
                                            "on this device. You can change notification "
                                            "permissions in your device settings.")))
    , m_later(addButton(QStringLiteral("Later"), QStringLiteral("text")))
    , m_allow(addButton(QStringLiteral("Allow notifications"))) {
    setObjectName(QStringLiteral("alertsOfferDialog"));
    setDismissible(false);
    setContent(m_message);
    // Later accepts here, unlike in the update dialog: Accepted means that the offer reached the
    // user, whatever the answer. Connected to reject, it would make offer() return false and the
    // user would be asked again.
    connect(m_later, &QPushButton::clicked, this, &QDialog::accept);
    sendOnPress(m_allow, [this] { return allow(); });
}

QString AlertsOfferDialog::enableFailedText() {
    return QStringLiteral("Could not enable alerts. On Android, open Settings → Apps → Velmora → "
                          "Notifications and allow notifications, then try again. Check your "
                          "internet connection if permission is already allowed.");
}

QCoro::Task<bool> AlertsOfferDialog::offer(QWidget* parent, QString userId) {
    const int result = co_await runDialog(new AlertsOfferDialog(parent, std::move(userId)));
    // True after Later and after alerts were enabled; false when allow() rejected because the user
    // had changed.
    co_return result == QDialog::Accepted;
}

// Both buttons go together, so Later cannot close the dialog while enabling is under way.
void AlertsOfferDialog::setBusy(bool busy) {
    m_allow->setText(busy ? QStringLiteral("Enabling…") : QStringLiteral("Allow notifications"));
    m_allow->setEnabled(!busy);
    m_later->setEnabled(!busy);
}

// Checks that the offer still concerns the same user, then enables alerts. The dialog can be
// destroyed during either wait, so self is tested after each one before a member is touched.
QCoro::Task<void> AlertsOfferDialog::allow() {
    QPointer<AlertsOfferDialog> self(this);
    setBusy(true);
    app::DeviceNotificationService& alerts = app::DeviceNotificationService::instance();
    try {
        const std::optional<QString> user = co_await alerts.notificationPromptUser();
        if (!self)
            co_return;
        // An empty answer differs from m_userId as well, so the dialog also closes when there is
        // no user to prompt any more.
        if (user != m_userId) {
            reject(); // someone else is signed in now: no offer was made to them
            co_return;
        }
        co_await alerts.enable();
        if (self)
            accept();
    } catch (const std::exception&) {
        // An exception from either wait ends up here. The failure text replaces the offer's
        // message and the buttons work again, so the next press repeats both steps.
        if (!self)
            co_return;
        setBusy(false);
        m_message->setText(enableFailedText());
    }
}

} // namespace velmora::app
