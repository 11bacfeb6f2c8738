#include "app/features/attendance/attendance_page.h"

#include "app/core/attendance/attendance_service.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/features/attendance/attendance_learner_row.h"
#include "app/features/attendance/attendance_parts.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/date_field.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_title.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/clock.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace velmora::app {

using attendance::AttendanceService;
using attendance::RegisterDay;

namespace {

const QString readOnlyLine = QStringLiteral(
    "You can read this register. Only the class's teachers in the selected academic year can "
    "mark it.");

// Saves are kept apart per class, date and learner.
QString saveKey(const QString& classId, const QDate& date, const QString& studentId) {
    return classId + QLatin1Char('|') + date.toString(Qt::ISODate) + QLatin1Char('|') + studentId;
}

QComboBox* chooser(const QString& label) {
    auto* box = new QComboBox;
    box->setAccessibleName(label);
    box->setMinimumWidth(200);
    return box;
}

void fill(QComboBox* box, const QJsonArray& rows, const QString& chosenId) {
    const QSignalBlocker blocker(box);
    box->clear();
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        box->addItem(textOf(row.value(QStringLiteral("name"))),
                     textOf(row.value(QStringLiteral("id"))));
    }
    box->setCurrentIndex(box->findData(chosenId));
}

} // namespace

AttendancePage::AttendancePage(QWidget* parent)
    : QWidget(parent)
    , m_date(Clock::today()) {
    m_body = new QWidget;
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(18);
    m_errorText = theme::label(QString(), theme::TextRole::Body, theme::Tone::Error);
    m_errorCard = paddedCard(m_errorText, 16);
    body->addWidget(m_errorCard);
    body->addWidget(choosers());
    body->addWidget(dayBar());
    body->addWidget(registerCard());
    body->addWidget(summaryCard());
    m_busy = parts::busyPanel();

    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = parts::scrollingColumn(&column);
    column->addWidget(header());
    column->addWidget(m_busy);
    column->addWidget(m_body);
    column->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    redraw();
}

QWidget* AttendancePage::header() {
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new PageTitle(this, theme::TextRole::PageTitle));
    titles->addWidget(theme::label(
        QStringLiteral("Record daily attendance and keep term summaries ready for report cards."),
        theme::TextRole::Body, theme::Tone::Secondary));
    m_sync = theme::button(QStringLiteral("Sync term summary"), theme::ButtonStyle::Filled);
    m_sync->setIcon(theme::icon(QStringLiteral("sync"), theme::toneColour(theme::Tone::OnAccent)));
    connect(m_sync, &QPushButton::clicked, this, [this] { syncSummary(); });

    auto* header = new QWidget;
    m_headerLayout = new QBoxLayout(QBoxLayout::LeftToRight, header);
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setSpacing(12);
    m_headerLayout->addLayout(titles, 1);
    m_headerLayout->addWidget(m_sync, 0, Qt::AlignTop | Qt::AlignLeft);
    return header;
}

