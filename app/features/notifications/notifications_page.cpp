/*
 * Shows the user's notifications below the device alert and school update cards, and marks them
 * read one by one or all together. load() only stores the rows; the page is drawn by render() when
 * loadingChanged reports the end of a load. Marking sends the request first and then loads again,
 * so the unread marks follow the stored rows and are not altered on the spot. m_markingAll is the
 * state shared between markAllRead() and the header, and showMarkingAll() turns it into either a
 * button or a spinner.
 */
#include "app/features/notifications/notifications_page.h"

#include "app/core/common/row_values.h"
#include "app/core/notifications/notification_rules.h"
#include "app/core/notifications/notification_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/busy_ring.h"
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
    // Values in braces are evaluated from left to right, so bool(onTap) is read before onTap is
    // moved away. A card made without a callback gets false there and does not react to taps.
    return new GlassCard(child, GlassCardOptions{QMargins(18, 16, 18, 16), std::nullopt,
                                                 bool(onTap), std::move(onTap)});
}

// A kind not named here gets the plain bell, so a new kind still shows an icon.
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

// A null read_at and an absent one both mean unread; any other value means read.
bool isUnread(const QJsonObject& notification) {
    const QJsonValue readAt = notification.value(QStringLiteral("read_at"));
    return readAt.isNull() || readAt.isUndefined();
}

} // namespace

NotificationsPage::NotificationsPage(QWidget* parent)
    : WorkspacePage(parent) {
    setReload([this] { load(); });
    // Drawn whole when each load ends, whether it brought rows or a failure.
    connect(this, &WorkspacePage::loadingChanged, this, [this](bool loading) {
        if (!loading)
            render();
    });
    load();
}

QCoro::Task<void> NotificationsPage::load() {
    Read<QJsonArray> read = []() -> QCoro::Task<QJsonArray> {
        co_return co_await notifications::NotificationService().list();
    };
    co_await loadLatest<QJsonArray>(std::move(read),
                                    [this](QJsonArray rows) { m_notifications = rows; });
}

// The row is taken by value, since the tile it came from may be replaced while the request runs.
// Tapping a notification that is already read sends nothing.
QCoro::Task<void> NotificationsPage::markRead(QJsonObject notification) {
    if (!isUnread(notification))
        co_return;
    PageAction mark =
        [id = textOf(notification.value(QStringLiteral("id")))]() -> QCoro::Task<void> {
        co_await notifications::NotificationService().markRead(id);
    };
    // When the submit does not succeed there is no reload, and the row keeps its unread look.
    if (co_await submit(this, snackBarFeedback(this), std::move(mark)))
        co_await load();
}

QCoro::Task<void> NotificationsPage::markAllRead() {
    // The flag stops a second request while one is running, and with nothing unread no request is
    // sent at all.
    if (m_markingAll || notifications::unreadCount(m_notifications) == 0)
        co_return;
    QPointer<NotificationsPage> self(this);
    // Set before showMarkingAll(), which reads the flag to swap the button for the spinner.
    m_markingAll = true;
    showMarkingAll();
    PageAction mark = []() -> QCoro::Task<void> {
        co_await notifications::NotificationService().markAllRead();
    };
    if (co_await submit(this, snackBarFeedback(this), std::move(mark))) {
        // The flag is still set during this reload. The load ends in a new header, and that header
        // starts with the spinner too, so the button does not flash up in between.
        co_await load();
        if (self)
            SnackBar::show(this, QStringLiteral("All notifications marked as read."));
    }
    if (!self)
        co_return;
    // Reached after a failure as well as a success, so the button comes back either way.
    m_markingAll = false;
    showMarkingAll();
}

// The whole content anew; the content it replaces goes later, as it may hold the control whose
// click led here.
void NotificationsPage::render() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new DeviceAlertControls);
    layout->addWidget(new SchoolUpdatesCard);
    layout->addWidget(header());
    // After a failed load the rows from the last good one are still held and drawn again; the
    // empty card appears when there are none.
    if (m_notifications.isEmpty()) {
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
    showContent(content);
}

// Has nothing to update until header() has made the button. With 3 unread the button shows and can
// be pressed, with 0 it shows but is disabled, and while marking it gives way to the spinner.
void NotificationsPage::showMarkingAll() {
    if (!m_markAll)
        return;
    m_markAll->setVisible(!m_markingAll);
    m_markAll->setEnabled(notifications::unreadCount(m_notifications) > 0 && !m_markingAll);
    m_marking->setVisible(m_markingAll);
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

    // Each new header replaces m_markAll and m_marking, so showMarkingAll() acts on the controls
    // of the latest one.
    m_markAll = theme::button(QStringLiteral("Mark all read"), theme::ButtonStyle::Outlined);
    m_markAll->setIcon(theme::icon(QStringLiteral("done_all"), theme::toneColour(Tone::Accent)));
    sendOnPress(m_markAll, [this] { return markAllRead(); });
    // The small spinner that stands in for "Mark all read" while all are marked.
    auto* marking = new BusyRing;
    // The spinner has no text, so this name tells a screen reader what is going on, and the tool
    // tip repeats it for the mouse.
    marking->setAccessibleName(QStringLiteral("Marking all read"));
    marking->setToolTip(marking->accessibleName());
    // The button and the spinner stand in the same place, one at a time.
    auto* action = new QWidget;
    auto* actionLayout = new QHBoxLayout(action);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->addWidget(m_markAll);
    actionLayout->addWidget(marking, 0, Qt::AlignVCenter);
    m_marking = marking;
    // Must follow both assignments, as it uses the button and the spinner. It also gives a header
    // built in the middle of marking the right state from the start.
    showMarkingAll();

    auto* row = new ResponsiveRow(breakpoint::row(650), 12);
    row->addPart(texts, 1);
    row->addPart(action, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return row;
}

// Builds one notification as a card: icon at the left, then title, message and date. The whole
// card is the control that marks it read.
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
    // Unread shows twice, as a strong title and as a dot. Font weight means nothing to a screen
    // reader, so the dot carries the word "Unread" as its name.
    if (unread) {
        QLabel* dot =
            theme::iconLabel(QStringLiteral("circle"), theme::toneColour(Tone::Accent), 10, 10);
        dot->setAccessibleName(QStringLiteral("Unread"));
        titleRow->addWidget(dot, 0, Qt::AlignVCenter);
    }
    texts->addLayout(titleRow);
    const QString message = textOf(notification.value(QStringLiteral("message")));
    // An empty message adds no label, and neither does a missing date below, so no blank line or
    // extra spacing is left in the card.
    if (!message.isEmpty())
        texts->addWidget(theme::label(message, TextRole::Body, Tone::Secondary));
    if (const std::optional<QString> date = notifications::dateLabel(notification))
        texts->addWidget(theme::label(*date, TextRole::Caption, Tone::Secondary));
    layout->addLayout(texts, 1);
    // The callback holds its own copy of the row, so it stays valid when a reload replaces
    // m_notifications.
    return card(content, [this, notification] { markRead(notification); });
}

} // namespace velmora::app
