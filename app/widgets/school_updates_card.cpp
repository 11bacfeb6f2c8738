/*
 * Loads the school's notices and shows the newest of them as collapsible entries. The constructor
 * draws once and then starts load(), and the refresh button starts it again. Each load takes a
 * ticket first, so when several overlap only the newest may store its answer and call render().
 * From the stored flags and notices, render() draws one of four states: busy, failed, empty or the
 * list.
 */
#include "app/widgets/school_updates_card.h"

#include "app/core/common/row_values.h"
#include "app/core/notifications/notification_rules.h"
#include "app/core/notifications/notification_service.h"
#include "app/theme/styles.h"
#include "app/widgets/expandable_section.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page_parts.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

SchoolUpdatesCard::SchoolUpdatesCard(QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(theme::label(QStringLiteral("School updates and lesson reminders"),
                                   theme::TextRole::Heading),
                      1);
    QToolButton* refresh = parts::iconButton(
        QStringLiteral("refresh"), QStringLiteral("Refresh school updates"), theme::Tone::Accent);
    // The button stays enabled during a load, so loads can overlap; the ticket in load() settles
    // which one counts.
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    header->addWidget(refresh);
    layout->addLayout(header);
    auto* content = new QWidget;
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(4);
    layout->addWidget(content);
    outer->addWidget(
        new GlassCard(inner, GlassCardOptions{QMargins(18, 16, 18, 16), std::nullopt, false, {}}));
    render();
    load();
}

QCoro::Task<void> SchoolUpdatesCard::load() {
    // Taken before the first suspension, so tickets follow the order in which loads were started.
    const LatestRequest::Ticket ticket = m_loads.next();
    try {
        notifications::NotificationService service;
        const QJsonArray notices = co_await service.schoolUpdates();
        if (!ticket.isLatest())
            co_return;
        m_notices = notices;
        m_failed = false;
    } catch (const std::exception& error) {
        // A superseded failure is dropped as well, so it cannot cover a newer answer with the
        // error text.
        if (!ticket.isLatest())
            co_return;
        qDebug() << "School updates: the notices could not be read:" << error.what();
        // The earlier notices stay stored but are not drawn while this is set; the next successful
        // load clears it and replaces them.
        m_failed = true;
    }
    // Set after success and failure alike and not reset by a refresh, so the busy bar shows only
    // until the first answer.
    m_answered = true;
    render();
}

void SchoolUpdatesCard::render() {
    parts::clearLater(m_content);
    if (!m_answered) {
        m_content->addWidget(busyBar(4));
        return;
    }
    if (m_failed) {
        m_content->addWidget(
            theme::label(QStringLiteral("School updates could not load. Refresh to try again."),
                         theme::TextRole::Body, theme::Tone::Error));
        return;
    }
    const QJsonArray newest = notifications::newestUpdates(m_notices);
    if (newest.isEmpty()) {
        m_content->addWidget(
            theme::label(QStringLiteral("No published school updates are available."),
                         theme::TextRole::Body, theme::Tone::Secondary));
        return;
    }
    for (const QJsonValue& value : newest) {
        const QJsonObject notice = value.toObject();
        QLabel* message =
            theme::label(textOf(notice.value(QStringLiteral("message"))), theme::TextRole::Body);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_content->addWidget(new ExpandableSection(textOf(notice.value(QStringLiteral("title"))),
                                                   QString(), message));
    }
}

} // namespace velmora::app