QWidget* AttendancePage::choosers() {
    m_class = chooser(QStringLiteral("Class"));
    m_year = chooser(QStringLiteral("Academic year"));
    m_term = chooser(QStringLiteral("Term"));
    connect(m_class, &QComboBox::activated, this, [this] {
        m_classId = m_class->currentData().toString();
        reload();
    });
    connect(m_year, &QComboBox::activated, this,
            [this] { changeYear(m_year->currentData().toString()); });
    connect(m_term, &QComboBox::activated, this, [this] {
        m_termId = m_term->currentData().toString();
        reload();
    });
    m_dateButton = theme::button(QString(), theme::ButtonStyle::Field);
    m_dateButton->setIcon(
        theme::icon(QStringLiteral("calendar_today"), theme::toneColour(theme::Tone::Accent)));
    m_dateButton->setAccessibleName(QStringLiteral("Date"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { chooseDate(); });

    auto* inner = new QWidget;
    auto* flow = new FlowLayout(inner, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(captioned(QStringLiteral("Class"), m_class));
    flow->addWidget(captioned(QStringLiteral("Academic year"), m_year));
    flow->addWidget(captioned(QStringLiteral("Term"), m_term));
    flow->addWidget(captioned(QStringLiteral("Date"), m_dateButton));
    return paddedCard(inner, 18);
}

QWidget* AttendancePage::dayBar() {
    m_marked = attendance_parts::statValue();
    m_present = attendance_parts::statValue();
    m_late = attendance_parts::statValue();
    m_absent = attendance_parts::statValue();
    m_markAll = theme::button(QStringLiteral("Mark all present"), theme::ButtonStyle::Outlined);
    m_markAll->setIcon(
        theme::icon(QStringLiteral("done_all"), theme::toneColour(theme::Tone::Accent)));
    connect(m_markAll, &QPushButton::clicked, this, [this] { markAll(); });
    m_readOnly = theme::label(readOnlyLine, theme::TextRole::BodySmall, theme::Tone::Warning);

    m_dayBar = new QWidget;
    auto* column = new QVBoxLayout(m_dayBar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(attendance_parts::statChip(QStringLiteral("Marked"), m_marked,
                                               QStringLiteral("checklist")));
    flow->addWidget(attendance_parts::statChip(QStringLiteral("Present"), m_present,
                                               QStringLiteral("check_circle")));
    flow->addWidget(
        attendance_parts::statChip(QStringLiteral("Late"), m_late, QStringLiteral("schedule")));
    flow->addWidget(
        attendance_parts::statChip(QStringLiteral("Absent"), m_absent, QStringLiteral("cancel")));
    flow->addWidget(m_markAll);
    column->addWidget(chips);
    column->addWidget(m_readOnly);
    return m_dayBar;
}

QWidget* AttendancePage::registerCard() {
    m_registerDate = theme::label(QString(), theme::TextRole::Body, theme::Tone::Secondary);
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(theme::label(QStringLiteral("Daily register"), theme::TextRole::Heading));
    layout->addWidget(m_registerDate);
    layout->addWidget(parts::divider());
    m_registerRows = new QVBoxLayout;
    m_registerRows->setSpacing(0);
    layout->addLayout(m_registerRows);
    return paddedCard(inner, 18);
}

QWidget* AttendancePage::summaryCard() {
    m_summaryLine = theme::label(QString(), theme::TextRole::Body, theme::Tone::Secondary);
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(
        theme::label(QStringLiteral("Term attendance summary"), theme::TextRole::Heading));
    layout->addWidget(m_summaryLine);
    m_summaryRows = new QVBoxLayout;
    m_summaryRows->setSpacing(0);
    layout->addLayout(m_summaryRows);
    return paddedCard(inner, 18);
}

bool AttendancePage::chosen() const {
    return !m_classId.isEmpty() && !m_yearId.isEmpty() && !m_termId.isEmpty();
}

bool AttendancePage::markable() const {
    return attendance::canMark(m_isAdmin, m_scopes, m_classId, m_yearId);
}

QCoro::Task<void> AttendancePage::load() {
    const LatestRequest::Ticket ticket = m_loads.next();
    m_loading = true;
    redraw();
    AttendanceService service;
    try {
        const attendance::AttendanceContext context = co_await service.context();
        if (!ticket.isLatest())
            co_return;
        m_isAdmin = context.isAdmin;
        m_scopes = context.scopes;
        m_classes = context.classes;
        m_years = context.years;
        m_classId = attendance::pickClass(m_classes, m_classId);
        m_yearId = attendance::pickYear(m_years, m_yearId);
        QJsonArray terms;
        if (!m_yearId.isEmpty())
            terms = co_await service.terms(m_yearId);
        if (!ticket.isLatest())
            co_return;
        m_terms = terms;
        m_termId = attendance::pickTerm(m_terms, m_termId);
        const Roster roster = co_await readRoster();
        if (!ticket.isLatest())
            co_return;
        showRoster(roster);
        m_error.clear();
    } catch (...) {
        if (!ticket.isLatest())
            co_return;
        m_error = FriendlyError::message(std::current_exception());
    }
    m_loading = false;
    redraw();
}

QCoro::Task<AttendancePage::Roster> AttendancePage::readRoster() {
    Roster roster;
    if (!chosen())
        co_return roster;
    const QString classId = m_classId;
    const QString yearId = m_yearId;
    const QString termId = m_termId;
    const QDate date = m_date;
    AttendanceService service;
    roster.learners = co_await service.enrolledStudents(classId, yearId);
    const QJsonArray days = co_await service.dayRecords(classId, date);
    roster.statuses = attendance::dayStatuses(days);
    roster.summary = co_await service.termSummary(classId, termId, yearId);
    co_return roster;
}

void AttendancePage::showRoster(const Roster& roster) {
    m_roster = roster;
    // A status tapped while its save is on its way stays shown over what was read.
    for (auto wanted = m_wanted.cbegin(); wanted != m_wanted.cend(); ++wanted) {
        const QStringList key = wanted.key().split(QLatin1Char('|'));
        if (key.size() == 3 && key.at(0) == m_classId && key.at(1) == m_date.toString(Qt::ISODate))
            m_roster.statuses.insert(key.at(2), wanted.value());
    }
}

QCoro::Task<void> AttendancePage::reload() {
    const LatestRequest::Ticket ticket = m_loads.next();
    try {
        const Roster roster = co_await readRoster();
        if (!ticket.isLatest())
            co_return;
        showRoster(roster);
    } catch (...) {
        if (!ticket.isLatest())
            co_return;
        SnackBar::show(this, FriendlyError::message(std::current_exception()));
    }
    redraw();
}

QCoro::Task<void> AttendancePage::changeYear(QString yearId) {
    m_yearId = yearId;
    m_termId.clear();
    m_roster.learners = {};
    m_roster.summary.clear();
    m_terms = {};
    redraw();
    const LatestRequest::Ticket ticket = m_termLoads.next();
    try {
        const QJsonArray terms = co_await AttendanceService().terms(yearId);
        if (!ticket.isLatest())
            co_return;
        m_terms = terms;
        m_termId = attendance::pickTerm(m_terms, QString());
    } catch (...) {
        if (!ticket.isLatest())
            co_return;
        SnackBar::show(this, FriendlyError::message(std::current_exception()));
    }
    co_await reload();
}

QCoro::Task<void> AttendancePage::chooseDate() {
    QPointer<AttendancePage> self(this);
    const std::optional<QDate> picked = co_await DatePicker::pick(
        this, m_date, attendance::firstPickableDate, attendance::lastPickableDate);
    if (!self || !picked)
        co_return;
    m_date = *picked;
    redraw();
    co_await reload();
}

void AttendancePage::setStatus(const QString& studentId, const QString& status) {
    if (!chosen() || !markable())
        return;
    m_roster.statuses.insert(studentId, status);
    redrawDay();
    const QString key = saveKey(m_classId, m_date, studentId);
    const bool saving = m_wanted.contains(key);
    m_wanted.insert(key, status);
    if (!saving)
        saveStatuses({m_classId, m_yearId, m_termId, m_date}, studentId);
}

// Sends the learner's statuses one at a time, the latest tapped each time, until the server
// holds the last one. A failed save shows what the server holds instead of a remembered status.
QCoro::Task<void> AttendancePage::saveStatuses(RegisterDay day, QString studentId) {
    QPointer<AttendancePage> self(this);
    const QString key = saveKey(day.classId, day.date, studentId);
    AttendanceService service;
    while (true) {
        const QString sent = m_wanted.value(key);
        std::exception_ptr failure;
        try {
            const QString school = co_await service.schoolId();
            co_await service.saveDay(day, school, sent, studentId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure) {
            if (m_wanted.value(key) == sent)
                break;
            continue;
        }
        SnackBar::show(this, FriendlyError::message(failure));
        std::optional<QString> held;
        bool read = true;
        try {
            held = co_await service.learnerStatus(day.classId, day.date, studentId);
        } catch (...) {
            read = false;
        }
        if (!self)
            co_return;
        if (m_wanted.value(key) != sent)
            continue; // tapped again meanwhile: that status goes next
        if (read && day.classId == m_classId && day.date == m_date) {
            if (held)
                m_roster.statuses.insert(studentId, *held);
            else
                m_roster.statuses.remove(studentId);
        }
        break;
    }
    m_wanted.remove(key);
    redrawDay();
}

QCoro::Task<void> AttendancePage::markAll() {
    if (!chosen() || m_roster.learners.isEmpty() || m_marking || !markable())
        co_return;
    m_marking = true;
    redrawDay();
    QPointer<AttendancePage> self(this);
    const RegisterDay day{m_classId, m_yearId, m_termId, m_date};
    QStringList studentIds;
    for (const QJsonValue& learner : m_roster.learners)
        studentIds.append(textOf(learner.toObject().value(QStringLiteral("student_id"))));
    std::exception_ptr failure;
    try {
        AttendanceService service;
        const QString school = co_await service.schoolId();
        co_await service.saveDayBatch(day, school, studentIds);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        SnackBar::show(this, FriendlyError::message(failure));
    } else {
        co_await reload();
        if (!self)
            co_return;
        SnackBar::show(this, QStringLiteral("All learners marked present."));
    }
    m_marking = false;
    redrawDay();
}

QCoro::Task<void> AttendancePage::syncSummary() {
    if (!m_isAdmin || !chosen() || m_syncing)
        co_return;
    m_syncing = true;
    redraw();
    QPointer<AttendancePage> self(this);
    std::exception_ptr failure;
    try {
        co_await AttendanceService().syncTermSummary(m_classId, m_termId, m_yearId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        SnackBar::show(this, FriendlyError::message(failure));
    } else {
        co_await reload();
        if (!self)
            co_return;
        SnackBar::show(this, QStringLiteral("Term attendance summaries updated."));
    }
    m_syncing = false;
    redraw();
}

void AttendancePage::redraw() {
    m_busy->setVisible(m_loading);
    m_body->setVisible(!m_loading);
    m_sync->setVisible(m_isAdmin && !m_classId.isEmpty() && !m_termId.isEmpty());
    m_sync->setEnabled(!m_syncing);
    m_sync->setText(m_syncing ? QStringLiteral("Syncing…") : QStringLiteral("Sync term summary"));
    m_errorText->setText(m_error);
    m_errorCard->setVisible(!m_error.isEmpty());
    redrawChoosers();
    redrawRegister();
    redrawSummary();
    redrawDay();
}

void AttendancePage::redrawChoosers() {
    fill(m_class, m_classes, m_classId);
    fill(m_year, m_years, m_yearId);
    fill(m_term, m_terms, m_termId);
    m_dateButton->setText(attendance::shortDateText(m_date));
}

void AttendancePage::redrawDay() {
    const int learners = int(m_roster.learners.size());
    m_dayBar->setVisible(!m_classId.isEmpty() && learners > 0);
    const attendance::DayCounts counts = attendance::dayCounts(m_roster.statuses, learners);
    m_marked->setText(QStringLiteral("%1/%2").arg(counts.marked).arg(counts.learners));
    m_present->setText(QString::number(counts.present));
    m_late->setText(QString::number(counts.late));
    m_absent->setText(QString::number(counts.absent));
    const bool mayMark = markable();
    m_markAll->setEnabled(!m_marking && mayMark);
    m_readOnly->setVisible(!mayMark);
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        row.value()->showStatus(m_roster.statuses.value(row.key()));
        row.value()->setMarkable(mayMark);
    }
}

void AttendancePage::redrawRegister() {
    clearRows(m_registerRows);
    m_rows.clear();
    m_registerDate->setText(QStringLiteral("Date: ") + attendance::shortDateText(m_date));
    if (m_classId.isEmpty()) {
        m_registerRows->addWidget(
            attendance_parts::emptyLine(QStringLiteral("Select a class to load learners.")));
        return;
    }
    if (m_roster.learners.isEmpty()) {
        m_registerRows->addWidget(attendance_parts::emptyLine(QStringLiteral(
            "No learners are enrolled in this class for the selected academic year.")));
        return;
    }
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(0);
    for (const QJsonValue& value : m_roster.learners) {
        const QJsonObject enrolment = value.toObject();
        const QJsonObject learner = rowOf(enrolment, QStringLiteral("students"));
        const QString studentId = textOf(enrolment.value(QStringLiteral("student_id")));
        if (!m_rows.isEmpty())
            rows->addWidget(rowDivider());
        auto* row = new AttendanceLearnerRow(textOf(learner.value(QStringLiteral("full_name"))),
                                             textOf(learner.value(QStringLiteral("student_code"))));
        connect(row, &AttendanceLearnerRow::statusChosen, this,
                [this, studentId](const QString& status) { setStatus(studentId, status); });
        rows->addWidget(row);
        m_rows.insert(studentId, row);
    }
    rows->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    scroll->setWidget(list);
    scroll->setFixedHeight(500);
    m_registerRows->addWidget(scroll);
}

void AttendancePage::redrawSummary() {
    clearRows(m_summaryRows);
    m_summaryLine->setText(
        m_isAdmin ? QStringLiteral("Sync this summary before publishing report cards.")
                  : QStringLiteral("Daily records feed attendance reporting; an administrator "
                                   "can sync official summaries."));
    if (m_classId.isEmpty()) {
        m_summaryRows->addWidget(attendance_parts::emptyLine(
            QStringLiteral("Select a class to view the term summary.")));
        return;
    }
    if (m_roster.summary.isEmpty()) {
        m_summaryRows->addWidget(attendance_parts::emptyLine(
            QStringLiteral("No term attendance records have been recorded yet.")));
        return;
    }
    m_summaryRows->addWidget(attendance_parts::summaryTable(m_roster.summary));
}

// The sync button sits beside the title from 640 wide, else under it.
void AttendancePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_headerLayout->setDirection(width() >= 640 ? QBoxLayout::LeftToRight
                                                : QBoxLayout::TopToBottom);
}

void AttendancePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    load();
}

} // namespace velmora::app
