#include "app/features/timetable/timetable_page.h"

#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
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
#include "app/widgets/loading_column.h"
#include "app/widgets/loading_scroll.h"
#include "app/widgets/page_title.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/errors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using theme::TextRole;
using theme::Tone;
using timetable::TimetableService;

namespace {

constexpr int headerBreakpoint = 720;

GlassCard* card(QWidget* child) {
    return new GlassCard(child,
                         GlassCardOptions{QMargins(18, 16, 18, 16), std::nullopt, false, {}});
}

bool isAdministrator(const std::optional<QJsonObject>& profile) {
    const QString role = profile ? textOf(profile->value(QStringLiteral("role"))) : QString();
    return role == QLatin1String("school_admin") || role == QLatin1String("platform_admin");
}

QString chosenId(const QComboBox* box) {
    return box->currentData().toString();
}

std::optional<QString> optionalId(const QString& id) {
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

} // namespace

TimetablePage::TimetablePage(QWidget* parent)
    : QWidget(parent)
    , m_body(new LoadingScroll(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    reloadOnF5(this, [this] { load(); });
    render();
    load();
}

QCoro::Task<void> TimetablePage::load() {
    const LatestRequest::Ticket ticket = m_loads.next();
    m_entryReads.invalidate();
    m_loading = true;
    render();
    try {
        TimetableService service;
        const std::optional<QJsonObject> profile = co_await service.profile();
        const QJsonArray years = co_await service.academicYears();
        const QJsonArray classes = co_await service.classes();
        const QJsonArray subjects = co_await service.subjects();
        const QJsonArray teachers = co_await service.teachers();
        if (!ticket.isLatest())
            co_return;
        const std::optional<QJsonObject> year = timetable::pickYear(years);
        const QJsonArray terms =
            year ? year->value(QStringLiteral("terms")).toArray() : QJsonArray();
        const std::optional<QString> term = timetable::pickTerm(terms, m_term);
        QJsonArray entries;
        if (year) {
            entries = co_await service.entries(textOf(year->value(QStringLiteral("id"))), term);
            if (!ticket.isLatest())
                co_return;
        }
        m_isAdmin = isAdministrator(profile);
        m_years = years;
        m_terms = terms;
        m_classes = classes;
        m_subjects = subjects;
        m_teachers = teachers;
        m_year =
            year ? std::optional<QString>(textOf(year->value(QStringLiteral("id")))) : std::nullopt;
        m_term = term;
        m_entries = entries;
        m_classFilter.reset();
    } catch (const std::exception& error) {
        if (!ticket.isLatest())
            co_return;
        SnackBar::show(this, FriendlyError::message(error));
    }
    m_loading = false;
    render();
}

QCoro::Task<void> TimetablePage::changeYear(QString yearId) {
    const std::optional<QJsonObject> year = timetable::findById(m_years, yearId);
    m_year = yearId;
    m_terms = year ? year->value(QStringLiteral("terms")).toArray() : QJsonArray();
    m_term = m_terms.isEmpty() ? std::nullopt
                               : std::optional<QString>(textOf(
                                     m_terms.first().toObject().value(QStringLiteral("id"))));
    m_classFilter.reset();
    render();
    co_await refreshEntries();
}

QCoro::Task<void> TimetablePage::changeTerm(std::optional<QString> termId) {
    m_term = std::move(termId);
    co_await refreshEntries();
}

QCoro::Task<void> TimetablePage::refreshEntries() {
    if (!m_year)
        co_return;
    const LatestRequest::Ticket ticket = m_entryReads.next();
    const QString year = *m_year;
    const std::optional<QString> term = m_term;
    try {
        TimetableService service;
        const QJsonArray entries = co_await service.entries(year, term);
        if (!ticket.isLatest())
            co_return;
        m_entries = entries;
        render();
    } catch (const std::exception& error) {
        if (!ticket.isLatest())
            co_return;
        SnackBar::show(this, FriendlyError::message(error));
    }
}

QCoro::Task<void> TimetablePage::editEntry(std::optional<QJsonObject> period) {
    if (!m_isAdmin || m_editing)
        co_return;
    if (!m_year || m_classes.isEmpty() || m_subjects.isEmpty() || m_teachers.isEmpty()) {
        SnackBar::show(this, timetable::setupMissing);
        co_return;
    }
    QPointer<TimetablePage> self(this);
    m_editing = true;
    PeriodChoices choices;
    const std::optional<QJsonObject> year = timetable::findById(m_years, *m_year);
    choices.yearName = year ? textOf(year->value(QStringLiteral("name"))) : QString();
    choices.terms = m_terms;
    choices.classes = m_classes;
    choices.subjects = m_subjects;
    choices.teachers = m_teachers;
    // An existing period starts from its own term, so saving it unchanged keeps it where it is.
    const timetable::PeriodDraft start =
        period ? timetable::periodDraftOf(*period)
               : timetable::newPeriodDraft(m_classes, m_subjects, m_teachers, m_term);
    const QString yearId = *m_year;
    const std::optional<timetable::PeriodDraft> chosen =
        co_await askPeriod(this, !period, choices, start);
    if (!self)
        co_return;
    m_editing = false;
    if (!chosen)
        co_return;
    try {
        if (const std::optional<QString> refusal = timetable::periodRefusal(*chosen))
            throw FormatError(*refusal);
        timetable::PeriodValues values;
        values.academicYearId = yearId;
        values.termId = chosen->termId;
        values.classId = chosen->classId;
        values.subjectId = chosen->subjectId;
        values.teacherId = chosen->teacherId;
        values.weekday = chosen->weekday;
        values.startTime = timetable::timeString(chosen->start);
        values.endTime = timetable::timeString(chosen->end);
        values.room = chosen->room;
        values.status = chosen->status;
        TimetableService service;
        if (period)
            co_await service.update(textOf(period->value(QStringLiteral("id"))), values);
        else
            co_await service.create(values);
        if (!self)
            co_return;
        co_await refreshEntries();
    } catch (const std::exception& error) {
        if (self)
            SnackBar::show(this, FriendlyError::message(error));
    }
}

QCoro::Task<void> TimetablePage::deleteEntry(QString periodId) {
    if (!m_isAdmin)
        co_return;
    QPointer<TimetablePage> self(this);
    try {
        TimetableService service;
        co_await service.remove(periodId);
        if (!self)
            co_return;
        co_await refreshEntries();
    } catch (const std::exception& error) {
        if (self)
            SnackBar::show(this, FriendlyError::message(error));
    }
}

QCoro::Task<void> TimetablePage::configureReminders() {
    if (m_editing)
        co_return;
    QPointer<TimetablePage> self(this);
    m_editing = true;
    try {
        TimetableService service;
        const timetable::ReminderSettings settings = co_await service.reminderSettings();
        if (!self)
            co_return;
        const std::optional<timetable::ReminderSettings> chosen =
            co_await askReminderSettings(this, settings);
        if (!self)
            co_return;
        m_editing = false;
        if (!chosen)
            co_return;
        co_await service.saveReminderSettings(chosen->enabled, chosen->minutesBefore,
                                              chosen->timezone);
        if (self)
            SnackBar::show(this, QStringLiteral("Lesson reminder settings saved."));
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_editing = false;
        SnackBar::show(this, FriendlyError::message(error));
    }
}

void TimetablePage::render() {
    if (m_loading) {
        m_body->showLoading();
        return;
    }
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(header());
    if (m_isAdmin) {
        QPushButton* reminders = theme::button(QStringLiteral("Configure lesson reminders"),
                                               theme::ButtonStyle::Outlined);
        reminders->setIcon(
            theme::icon(QStringLiteral("notifications_active"), theme::toneColour(Tone::Accent)));
        connect(reminders, &QPushButton::clicked, this, [this] { configureReminders(); });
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

    for (int weekday = timetable::firstWeekday; weekday <= timetable::lastWeekday; ++weekday)
        layout->addWidget(day(weekday));
    layout->addStretch(1);
    m_body->showContent(column);
}

QWidget* TimetablePage::header() const {
    auto* texts = new QWidget;
    auto* textLayout = new QVBoxLayout(texts);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(4);
    textLayout->addWidget(new PageTitle(const_cast<TimetablePage*>(this), TextRole::PageTitle));
    textLayout->addWidget(
        theme::label(m_isAdmin ? QStringLiteral("Build and publish the school timetable.")
                               : QStringLiteral("Your published teaching timetable."),
                     TextRole::Body, Tone::Secondary));
    if (!m_isAdmin)
        return texts;
    auto* row = new ResponsiveRow(headerBreakpoint, 12);
    row->setMeasure([this] { return width(); });
    row->addPart(texts, 1);
    QPushButton* add = theme::button(QStringLiteral("Add period"));
    add->setIcon(theme::icon(QStringLiteral("add"), theme::toneColour(Tone::OnAccent)));
    connect(add, &QPushButton::clicked, this,
            [page = const_cast<TimetablePage*>(this)] { page->editEntry(std::nullopt); });
    row->addPart(add, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return row;
}

QWidget* TimetablePage::filters() {
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    QComboBox* year = timetable_fields::choiceBox(QStringLiteral("Academic year"));
    timetable_fields::addRows(year, m_years, QStringLiteral("name"));
    timetable_fields::select(year, m_year.value_or(QString()));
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
    connect(aClass, &QComboBox::activated, this, [this, aClass] {
        m_classFilter = optionalId(chosenId(aClass));
        render();
    });

    auto* row = new ResponsiveRow(headerBreakpoint, 12);
    auto* pair = new ResponsiveRow(460, 12);
    pair->addPart(captioned(QStringLiteral("Academic year"), year));
    pair->addPart(captioned(QStringLiteral("Term"), term));
    row->addPart(pair, 2);
    row->addPart(captioned(QStringLiteral("Class filter"), aClass), 1);
    layout->addWidget(row);
    return card(content);
}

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
        std::function<void()> onEdit;
        std::function<void()> onDelete;
        if (m_isAdmin) {
            onEdit = [this, period] { editEntry(period); };
            onDelete = [this, id = textOf(period.value(QStringLiteral("id")))] { deleteEntry(id); };
        }
        layout->addWidget(card(new TimetableLessonCard(period, onEdit, onDelete)));
    }
    return section;
}

} // namespace velmora::app
