/*
 * Shows one class's attendance register for a day with its term summary, and saves each tapped
 * status in the background. The choice of class, year, term and date decides what is read; answers
 * for a choice no longer made are dropped. Taps change m_roster at once and are remembered in
 * m_wanted until their save has ended, so a read arriving meanwhile cannot undo them on screen.
 * The redraw methods build the view from the members alone, so a method changes the members first
 * and redraws after.
 */
#include "app/features/attendance/attendance_page.h"

#include "app/core/attendance/attendance_service.h"
#include "app/core/common/friendly_error.h"
#include "app/core/common/row_values.h"
#include "app/features/attendance/attendance_learner_row.h"
#include "app/features/attendance/attendance_parts.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/box_in_page.h"
#include "app/widgets/date_field.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/page_submit.h"
#include "app/widgets/sideways_view.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/clock.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using attendance::AttendanceService;
using attendance::RegisterDay;

namespace {

// The register's own height, its rows scrolling inside it.
constexpr int registerHeight = 500;

const QString readOnlyLine = QStringLiteral(
    "You can read this register. Only the class's teachers in the selected academic year can "
    "mark it.");

// Saves are kept apart per class, date and learner.
QString saveKey(const QString& classId, const QDate& date, const QString& studentId) {
    // Gives for example "c1|yyyy-MM-dd|s7". showRoster splits the key at the bars and expects
    // exactly three parts, so the two must be changed together.
    return classId + QLatin1Char('|') + date.toString(Qt::ISODate) + QLatin1Char('|') + studentId;
}

QComboBox* chooser(const QString& label) {
    auto* box = new QComboBox;
    box->setAccessibleName(label);
    box->setMinimumWidth(200);
    return box;
}

// Unlike a list with a default row, an id that is not offered leaves the box with nothing
// selected, as findData returns -1 and setCurrentIndex takes that as no choice. The blocker keeps
// the refill from reaching listeners as if the user had chosen.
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

// The four builder methods create the widgets that redraw touches, so they must all have run
// before it. The first redraw shows the empty state with today's date while the load is on its
// way.
AttendancePage::AttendancePage(QWidget* parent)
    : WorkspacePage(parent)
    , m_date(Clock::today()) {
    setSubtitle(
        QStringLiteral("Record daily attendance and keep term summaries ready for report cards."));
    m_sync = theme::button(QStringLiteral("Sync term summary"), theme::ButtonStyle::Filled);
    m_sync->setIcon(theme::icon(QStringLiteral("sync"), theme::toneColour(theme::Tone::OnAccent)));
    sendOnPress(m_sync, [this] { return syncSummary(); });
    addAction(m_sync);
    setReload([this] { load(); });

    body()->setSpacing(18);
    body()->addWidget(choosers());
    body()->addWidget(dayBar());
    body()->addWidget(registerCard());
    body()->addWidget(summaryCard());
    redraw();
    load();
}

QWidget* AttendancePage::choosers() {
    m_class = chooser(QStringLiteral("Class"));
    m_year = chooser(QStringLiteral("Academic year"));
    m_term = chooser(QStringLiteral("Term"));
    // Reacts to activated, which a choice by the user emits, so the refills done by redrawChoosers
    // do not start another read.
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

// Builds the counts, the button for the whole class and the read-only line inside one widget, so
// that redrawDay can hide them together when there is no one to mark.
QWidget* AttendancePage::dayBar() {
    m_marked = attendance_parts::statValue();
    m_present = attendance_parts::statValue();
    m_late = attendance_parts::statValue();
    m_absent = attendance_parts::statValue();
    m_markAll = theme::button(QStringLiteral("Mark all present"), theme::ButtonStyle::Outlined);
    m_markAll->setIcon(
        theme::icon(QStringLiteral("done_all"), theme::toneColour(theme::Tone::Accent)));
    sendOnPress(m_markAll, [this] { return markAll(); });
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
    m_registerEmpty = attendance_parts::emptyLine(QString());
    layout->addWidget(m_registerEmpty);
    // The register scrolls in a box of its own height, which the page brings into view whole
    // when Tab reaches into it. It is drawn again into the same area, so that it keeps
    // where the user had scrolled to.
    m_registerList = new KeptScrollArea(KeptScrollArea::Scrolls::Down);
    standInPage(m_registerList, registerHeight);
    layout->addWidget(m_registerList);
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
    m_summaryEmpty = attendance_parts::emptyLine(QString());
    layout->addWidget(m_summaryEmpty);
    // Sideways when narrow, as tall as its rows and its scroll bar.
    m_summaryTable = new KeptScrollArea(KeptScrollArea::Scrolls::Sideways);
    // The height is asked for through a function because the table is replaced at each redraw.
    // Before the first one the area may hold no widget, which counts as 0.
    showAllRows(m_summaryTable, [this] {
        const QWidget* table = m_summaryTable->widget();
        return table ? table->sizeHint().height() : 0;
    });
    layout->addWidget(m_summaryTable);
    return paddedCard(inner, 18);
}

// The date needs no test: it starts as today and is replaced only by a day that was picked.
bool AttendancePage::Choice::isComplete() const {
    return !classId.isEmpty() && !yearId.isEmpty() && !termId.isEmpty();
}

AttendancePage::Choice AttendancePage::choice() const {
    return {m_classId, m_yearId, m_termId, m_date};
}

// Asked again at the time of each action as well as when drawing, so a tap is judged by the class
// and year chosen at that moment.
bool AttendancePage::markable() const {
    return attendance::canMark(m_isAdmin, m_scopes, m_classId, m_yearId);
}

// Reads the choices on offer together with their register. A failed register or summary does not
// throw here but travels inside Loaded, so the choosers are still updated and the message follows
// after. The register's failure goes before the summary's. The callback may write to failure by
// reference, as this coroutine stays alive while it awaits loadLatest.
QCoro::Task<void> AttendancePage::load() {
    // A reload still on its way is older than this load.
    m_rosterLoads.invalidate();
    Read<Loaded> reading = [wanted = choice()] { return read(wanted); };
    std::exception_ptr failure;
    const bool applied =
        co_await loadLatest<Loaded>(std::move(reading), [this, &failure](Loaded loaded) {
            failure = loaded.rosterFailure ? loaded.rosterFailure : loaded.roster.summaryFailure;
            apply(std::move(loaded));
        });
    if (applied && failure)
        showError(FriendlyError::message(failure));
}

// What is offered now, the choices kept where they still are, and their register.
QCoro::Task<AttendancePage::Loaded> AttendancePage::read(Choice wanted) {
    AttendanceService service;
    Loaded loaded;
    loaded.context = co_await service.context();
    Choice choice = wanted;
    // Each pick may replace the wanted id, and the term comes last because the terms on offer
    // depend on the year picked.
    choice.classId = attendance::pickClass(loaded.context.classes, wanted.classId);
    choice.yearId = attendance::pickYear(loaded.context.years, wanted.yearId);
    // The years come with their terms.
    if (!choice.yearId.isEmpty())
        loaded.terms = loaded.context.terms.value(choice.yearId);
    choice.termId = attendance::pickTerm(loaded.terms, wanted.termId);
    // A failure here is kept, not thrown, so that the context already read is not lost with it.
    // The choice is still recorded in the roster, since apply takes the ids from there.
    try {
        loaded.roster = co_await readRoster(choice);
    } catch (...) {
        loaded.roster.choice = choice;
        loaded.rosterFailure = std::current_exception();
    }
    co_return loaded;
}

// Works from its parameter alone and not from the members, so the result belongs to the choice it
// was asked for even if the page has moved on. An incomplete choice returns an empty roster
// without calling the server. A summary that failed comes back as a value beside the learners, who
// can then still be shown.
QCoro::Task<AttendancePage::Roster> AttendancePage::readRoster(Choice choice) {
    Roster roster;
    roster.choice = choice;
    if (!choice.isComplete())
        co_return roster;
    const attendance::ClassRegister read = co_await AttendanceService().classRegister(
        choice.classId, choice.yearId, choice.termId, choice.date);
    roster.learners = read.learners;
    roster.summary = read.summary;
    roster.summaryFailure = read.summaryFailure;
    roster.statuses = attendance::dayStatuses(read.days);
    co_return roster;
}

// The ids are stored before showRoster, which compares the roster's choice with them. The date is
// not taken over: if the user picked another day during the load, the comparison fails and the old
// day's register is not shown under the new date.
void AttendancePage::apply(Loaded loaded) {
    m_isAdmin = loaded.context.isAdmin;
    m_scopes = loaded.context.scopes;
    m_classes = loaded.context.classes;
    m_years = loaded.context.years;
    m_terms = loaded.terms;
    m_classId = loaded.roster.choice.classId;
    m_yearId = loaded.roster.choice.yearId;
    m_termId = loaded.roster.choice.termId;
    // A register that could not be read leaves the one shown before.
    if (!loaded.rosterFailure)
        showRoster(loaded.roster);
    redraw();
}

// Shows the register read for the choice still made; one read for an earlier choice is dropped.
void AttendancePage::showRoster(const Roster& roster) {
    if (!(roster.choice == choice()))
        return;
    // Replaces the whole roster, so statuses of learners from an earlier class or day do not stay
    // behind. The loop below then puts the unsaved ones back.
    m_roster = roster;
    // A status tapped while its save is on its way stays shown over what was read.
    for (auto wanted = m_wanted.cbegin(); wanted != m_wanted.cend(); ++wanted) {
        // Only keys of the class and date on show count. With class c1 open, an entry for c2 is
        // passed over, though its save goes on.
        const QStringList key = wanted.key().split(QLatin1Char('|'));
        if (key.size() == 3 && key.at(0) == m_classId && key.at(1) == m_date.toString(Qt::ISODate))
            m_roster.statuses.insert(key.at(2), wanted.value());
    }
}

// Reads the register for the present choice without reading the choosers again. The ticket is
// taken before the read, so when two calls overlap, the earlier one finds that it is no longer the
// latest and leaves without drawing or reporting its error. A failed read keeps the roster shown
// before.
QCoro::Task<void> AttendancePage::reload() {
    const LatestRequest::Ticket ticket = m_rosterLoads.next();
    try {
        const Roster roster = co_await readRoster(choice());
        if (!ticket.isLatest())
            co_return;
        showRoster(roster);
        if (roster.summaryFailure)
            SnackBar::show(this, FriendlyError::message(roster.summaryFailure));
    } catch (...) {
        if (!ticket.isLatest())
            co_return;
        SnackBar::show(this, FriendlyError::message(std::current_exception()));
    }
    redraw();
}

// Terms belong to a year, so the old term is cleared at once. Until a new one is picked the choice
// is incomplete, which also blocks marking and syncing. If another year is chosen meanwhile, the
// ticket is outdated and this call stops. If the terms cannot be read, the reload still runs and,
// with no term, gives an empty roster.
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

// The page can be destroyed while the picker is open, so self is tested before m_date is touched.
// The redraw before the reload shows the picked date without waiting for the server.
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

// Shows the status first and saves it after. An entry in m_wanted means that a save for this
// learner is already running, so contains must be asked before insert. If "late" is tapped while
// "present" is being sent, the entry just becomes "late" and the running save picks it up, so two
// saves for one learner and day never overlap.
void AttendancePage::setStatus(const QString& studentId, const QString& status) {
    if (!choice().isComplete() || !markable())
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
    // The day comes in as a parameter and the key is built from it, so the save keeps to its own
    // class and date when the user moves on. Members are touched only after self has been tested.
    QPointer<AttendancePage> self(this);
    const QString key = saveKey(day.classId, day.date, studentId);
    AttendanceService service;
    while (true) {
        const QString sent = m_wanted.value(key);
        std::exception_ptr failure;
        try {
            co_await service.saveDay(day, sent, studentId);
        } catch (...) {
            // The exception is carried out of the handler because co_await is not allowed inside a
            // catch block, and the recovery below has to await.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure) {
            // Compares what was sent with what is wanted now. After "present" was sent and "late"
            // tapped meanwhile, they differ and the loop goes round again with "late"; when they
            // are equal, the work is done.
            if (m_wanted.value(key) == sent)
                break;
            continue;
        }
        SnackBar::show(this, FriendlyError::message(failure));
        std::optional<QString> held;
        // Tells two cases apart that would both leave held empty: the server has no status for the
        // learner, or it could not be asked. Only the first may clear the status on show.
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
        // m_roster may by now belong to another class or day, where this learner's old status must
        // not be written.
        if (read && day.classId == m_classId && day.date == m_date) {
            if (held)
                m_roster.statuses.insert(studentId, *held);
            else
                m_roster.statuses.remove(studentId);
        }
        break;
    }
    // Ends this learner's turn. Were the entry left, setStatus would take a save to be running and
    // start none, and showRoster would go on laying the old status over each read.
    m_wanted.remove(key);
    redrawDay();
}

// m_marking is set before the first await, so a second press finds it and returns. The day and the
// ids are copied up front: the request then covers the learners listed at the press, whatever is
// chosen while it is on its way.
QCoro::Task<void> AttendancePage::markAll() {
    if (!choice().isComplete() || m_roster.learners.isEmpty() || m_marking || !markable())
        co_return;
    m_marking = true;
    redrawDay();
    QPointer<AttendancePage> self(this);
    const RegisterDay day{m_classId, m_yearId, m_termId, m_date};
    QStringList studentIds;
    for (const QJsonValue& learner : m_roster.learners)
        studentIds.append(textOf(learner.toObject().value(QStringLiteral("student_id"))));
    PageAction mark = [day, studentIds]() -> QCoro::Task<void> {
        co_await AttendanceService().saveDayBatch(day, studentIds);
    };
    if (co_await submit(this, snackBarFeedback(this), std::move(mark))) {
        co_await reload();
        if (self)
            SnackBar::show(this, QStringLiteral("All learners marked present."));
    }
    // Runs after success and after failure, so the button is enabled again in both cases, unless
    // the page is gone.
    if (!self)
        co_return;
    m_marking = false;
    redrawDay();
}

// Only administrators get past the first test, which repeats what the button's visibility already
// shows. The action carries the choice made at the press, and after success the register is read
// again so that the new summary appears.
QCoro::Task<void> AttendancePage::syncSummary() {
    if (!m_isAdmin || !choice().isComplete() || m_syncing)
        co_return;
    m_syncing = true;
    redraw();
    QPointer<AttendancePage> self(this);
    PageAction sync = [wanted = choice()]() -> QCoro::Task<void> {
        co_await AttendanceService().syncTermSummary(wanted.classId, wanted.termId, wanted.yearId);
    };
    if (co_await submit(this, snackBarFeedback(this), std::move(sync))) {
        co_await reload();
        if (self)
            SnackBar::show(this, QStringLiteral("Term attendance summaries updated."));
    }
    if (!self)
        co_return;
    m_syncing = false;
    redraw();
}

// redrawDay must come after redrawRegister: the register is built from new rows with no chip
// selected, and redrawDay gives them their statuses and enables or disables them.
void AttendancePage::redraw() {
    m_sync->setVisible(m_isAdmin && !m_classId.isEmpty() && !m_termId.isEmpty());
    m_sync->setEnabled(!m_syncing);
    m_sync->setText(m_syncing ? QStringLiteral("Syncing…") : QStringLiteral("Sync term summary"));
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

// The light redraw, used after a tap or a save. It updates the counts and the existing rows in
// place, without building the list again, so the focus stays on the chip just used. A learner
// without an entry in statuses gets an empty one and so shows no chip selected. With 18 of 25
// learners marked, the first count reads "18/25".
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

// Forgets the old rows first, also when it ends early, so that redrawDay cannot reach widgets of a
// list that has been replaced. With nothing to list, a blank widget takes the place of the old
// content and the area is hidden in favour of the message.
void AttendancePage::redrawRegister() {
    m_rows.clear();
    m_registerDate->setText(QStringLiteral("Date: ") + attendance::shortDateText(m_date));
    QString empty;
    if (m_classId.isEmpty())
        empty = QStringLiteral("Select a class to load learners.");
    else if (m_roster.learners.isEmpty())
        empty = QStringLiteral(
            "No learners are enrolled in this class for the selected academic year.");
    m_registerEmpty->setText(empty);
    m_registerEmpty->setVisible(!empty.isEmpty());
    m_registerList->setVisible(empty.isEmpty());
    if (!empty.isEmpty()) {
        m_registerList->setContent(new QWidget);
        return;
    }
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(0);
    for (const QJsonValue& value : m_roster.learners) {
        // The id comes from the enrolment itself, while the name and the code come from the
        // learner's row nested under "students". The id is the key that the statuses and m_rows
        // share.
        const QJsonObject enrolment = value.toObject();
        const QJsonObject learner = rowOf(enrolment, QStringLiteral("students"));
        const QString studentId = textOf(enrolment.value(QStringLiteral("student_id")));
        // m_rows is empty only before the first learner, so the dividers stand between rows and
        // not above the first.
        if (!m_rows.isEmpty())
            rows->addWidget(rowDivider());
        auto* row = new AttendanceLearnerRow(textOf(learner.value(QStringLiteral("full_name"))),
                                             textOf(learner.value(QStringLiteral("student_code"))));
        connect(row, &AttendanceLearnerRow::statusChosen, this,
                [this, studentId](const QString& status) { setStatus(studentId, status); });
        rows->addWidget(row);
        m_rows.insert(studentId, row);
    }
    // Takes up the spare height, so a short class stays at the top with its rows close together.
    rows->addStretch(1);
    m_registerList->setContent(list);
}

// The guiding line depends on the role, as only an administrator can sync. A missing class is
// named before a missing summary, since without a class there is nothing to summarise.
void AttendancePage::redrawSummary() {
    m_summaryLine->setText(
        m_isAdmin ? QStringLiteral("Sync this summary before publishing report cards.")
                  : QStringLiteral("Daily records feed attendance reporting; an administrator "
                                   "can sync official summaries."));
    QString empty;
    if (m_classId.isEmpty())
        empty = QStringLiteral("Select a class to view the term summary.");
    else if (m_roster.summary.isEmpty())
        empty = QStringLiteral("No term attendance records have been recorded yet.");
    m_summaryEmpty->setText(empty);
    m_summaryEmpty->setVisible(!empty.isEmpty());
    m_summaryTable->setVisible(empty.isEmpty());
    QWidget* table =
        empty.isEmpty() ? attendance_parts::summaryTable(m_roster.summary) : new QWidget;
    m_summaryTable->setContent(table);
}

} // namespace velmora::app
