#include "app/features/notifications/notifications_page.h"

#include "app/core/common/row_values.h"
#include "app/core/notifications/notification_rules.h"
#include "app/core/notifications/notification_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/device_alert_controls.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"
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
    : WorkspacePage(parent)
    , m_list(new QVBoxLayout) {
    m_list->setContentsMargins(0, 0, 0, 0);
    // The alert controls and the updates card stay while the list below them loads.
    setBusyLook(Busy::InPage);
    setReload([this] { load(); });
    body()->addWidget(new DeviceAlertControls);
    body()->addWidget(new SchoolUpdatesCard);
    body()->addLayout(m_list);
    connect(this, &WorkspacePage::loadingChanged, this, [this] { render(); });
    load();
}

QCoro::Task<void> NotificationsPage::load() {
    Read<QJsonArray> read = []() -> QCoro::Task<QJsonArray> {
        co_return co_await notifications::NotificationService().list();
    };
    co_await loadLatest<QJsonArray>(std::move(read), [this](QJsonArray rows) {
        m_notifications = rows;
        render();
    });
}

QCoro::Task<void> NotificationsPage::markRead(QJsonObject notification) {
    if (!isUnread(notification))
        co_return;
    PageAction mark =
        [id = textOf(notification.value(QStringLiteral("id")))]() -> QCoro::Task<void> {
        co_await notifications::NotificationService().markRead(id);
    };
    if (co_await submit(this, snackBarFeedback(this), std::move(mark)))
        co_await load();
}

QCoro::Task<void> NotificationsPage::markAllRead() {
    if (m_markingAll || notifications::unreadCount(m_notifications) == 0)
        co_return;
    QPointer<NotificationsPage> self(this);
    m_markingAll = true;
    render();
    PageAction mark = []() -> QCoro::Task<void> {
        co_await notifications::NotificationService().markAllRead();
    };
    const bool marked = co_await submit(this, snackBarFeedback(this), std::move(mark));
    if (!self)
        co_return;
    m_markingAll = false;
    render();
    if (!marked)
        co_return;
    co_await load();
    if (self)
        SnackBar::show(this, QStringLiteral("All notifications marked as read."));
}

// Draws the list afresh; the one it replaces goes later, as it may hold the button whose click
// led here.
void NotificationsPage::render() {
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(header());
    if (isLoading()) {
        layout->addWidget(parts::busyPanel());
    } else if (m_notifications.isEmpty()) {
        auto* empty = new QWidget;
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setContentsMargins(0, 8, 0, 8);
        emptyLayout->setSpacing(8);
        emptyLayout->addWidget(theme::iconLabel(QStringLiteral("notifications_none"),
                                                theme::toneColour(Tone::Accent), 32),
                               0, Qt::AlignHCenter);
        emptyLayout->addWidget(
            parts::centredText(QStringLiteral("No notifications yet"), TextRole::Subtitle));
        emptyLayout->addWidget(
            parts::centredText(QStringLiteral("Result reviews, approvals, school announcements and "
                                              "other alerts will appear here."),
                               TextRole::Body, Tone::Secondary));
        layout->addWidget(card(empty));
    } else {
        for (const QJsonValue& value : m_notifications)
            layout->addWidget(tile(value.toObject()));
    }
    if (m_shown) {
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = list;
    m_list->addWidget(list);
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

    auto* row = new ResponsiveRow(breakpoint::row(650), 12);
    row->addPart(texts, 1);
    QPushButton* markAll = theme::button(m_markingAll ? QStringLiteral("Marking\u2026")
                                                      : QStringLiteral("Mark all read"),
                                         theme::ButtonStyle::Outlined);
    markAll->setIcon(theme::icon(QStringLiteral("done_all"), theme::toneColour(Tone::Accent)));
    markAll->setEnabled(unread > 0 && !m_markingAll);
    sendOnPress(markAll, [this] { return markAllRead(); });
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
