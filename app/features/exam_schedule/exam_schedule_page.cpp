/*
 * Shows the examination sessions of one academic year as a year chooser, two counts and a column
 * of cards. The full load and the choice of another year both fill m_sessions and end in
 * showSessions(), which rebuilds the counts and cards from that array. Presses on a card come back
 * through callbacks to editSession() and act(), which reload everything once a change has gone
 * through. The page can be gone by the time a dialog, a write or a print job ends, so the code
 * after those waits checks a QPointer before touching it.
 */
#include "app/features/exam_schedule/exam_schedule_page.h"

#include "app/core/common/caller.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/core/exams/exam_schedule_pdf.h"
#include "app/core/exams/exam_schedule_rules.h"
#include "app/core/exams/exam_schedule_service.h"
#include "app/features/exam_schedule/exam_session_card.h"
#include "app/features/exam_schedule/exam_session_dialog.h"
#include "app/features/exams/exam_form_fields.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/document_output.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"
#include "platform/documents/document_presenter.h"
#include "platform/documents/pdf_document.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

const QString kAdminSubtitle = QStringLiteral("Plan, review and publish examination sessions.");
const QString kTeacherSubtitle =
    QStringLiteral("Your published examination sessions and invigilation duties.");

QPushButton* headerButton(const QString& text, const QString& iconName, theme::ButtonStyle style,
                          theme::Tone iconTone) {
    QPushButton* button = theme::button(text, style);
    button->setIcon(theme::icon(iconName, theme::toneColour(iconTone)));
    return button;
}

} // namespace

