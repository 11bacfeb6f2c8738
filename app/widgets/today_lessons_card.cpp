/*
 * Shows today's lessons with a status that moves with the clock. load() reads the academic years,
 * finds the current year and its active terms, reads that year's entries and keeps the selected
 * lessons or a message saying why there are none. render() draws the body from those members and
 * the busy flag. The minute timer, the return to the foreground and the refresh button can all ask
 * for a load, and the busy flag lets one run at a time.
 */
#include "app/widgets/today_lessons_card.h"

#include "app/core/common/friendly_error.h"
#include "app/core/routing/paths.h"
#include "app/core/timetable/timetable_service.h"
#include "app/core/timetable/today_lessons.h"
#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/reading_page_parts.h"
#include "platform/base/clock.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace velmora::app {

namespace today = timetable::today_lessons;

namespace {

// Builds one lesson's row: title and subtitle on the left, its status at the given moment on the
// right.
QWidget* lessonRow(const QJsonObject& lesson, const QDateTime& now) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(today::lessonTitle(lesson), theme::TextRole::BodyStrong));
    texts->addWidget(theme::label(today::lessonSubtitle(lesson), theme::TextRole::BodySmall,
                                  theme::Tone::Secondary));
    layout->addLayout(texts, 1);
    // The tone depends on the exact wording of the status: a text other than "In progress" gets
    // the secondary tone, so a change of that wording has to be made here too.
    const QString status = today::status(lesson, now);
    layout->addWidget(theme::label(status, theme::TextRole::CaptionStrong,
                                   status == QLatin1String("In progress") ? theme::Tone::Success
                                                                          : theme::Tone::Secondary,
                                   false),
                      0, Qt::AlignTop);
    return row;
}

} // namespace

// m_loadedAt starts at the present time so that tick() has a valid date to compare with before the
// first load has succeeded.
TodayLessonsCard::TodayLessonsCard(std::optional<Known> known, QWidget* parent)
    : QWidget(parent)
    , m_known(std::move(known))
    , m_loadedAt(Clock::now().toUTC()) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(
        theme::label(QStringLiteral("Today\u2019s lessons"), theme::TextRole::Heading), 1);
    m_refresh = theme::button(QStringLiteral("Refresh"), theme::ButtonStyle::Text);
    sendOnPress(m_refresh, [this] { return load(); });
    header->addWidget(m_refresh);
    layout->addLayout(header);
    layout->addWidget(theme::label(QStringLiteral("Ghana time \u2022 Published timetable only"),
                                   theme::TextRole::Caption, theme::Tone::Secondary));

    auto* content = new QWidget;
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    layout->addWidget(content);

    QPushButton* open = theme::button(QStringLiteral("Open timetable"), theme::ButtonStyle::Text);
    connect(open, &QPushButton::clicked, this,
            [this] { page_parts::goTo(this, paths::timetable); });
    layout->addWidget(open, 0, Qt::AlignLeft);

    auto* card =
        new GlassCard(inner, GlassCardOptions{QMargins(18, 16, 18, 16), std::nullopt, false, {}});
    outer->addWidget(card);

    connect(&m_timer, &QTimer::timeout, this, &TodayLessonsCard::tick);
    m_timer.start(60 * 1000);
    // Giving this as the context object ends the connection with the card, although the
    // application object lives on.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    load();
            });
    render();
    load();
}

// On the same day a redraw is enough, since render() works out each status from the present time
// without reading anything. On a new day the held lessons belong to yesterday and are read again.
void TodayLessonsCard::tick() {
    if (today::isNewDay(m_loadedAt, Clock::now()))
        load();
    else
        render();
}

QCoro::Task<void> TodayLessonsCard::load() {
    // A call made while a load is running is dropped, not queued, which keeps two loads from
    // writing the same members in turn.
    if (m_busy)
        co_return;
    QPointer<TodayLessonsCard> self(this);
    m_busy = true;
    m_error.reset();
    render();
    // One moment serves for the active terms, the choice of lessons and m_loadedAt. A load that
    // starts at 23:59:59 and ends after midnight is thus dated to the old day, and the next tick
    // loads again.
    const QDateTime now = Clock::now().toUTC();
    // Only the first load takes what the host read; later ones read afresh.
    const std::optional<Known> known = std::exchange(m_known, std::nullopt);
    try {
        timetable::TimetableService service;
        QJsonArray years;
        if (known)
            years = known->currentYears;
        else
            years = co_await service.academicYears();
        if (!self)
            co_return;
        const std::optional<QJsonObject> year = today::currentYear(years);
        if (!year) {
            // Emptied so that lessons from an earlier load do not stay behind the message.
            m_lessons = QJsonArray();
            m_message = today::oneCurrentYear;
        } else {
            const QSet<QString> active = today::activeTermIds(*year, now.date());
            if (active.isEmpty()) {
                m_lessons = QJsonArray();
                m_message = today::noActiveTerm;
            } else {
                const QString yearId = year->value(QStringLiteral("id")).toString();
                QJsonArray entries;
                if (known)
                    entries = co_await service.entries(known->caller, yearId);
                else
                    entries = co_await service.entries(yearId);
                if (!self)
                    co_return;
                m_lessons = today::select(entries, now, active);
                // render() looks at the message before the lessons, so one left from an earlier
                // load would hide the new list.
                m_message.reset();
            }
        }
        // Set on success alone. After a failed load on a new day the old date stays, so each
        // following tick tries again; a failure on the same day stays on show until the next
        // foreground return or refresh.
        m_loadedAt = now;
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        // The lessons and message of the last good load are kept, but render() puts the error
        // before them.
        m_error = FriendlyError::message(error);
    }
    // Dropped before render(), which would otherwise draw the busy bar again and leave the button
    // disabled.
    m_busy = false;
    render();
}

// Draws the first state that applies: busy, error, message, no lessons, then the list. The order
// matters because several of these members can be set at once.
void TodayLessonsCard::render() {
    parts::clearLater(m_content);
    m_refresh->setEnabled(!m_busy);
    if (m_busy) {
        m_content->addWidget(busyBar(4));
    } else if (m_error) {
        m_content->addWidget(theme::label(*m_error, theme::TextRole::Body, theme::Tone::Error));
    } else if (m_message) {
        m_content->addWidget(
            theme::label(*m_message, theme::TextRole::Body, theme::Tone::Secondary));
    } else if (m_lessons.isEmpty()) {
        m_content->addWidget(
            theme::label(today::noLessons, theme::TextRole::Body, theme::Tone::Secondary));
    } else {
        // Taken afresh at each redraw and not from m_loadedAt, so the statuses move on between
        // loads.
        const QDateTime now = Clock::now();
        for (qsizetype index = 0; index < m_lessons.size() && index < today::shownLessons; ++index)
            m_content->addWidget(lessonRow(m_lessons.at(index).toObject(), now));
        // The list stops at shownLessons rows; the closing line is given the full number of
        // lessons, not the number left out.
        if (m_lessons.size() > today::shownLessons)
            m_content->addWidget(theme::label(today::moreLessonsLine(int(m_lessons.size())),
                                              theme::TextRole::BodySmall, theme::Tone::Secondary));
    }
}

} // namespace velmora::app
