/*
 * Shows the device notification service's status text and lets the user switch its alerts on or
 * off. The service is one shared instance and holds the state; the widget keeps none of its own,
 * so a press only awaits the service, and the label follows the service's status notifier. Only a
 * failure is reported from here, in a snack bar.
 */
#include "app/widgets/device_alert_controls.h"

#include "app/core/app/device_notification_service.h"
#include "app/core/common/friendly_error.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/snack_bar.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using app::DeviceNotificationService;

DeviceAlertControls::DeviceAlertControls(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(8);
    DeviceNotificationService& alerts = DeviceNotificationService::instance();
    m_status = theme::label(alerts.status().value().toString(), theme::TextRole::Body,
                            theme::Tone::Secondary);
    // The signal tells only of later changes, so the label starts from the current value above.
    // With the label as context, the connection ends when the label is destroyed, and the lambda
    // never writes to a deleted one.
    connect(&alerts.status(), &ValueNotifier::changed, m_status,
            [label = m_status](const QVariant& value) { label->setText(value.toString()); });
    layout->addWidget(m_status);

    auto* buttons = new QWidget;
    auto* row = new FlowLayout(buttons, 8);
    row->setContentsMargins(0, 0, 0, 0);
    m_enable = theme::button(QStringLiteral("Enable device alerts"), theme::ButtonStyle::Outlined);
    m_enable->setIcon(theme::icon(QStringLiteral("notifications_active"),
                                  theme::toneColour(theme::Tone::Accent)));
    m_turnOff = theme::button(QStringLiteral("Turn off"), theme::ButtonStyle::Text);
    // Both presses pass this same text, which ties them together: while either runs, neither
    // button can be pressed.
    const QString changing = QStringLiteral("device alerts");
    sendOnPress(
        m_enable, [this] { return change(true); }, changing);
    sendOnPress(
        m_turnOff, [this] { return change(false); }, changing);
    // Both buttons stand on one line at the same height.
    m_turnOff->setFixedHeight(m_enable->sizeHint().height());
    row->addWidget(m_enable);
    row->addWidget(m_turnOff);
    layout->addWidget(buttons);
}

QCoro::Task<void> DeviceAlertControls::change(bool enable) {
    // The widget may be deleted during the wait, so this pointer is checked before the widget is
    // used again.
    QPointer<DeviceAlertControls> self(this);
    try {
        if (enable)
            co_await DeviceNotificationService::instance().enable();
        else
            co_await DeviceNotificationService::instance().disable();
    } catch (const std::exception& error) {
        if (self)
            SnackBar::show(this, FriendlyError::ownText(error));
    }
}

} // namespace velmora::app
