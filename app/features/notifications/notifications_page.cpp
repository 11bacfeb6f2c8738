#include "app/features/notifications/notifications_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/notifications/notification_rules.h"
#include "app/core/notifications/notification_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/device_alert_controls.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/loading_column.h"
#include "app/widgets/loading_scroll.h"
#include "app/widgets/page_title.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/school_updates_card.h"
#include "app/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using theme::TextRole;
using theme::Tone;

namespace {

constexpr int headerBreakpoint = 650;

GlassCard* card(QWidget* child, std::function<void()> onTap = {}) {
    return new GlassCard(child, GlassCardOptions{QMargins(18, 16, 18, 16), std::nullopt,
                                                 bool(onTap), std::move(onTap)});
}

QString iconOf(const QString& kind) {
    if (kind == QLatin1String("success"))
        return QStringLiteral("check_circle");
    if (kind == QLatin1String("review"))
        return QStringLiteral("rate_review");
    if (kind == QLatin1String("announcement"))
        return QStringLiteral("campaign");
    if (kind == QLatin1String("warning"))
        return QStringLiteral("warning");
    return QStringLiteral("notifications_none");
}

bool isUnread(const QJsonObject& notification) {
    const QJsonValue readAt = notification.value(QStringLiteral("read_at"));
    return readAt.isNull() || readAt.isUndefined();
}

} // namespace

NotificationsPage::NotificationsPage(QWidget* parent)
    : QWidget(parent)
    , m_body(new LoadingScroll(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    reloadOnF5(this, [this] { load(); });
    render();
    load();
}

QCoro::Task<void> NotificationsPage::load() {
    const LatestRequest::Ticket ticket = m_loads.next();
    m_loading = true;
    m_error.reset();
    render();
    try {
        notifications::NotificationService service;
        const QJsonArray rows = co_await service.list();
        if (!ticket.isLatest())
            co_return;
        m_notifications = rows;
    } catch (const std::exception& error) {
        if (!ticket.isLatest())
            co_return;
        m_error = FriendlyError::message(error);
    }
    m_loading = false;
    render();
}

QCoro::Task<void> NotificationsPage::markRead(QJsonObject notification) {
    if (!isUnread(notification))
        co_return;
    QPointer<NotificationsPage> self(this);
    try {
        notifications::NotificationService service;
        co_await service.markRead(textOf(notification.value(QStringLiteral("id"))));
        if (!self)
            co_return;
        co_await load();
    } catch (const std::exception& error) {
        if (self)
            SnackBar::show(this, FriendlyError::message(error));
    }
}

QCoro::Task<void> NotificationsPage::markAllRead() {
    if (m_markingAll || notifications::unreadCount(m_notifications) == 0)
        co_return;
    QPointer<NotificationsPage> self(this);
    m_markingAll = true;
    render();
    try {
        notifications::NotificationService service;
        co_await service.markAllRead();
        if (!self)
            co_return;
        co_await load();
        if (self)
            SnackBar::show(this, QStringLiteral("All notifications marked as read."));
    } catch (const std::exception& error) {
        if (self)
            SnackBar::show(this, FriendlyError::message(error));
    }
    if (!self)
        co_return;
    m_markingAll = false;
    render();
}

void NotificationsPage::render() {
    if (m_loading) {
        m_body->showLoading();
        return;
    }
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new PageTitle(this, TextRole::PageTitle));
    layout->addWidget(new DeviceAlertControls);
    layout->addWidget(new SchoolUpdatesCard);
    layout->addWidget(header());
    if (m_error)
        layout->addWidget(card(theme::label(*m_error, TextRole::Body, Tone::Error)));
    if (m_notifications.isEmpty()) {
        auto* empty = new QWidget;
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setContentsMargins(0, 8, 0, 8);
        emptyLayout->setSpacing(8);
        emptyLayout->addWidget(theme::iconLabel(QStringLiteral("notifications_none"),
                                                theme::toneColour(Tone::Accent), 32),
                               0, Qt::AlignHCenter);
        emptyLayout->addWidget(
            theme::label(QStringLiteral("No notifications yet"), TextRole::Subtitle), 0,
            Qt::AlignHCenter);
        QLabel* hint =
            theme::label(QStringLiteral("Result reviews, approvals, school announcements and other "
                                        "alerts will appear here."),
                         TextRole::Body, Tone::Secondary);
        hint->setAlignment(Qt::AlignHCenter);
        emptyLayout->addWidget(hint);
        layout->addWidget(card(empty));
    }
    for (const QJsonValue& value : m_notifications)
        layout->addWidget(tile(value.toObject()));
    layout->addStretch(1);
    m_body->showContent(column);
}

QWidget* NotificationsPage::header() {
    auto* texts = new QWidget;
    auto* textLayout = new QVBoxLayout(texts);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(4);
    textLayout->addWidget(theme::label(QStringLiteral("Notifications"), TextRole::Heading));
    const int unread = notifications::unreadCount(m_notifications);
    textLayout->addWidget(
        theme::label(notifications::unreadLine(unread), TextRole::Body, Tone::Secondary));

    auto* row = new ResponsiveRow(headerBreakpoint, 12);
    row->addPart(texts, 1);
    QPushButton* markAll = theme::button(m_markingAll ? QStringLiteral("Marking\u2026")
                                                      : QStringLiteral("Mark all read"),
                                         theme::ButtonStyle::Outlined);
    markAll->setIcon(theme::icon(QStringLiteral("done_all"), theme::toneColour(Tone::Accent)));
    markAll->setEnabled(unread > 0 && !m_markingAll);
    connect(markAll, &QPushButton::clicked, this, [this] { markAllRead(); });
    row->addPart(markAll, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return row;
}

QWidget* NotificationsPage::tile(const QJsonObject& notification) {
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    QLabel* icon = theme::iconLabel(iconOf(notifications::kindOf(notification)),
                                    theme::toneColour(Tone::Accent), 22, 44);
    theme::setSurface(icon, theme::Surface::IconTile);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    const bool unread = isUnread(notification);
    titleRow->addWidget(theme::label(notifications::titleOf(notification),
                                     unread ? TextRole::BodyStrong : TextRole::Body),
                        1);
    if (unread) {
        QLabel* dot =
            theme::iconLabel(QStringLiteral("circle"), theme::toneColour(Tone::Accent), 10, 10);
        dot->setAccessibleName(QStringLiteral("Unread"));
        titleRow->addWidget(dot, 0, Qt::AlignVCenter);
    }
    texts->addLayout(titleRow);
    const QString message = textOf(notification.value(QStringLiteral("message")));
    if (!message.isEmpty())
        texts->addWidget(theme::label(message, TextRole::Body, Tone::Secondary));
    if (const std::optional<QString> date = notifications::dateLabel(notification))
        texts->addWidget(theme::label(*date, TextRole::Caption, Tone::Secondary));
    layout->addLayout(texts, 1);
    return card(content, [this, notification] { markRead(notification); });
}

} // namespace velmora::app