ExamSchedulePage::ExamSchedulePage(QWidget* parent)
    : WorkspacePage(parent)
    , m_print(headerButton(QStringLiteral("Print schedule"), QStringLiteral("print"),
                           theme::ButtonStyle::Outlined, theme::Tone::Accent))
    , m_schedule(headerButton(QStringLiteral("Schedule exam"), QStringLiteral("event_available"),
                              theme::ButtonStyle::Filled, theme::Tone::OnAccent))
    , m_yearBox(exam_form::dropDown())
    , m_summary(new QVBoxLayout)
    , m_cards(new QVBoxLayout) {
    // The teacher's wording stands until the first load has read who is looking, in step with
    // m_admin starting false.
    setSubtitle(kTeacherSubtitle);
    addAction(m_print);
    addAction(m_schedule);
    setFailureLook(Failure::SnackBar);
    setReload([this] { load(); });

    m_yearBox->setAccessibleName(QStringLiteral("Academic year"));
    auto* summaryContent = new QWidget;
    m_summaryRow = new QBoxLayout(QBoxLayout::LeftToRight, summaryContent);
    m_summaryRow->setContentsMargins(0, 0, 0, 0);
    m_summaryRow->setSpacing(12);
    // Stretch factors 2 and 1 give the year about two thirds of a wide row and the counts the
    // rest.
    m_summaryRow->addWidget(captioned(QStringLiteral("Academic year"), m_yearBox), 2,
                            Qt::AlignVCenter);
    m_summaryRow->addLayout(m_summary, 1);
    m_summary->setContentsMargins(0, 0, 0, 0);

    auto* cards = new QWidget;
    cards->setLayout(m_cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(12);

    body()->addWidget(paddedCard(summaryContent, 18));
    body()->addWidget(cards);

    // Both stay hidden until a load has succeeded, because only its result shows them, and only to
    // administrators.
    m_print->hide();
    m_schedule->hide();
    sendOnPress(m_print, [this] { return printSchedule(); });
    sendOnPress(m_schedule, [this] { return editSession(std::nullopt); });
    // activated is sent for the user's own choice and not for index changes made in code, so
    // filling the box does not start a read. It is also sent when the same year is picked again,
    // which reads its sessions anew.
    connect(m_yearBox, &QComboBox::activated, this,
            [this](int index) { selectYear(m_yearBox->itemData(index).toString()); });
    // The task is not awaited: a QCoro task starts at once and runs on by itself after the
    // constructor returns.
    load();
}

// On a phone the year stands above the counts, so the summary fits the width.
bool ExamSchedulePage::arrangeFor(int width) {
    const QBoxLayout::Direction direction =
        width >= breakpoint::compact ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Returning false tells the caller that nothing moved; the direction is set only when the
    // width crosses the breakpoint.
    if (direction == m_summaryRow->direction())
        return false;
    m_summaryRow->setDirection(direction);
    return true;
}

void ExamSchedulePage::say(const QString& message) {
    SnackBar::show(this, message);
}

QCoro::Task<void> ExamSchedulePage::load() {
    struct Schedule {
        bool admin = false;
        QJsonArray years;
        QString yearId;
        QJsonArray papers;
        QJsonArray teachers;
        QJsonArray sessions;
    };
    // Everything is gathered in a local Schedule and the members change only in the callback
    // below, so a read that fails half-way leaves the shown schedule whole. The lambda captures
    // nothing, so it depends on neither the page nor its own closure while it is suspended.
    Read<Schedule> read = []() -> QCoro::Task<Schedule> {
        exams::ExamScheduleService service;
        Schedule schedule;
        const Caller me = co_await Caller::read();
        schedule.admin = me.isAdmin();
        schedule.years = co_await service.academicYears();
        // The years come first because the sessions can only be asked for once a year has been
        // chosen from them.
        schedule.yearId = exams::exam_schedule::chosenYearId(schedule.years);
        schedule.papers = co_await service.papers();
        schedule.teachers = co_await service.teachers();
        schedule.sessions = co_await service.sessions(schedule.yearId);
        co_return schedule;
    };
    co_await loadLatest<Schedule>(std::move(read), [this](Schedule schedule) {
        // A load shows the current year again: a year's sessions still on their way are stale.
        m_yearReads.invalidate();
        m_admin = schedule.admin;
        m_years = schedule.years;
        m_yearId = schedule.yearId;
        m_papers = schedule.papers;
        m_teachers = schedule.teachers;
        m_sessions = schedule.sessions;
        setSubtitle(m_admin ? kAdminSubtitle : kTeacherSubtitle);
        m_print->setVisible(m_admin);
        m_schedule->setVisible(m_admin);
        // Both draw from the members, so they must follow the assignments above.
        showYears();
        showSessions();
    });
}

// Takes the id by value, since the caller's temporary string is gone once the read suspends.
QCoro::Task<void> ExamSchedulePage::selectYear(QString yearId) {
    // Set before the read, so a session scheduled while it is under way already starts with the
    // newly chosen year.
    m_yearId = yearId;
    // A later load or choice replaces what this one reads.
    const LatestRequest::Ticket ticket = m_yearReads.next();
    try {
        const QJsonArray sessions = co_await exams::ExamScheduleService().sessions(yearId);
        // With two quick choices, the second call to next() makes the first ticket stale, so a
        // slow first answer cannot overwrite the second year's sessions. The same test keeps a
        // stale failure silent.
        if (!ticket.isLatest())
            co_return;
        m_sessions = sessions;
        showSessions();
    } catch (const std::exception& error) {
        if (ticket.isLatest())
            say(FriendlyError::message(error));
    }
}

void ExamSchedulePage::showYears() {
    // Clearing and refilling moves the current index; with signals blocked, nobody hears that as a
    // change.
    const QSignalBlocker quiet(m_yearBox);
    m_yearBox->clear();
    for (const QJsonValue& year : m_years) {
        const QJsonObject row = year.toObject();
        m_yearBox->addItem(textOf(row.value(QStringLiteral("name"))).trimmed(),
                           textOf(row.value(QStringLiteral("id"))).trimmed());
    }
    // findData() gives -1 when the year is not among the rows, which leaves the box with nothing
    // selected. The ids are trimmed when added, so m_yearId has to match the trimmed form.
    m_yearBox->setCurrentIndex(m_yearBox->findData(m_yearId));
}

void ExamSchedulePage::showSessions() {
    parts::clear(m_summary);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    figures->addWidget(exam_schedule_views::figure(QStringLiteral("Sessions"),
                                                   QString::number(m_sessions.size())));
    figures->addWidget(exam_schedule_views::figure(
        QStringLiteral("Published"),
        QString::number(exams::exam_schedule::publishedCount(m_sessions))));
    m_summary->addLayout(figures);
    m_print->setEnabled(!m_sessions.isEmpty());

    // A redraw can come while a card's own press is still being awaited, since act() awaits load()
    // and load() ends here. The cards therefore go through clearLater(), unlike the counts, which
    // hold no buttons.
    parts::clearLater(m_cards);
    if (m_sessions.isEmpty()) {
        m_cards->addWidget(exam_schedule_views::noSessionsCard(m_admin));
        return;
    }
    QPointer<ExamSchedulePage> self(this);
    // The buttons keep copies of these callbacks, hence the guarded pointer rather than this. The
    // reference parameters are used before the first suspension, and editSession() and act() take
    // their arguments by value, so neither depends on the card's data afterwards.
    const exam_schedule_views::SessionActions actions{
        [self](const QJsonObject& session) -> QCoro::Task<void> {
            if (self)
                co_await self->editSession(session);
        },
        [self](const QString& action, const QString& sessionId) -> QCoro::Task<void> {
            if (self)
                co_await self->act(action, sessionId);
        },
    };
    // Teachers get a null pointer, which leaves the action row off the card. The address of the
    // local actions is good only during this call, so the card has to copy what it keeps.
    for (const QJsonValue& session : m_sessions)
        m_cards->addWidget(
            exam_schedule_views::sessionCard(session.toObject(), m_admin ? &actions : nullptr));
}

// Runs one status change or removal and reloads. A failure is told and leaves the cards as they
// are; an action name not listed here ends without a write, a reload or a message.
QCoro::Task<void> ExamSchedulePage::act(QString action, QString sessionId) {
    QPointer<ExamSchedulePage> self(this);
    try {
        exams::ExamScheduleService service;
        if (action == QLatin1String("publish"))
            co_await service.publish(sessionId);
        else if (action == QLatin1String("cancel"))
            co_await service.cancel(sessionId);
        else if (action == QLatin1String("reopen"))
            co_await service.reopen(sessionId);
        else if (action == QLatin1String("delete"))
            co_await service.remove(sessionId);
        else
            co_return;
    } catch (const std::exception& error) {
        if (self)
            say(FriendlyError::message(error));
        co_return;
    }
    // load() uses the page's members, so it may start only if the page outlived the write.
    if (!self)
        co_return;
    co_await load();
    if (self)
        say(QStringLiteral("Examination schedule updated."));
}

// No session means a new one is to be scheduled; a given one is edited.
QCoro::Task<void> ExamSchedulePage::editSession(std::optional<QJsonObject> session) {
    if (!m_admin)
        co_return;
    // The dialog needs a year and at least one paper to offer, and this holds for editing as well.
    if (m_yearId.isEmpty() || m_papers.isEmpty()) {
        say(QStringLiteral("Publish an examination paper first, then schedule it."));
        co_return;
    }
    QPointer<ExamSchedulePage> self(this);
    const ExamSessionChoices choices{m_years, m_papers, m_teachers, m_yearId, session};
    const bool saved = co_await ExamSessionDialog::edit(this, choices);
    // A cancelled dialog gives false, so nothing is read again and no message appears.
    if (!self || !saved)
        co_return;
    co_await load();
    if (self)
        say(QStringLiteral("Examination schedule saved."));
}

// The timetable is always A4, whatever the print dialog asks for. A failure to build or print it
// is told, not swallowed.
QCoro::Task<void> ExamSchedulePage::printSchedule() {
    if (m_sessions.isEmpty())
        co_return;
    QPointer<ExamSchedulePage> self(this);
    try {
        // Prints the sessions already on screen, for whichever year was chosen, without a new
        // read.
        documents::PdfDocument document = exams::ExamSchedulePdf::document(m_sessions);
        const QString noJobName;
        co_await documentPresenter().print(std::move(document), noJobName, this);
    } catch (const std::exception& error) {
        if (self)
            say(FriendlyError::message(error));
    }
}

} // namespace velmora::app
