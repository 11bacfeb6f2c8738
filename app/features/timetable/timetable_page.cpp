/*
 * Loads and draws the weekly timetable and lets administrators change its periods and the reminder
 * settings. A full load gathers everything into Loaded, apply copies that into the page's members,
 * and render rebuilds the content from them. Changing the year or term goes through
 * refreshEntries, which reads just the entries and drops overtaken replies, while the class filter
 * only redraws. Saved edits and deletions also end in refreshEntries, so the periods shown come
 * from the service and not from the form. The period and reminder dialogs share m_editing, which
 * stops one from opening while the other is in use.
 */
#include "app/features/timetable/timetable_page.h"

#include "app/core/common/caller.h"
#include "app/core/common/row_values.h"
#include "app/core/common/when_all.h"
#include "app/core/timetable/timetable_rules.h"
#include "app/core/timetable/timetable_service.h"
#include "app/features/timetable/period_dialog.h"
#include "app/features/timetable/reminder_dialog.h"
#include "app/features/timetable/timetable_fields.h"
#include "app/features/timetable/timetable_lesson_card.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/device_alert_controls.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/errors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace velmora::app {

using theme::TextRole;
using theme::Tone;
using timetable::TimetableService;

namespace {

GlassCard* card(QWidget* child) {
    return new GlassCard(child,
                         GlassCardOptions{QMargins(18, 16, 18, 16), std::nullopt, false, {}});
}

// Gives an empty string when nothing is chosen, and also for the "Whole academic year" and "All
// classes" items.
QString chosenId(const QComboBox* box) {
    return box->currentData().toString();
}

// Turns the empty id of a "whole" or "all" item into nullopt, which is how the page's members
// express no restriction.
std::optional<QString> optionalId(const QString& id) {
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Joins the draft with the year, which the draft itself does not supply, and turns the two times
// into the text form the service takes.
timetable::PeriodValues valuesOf(const QString& yearId, const timetable::PeriodDraft& draft) {
    timetable::PeriodValues values;
    values.academicYearId = yearId;
    values.termId = draft.termId;
    values.classId = draft.classId;
    values.subjectId = draft.subjectId;
    values.teacherId = draft.teacherId;
    values.weekday = draft.weekday;
    values.startTime = timetable::timeString(draft.start);
    values.endTime = timetable::timeString(draft.end);
    values.room = draft.room;
    values.status = draft.status;
    return values;
}

} // namespace

// What one full load reads.
struct TimetablePage::Loaded {
    // Gathered apart from the page's members, so a load that fails halfway leaves those as they
    // were.
    bool admin = false;
    QJsonArray years;
    QJsonArray classes;
    QJsonArray subjects;
    QJsonArray teachers;
    QJsonArray terms;
    QJsonArray entries;
    std::optional<QString> year;
    std::optional<QString> term;
};

// Draws the page once from its initial members, then starts the load that fills it. The add button
// belongs to the page and not to the redrawn content, so it is set up once here and render only
// shows or hides it.
TimetablePage::TimetablePage(QWidget* parent)
    : WorkspacePage(parent)
    , m_add(theme::button(QStringLiteral("Add period"))) {
    setFailureLook(Failure::SnackBar);
    setReload([this] { load(); });
    m_add->setIcon(theme::icon(QStringLiteral("add"), theme::toneColour(Tone::OnAccent)));
    m_add->hide();
    // No period means a new one; the edit buttons on the cards call the same method with theirs.
    sendOnPress(m_add, [this] { return editEntry(std::nullopt); });
    addAction(m_add);
    setActionsBesideFrom(breakpoint::row(720));
    render();
    load();
}

// Reads everything the page needs, then replaces its state in one step through apply. If no year
// can be picked, the year, term, terms and entries stay empty, though the classes, subjects and
// teachers are still filled.
QCoro::Task<void> TimetablePage::load() {
    // Overtakes any entries read still under way, so its reply cannot replace what this load
    // brings.
    m_entryReads.invalidate();
    // The read works on a copy of the term and does not capture the page, so it never touches
    // members while it waits.
    Read<Loaded> read = [previousTerm = m_term]() -> QCoro::Task<Loaded> {
        TimetableService service;
        // None of these five reads needs another's result, so they are started together and
        // awaited once. The entries have to follow, because they depend on the year and term
        // picked from the result.
        QCoro::Task<std::tuple<bool, QJsonArray, QJsonArray, QJsonArray, QJsonArray>> reads =
            whenAll(callerIsAdmin(), service.academicYears(), service.classes(), service.subjects(),
                    service.teachers());
        Loaded loaded;
        std::tie(loaded.admin, loaded.years, loaded.classes, loaded.subjects, loaded.teachers) =
            co_await std::move(reads);
        const std::optional<QJsonObject> year = timetable::pickYear(loaded.years);
        if (!year)
            co_return loaded;
        loaded.year = textOf(year->value(QStringLiteral("id")));
        loaded.terms = year->value(QStringLiteral("terms")).toArray();
        // The term chosen before the reload is passed along, so the pick can take it into account.
        loaded.term = timetable::pickTerm(loaded.terms, previousTerm);
        loaded.entries = co_await service.entries(*loaded.year, loaded.term);
        co_return loaded;
    };
    co_await loadLatest<Loaded>(std::move(read),
                                [this](Loaded loaded) { apply(std::move(loaded)); });
}

// The one place where a full load reaches the members. They are all set before render, which reads
// them together.
void TimetablePage::apply(Loaded loaded) {
    m_isAdmin = loaded.admin;
    m_years = loaded.years;
    m_terms = loaded.terms;
    m_classes = loaded.classes;
    m_subjects = loaded.subjects;
    m_teachers = loaded.teachers;
    m_year = loaded.year;
    m_term = loaded.term;
    m_entries = loaded.entries;
    // The classes were just replaced, so the old filter might name one that is no longer listed.
    m_classFilter.reset();
    render();
}

// Moves to another year using the rows already loaded; only the entries are read again. An id that
// is not found gives an empty term list.
QCoro::Task<void> TimetablePage::changeYear(QString yearId) {
    const std::optional<QJsonObject> year = timetable::findById(m_years, yearId);
    m_year = yearId;
    m_terms = year ? year->value(QStringLiteral("terms")).toArray() : QJsonArray();
    // Starts at the year's first term. A year without terms gets nullopt, which the filter shows
    // as "Whole academic year".
    m_term = m_terms.isEmpty() ? std::nullopt
                               : std::optional<QString>(textOf(
                                     m_terms.first().toObject().value(QStringLiteral("id"))));
    m_classFilter.reset();
    // Drawn before the read so that the term box offers the new year's terms at once.
    render();
    co_await refreshEntries();
}

QCoro::Task<void> TimetablePage::changeTerm(std::optional<QString> termId) {
    m_term = std::move(termId);
    co_await refreshEntries();
}

// Reads the entries for the current year and term and redraws. Without a year there is nothing to
// ask for, so it returns at once.
QCoro::Task<void> TimetablePage::refreshEntries() {
    if (!m_year)
        co_return;
    // Each call takes a new ticket. If the user picks one term and then another before the first
    // reply, the first ticket is no longer the latest and its reply is dropped, whichever arrives
    // first.
    const LatestRequest::Ticket ticket = m_entryReads.next();
    const QString year = *m_year;
    const std::optional<QString> term = m_term;
    try {
        const QJsonArray entries = co_await TimetableService().entries(year, term);
        if (!ticket.isLatest())
            co_return;
        m_entries = entries;
        render();
    } catch (const std::exception& error) {
        // An overtaken read fails silently, since its error concerns a choice the user has left.
        // For the latest one the entries already shown stay in place.
        if (ticket.isLatest())
            showFailure(error);
    }
}

// Opens the period dialog for a new period, or for the one given, and reads the entries again once
// it is saved.
QCoro::Task<void> TimetablePage::editEntry(std::optional<QJsonObject> period) {
    // A second press while a dialog is open does nothing.
    if (!m_isAdmin || m_editing)
        co_return;
    // A period needs a year, a class, a subject and a teacher. Terms are not required, because a
    // period may cover the whole academic year.
    if (!m_year || m_classes.isEmpty() || m_subjects.isEmpty() || m_teachers.isEmpty()) {
        SnackBar::show(this, timetable::setupMissing);
        co_return;
    }
    // The page may be destroyed while the dialog is awaited, so this pointer has to be checked
    // before any member is used again.
    QPointer<TimetablePage> self(this);
    m_editing = true;
    PeriodChoices choices;
    const std::optional<QJsonObject> year = timetable::findById(m_years, *m_year);
    choices.yearName = year ? textOf(year->value(QStringLiteral("name"))) : QString();
    choices.terms = m_terms;
    // A new period is offered the page's lists as they stand; an existing one gets what
    // periodLists makes of them for that period.
    timetable::PeriodLists lists{m_classes, m_subjects, m_teachers};
    if (period)
        lists = timetable::periodLists(*period, lists);
    choices.classes = lists.classes;
    choices.subjects = lists.subjects;
    choices.teachers = lists.teachers;
    // An existing period starts from its own term, so saving it unchanged keeps it where it is.
    const timetable::PeriodDraft start =
        period ? timetable::periodDraftOf(*period)
               : timetable::newPeriodDraft(m_classes, m_subjects, m_teachers, m_term);
    // Fixed when the dialog opens, so the period is saved under that year whatever m_year becomes
    // later.
    const QString yearId = *m_year;
    const std::optional<QString> periodId =
        period ? std::optional<QString>(textOf(period->value(QStringLiteral("id")))) : std::nullopt;
    // Captures only ids and not the page. Having a period id decides between updating and
    // creating.
    SavePeriod save = [periodId, yearId](timetable::PeriodDraft draft) -> QCoro::Task<void> {
        // Checked before the service is called, so a refused draft sends nothing. Throwing makes
        // the save fail, which lets the dialog show the reason.
        if (const std::optional<QString> refusal = timetable::periodRefusal(draft))
            throw FormatError(*refusal);
        TimetableService service;
        if (periodId)
            co_await service.update(*periodId, valuesOf(yearId, draft));
        else
            co_await service.create(valuesOf(yearId, draft));
    };
    const bool saved = co_await askPeriod(this, !period, choices, start, std::move(save));
    if (!self)
        co_return;
    m_editing = false;
    if (saved)
        co_await refreshEntries();
}

// Deletes by id and reads the entries again only when submitAction reports success.
QCoro::Task<void> TimetablePage::deleteEntry(QString periodId) {
    if (!m_isAdmin)
        co_return;
    PageAction remove = [periodId]() -> QCoro::Task<void> {
        co_await TimetableService().remove(periodId);
    };
    if (co_await submitAction(std::move(remove)))
        co_await refreshEntries();
}

// Reads the stored settings first and opens the dialog with them, so the form starts from what the
// service holds.
QCoro::Task<void> TimetablePage::configureReminders() {
    if (m_editing)
        co_return;
    QPointer<TimetablePage> self(this);
    // Set before the first wait, so a second press during the read does not open another dialog.
    // Each later way out that finds the page still alive clears it again.
    m_editing = true;
    std::optional<timetable::ReminderSettings> settings;
    try {
        settings = co_await TimetableService().reminderSettings();
    } catch (const std::exception& error) {
        if (self) {
            m_editing = false;
            showFailure(error);
        }
        co_return;
    }
    if (!self)
        co_return;
    SaveReminders save = [](timetable::ReminderSettings values) -> QCoro::Task<void> {
        co_await TimetableService().saveReminderSettings(values.enabled, values.minutesBefore,
                                                         values.timezone);
    };
    const bool saved = co_await askReminderSettings(this, *settings, std::move(save));
    if (!self)
        co_return;
    m_editing = false;
    if (saved)
        SnackBar::show(this, QStringLiteral("Lesson reminder settings saved."));
}

// Rebuilds the whole content from the members, drop-downs included. A choice must therefore be
// stored in a member before this is called, or the new boxes will not show it.
void TimetablePage::render() {
    setSubtitle(m_isAdmin ? QStringLiteral("Build and publish the school timetable.")
                          : QStringLiteral("Your published teaching timetable."));
    m_add->setVisible(m_isAdmin);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    if (m_isAdmin) {
        QPushButton* reminders = theme::button(QStringLiteral("Configure lesson reminders"),
                                               theme::ButtonStyle::Outlined);
        reminders->setIcon(
            theme::icon(QStringLiteral("notifications_active"), theme::toneColour(Tone::Accent)));
        sendOnPress(reminders, [this] { return configureReminders(); });
        layout->addWidget(reminders, 0, Qt::AlignLeft);
    } else {
        layout->addWidget(theme::label(
            QStringLiteral("Your published lessons appear here. Enable device alerts to "
                           "receive school updates and lesson reminders."),
            TextRole::Body, Tone::Secondary));
        layout->addWidget(new DeviceAlertControls);
    }
    layout->addWidget(filters());

    auto* notice = new QWidget;
    auto* noticeLayout = new QHBoxLayout(notice);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(12);
    noticeLayout->addWidget(
        theme::iconLabel(QStringLiteral("shield"), theme::toneColour(Tone::Accent)), 0,
        Qt::AlignTop);
    noticeLayout->addWidget(
        theme::label(
            m_isAdmin
                ? QStringLiteral(
                      "Administrators control every timetable period. Draft periods stay "
                      "private until published.")
                : QStringLiteral(
                      "Only published periods assigned to your teacher account are shown here."),
            TextRole::Body),
        1);
    layout->addWidget(card(notice));

    // Each weekday gets its section, even when it has no periods.
    for (int weekday = timetable::firstWeekday; weekday <= timetable::lastWeekday; ++weekday)
        layout->addWidget(day(weekday));
    showContent(column);
}

QWidget* TimetablePage::filters() {
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    QComboBox* year = timetable_fields::choiceBox(QStringLiteral("Academic year"));
    timetable_fields::addRows(year, m_years, QStringLiteral("name"));
    timetable_fields::select(year, m_year.value_or(QString()));
    // activated fires only when the user picks an item, so filling and selecting in code never
    // starts a read. Picking the year already shown is ignored, which keeps the chosen term.
    connect(year, &QComboBox::activated, this, [this, year] {
        const QString chosen = chosenId(year);
        if (!chosen.isEmpty() && chosen != m_year)
            changeYear(chosen);
    });

    QComboBox* term = timetable_fields::choiceBox(QStringLiteral("Term"));
    term->addItem(QStringLiteral("Whole academic year"), QString());
    timetable_fields::addRows(term, m_terms, QStringLiteral("name"));
    timetable_fields::select(term, m_term.value_or(QString()));
    connect(term, &QComboBox::activated, this,
            [this, term] { changeTerm(optionalId(chosenId(term))); });

    QComboBox* aClass = timetable_fields::choiceBox(QStringLiteral("Class filter"));
    aClass->addItem(QStringLiteral("All classes"), QString());
    timetable_fields::addRows(aClass, m_classes, QStringLiteral("name"));
    timetable_fields::select(aClass, m_classFilter.value_or(QString()));
    // Needs no read: m_entries already holds every class's periods for the year and term, and day
    // filters them while drawing.
    connect(aClass, &QComboBox::activated, this, [this, aClass] {
        m_classFilter = optionalId(chosenId(aClass));
        render();
    });

    auto* row = new ResponsiveRow(breakpoint::row(720), 12);
    auto* pair = new ResponsiveRow(breakpoint::row(520), 12);
    pair->addPart(captioned(QStringLiteral("Academic year"), year));
    pair->addPart(captioned(QStringLiteral("Term"), term));
    row->addPart(pair, 2);
    row->addPart(captioned(QStringLiteral("Class filter"), aClass), 1);
    layout->addWidget(row);
    return card(content);
}

// Draws one weekday's heading and its periods, narrowed by the class filter. An empty result gets
// a placeholder card, so the heading never stands alone.
QWidget* TimetablePage::day(int weekday) {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(theme::label(timetable::dayName(weekday), TextRole::Heading));
    const QJsonArray periods = timetable::periodsOfDay(m_entries, weekday, m_classFilter);
    if (periods.isEmpty()) {
        layout->addWidget(card(theme::label(QStringLiteral("No periods scheduled."), TextRole::Body,
                                            Tone::Secondary)));
        return section;
    }
    for (const QJsonValue& value : periods) {
        const QJsonObject period = value.toObject();
        // Left empty for anyone but an administrator, and the card then shows no buttons.
        PressWork onEdit;
        PressWork onDelete;
        if (m_isAdmin) {
            // The row is captured by copy because period ends with this loop pass, long before a
            // button is pressed.
            onEdit = [this, period] { return editEntry(period); };
            onDelete = [this, id = textOf(period.value(QStringLiteral("id")))] {
                return deleteEntry(id);
            };
        }
        layout->addWidget(card(new TimetableLessonCard(period, onEdit, onDelete)));
    }
    return section;
}

} // namespace velmora::app
