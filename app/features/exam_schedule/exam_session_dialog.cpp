/*
 * Runs the form that schedules a new examination session or edits a stored one. edit() opens the
 * dialog and waits for its result; the constructor fills the fields from the session or from
 * defaults, and save() reads them back, checks them and hands over the write. The date and the
 * chosen invigilators live in m_date and m_invigilators, which the handlers keep up to date, while
 * the other values are read from their widgets at saving. An empty m_sessionId marks a new session
 * throughout.
 */
#include "app/features/exam_schedule/exam_session_dialog.h"

#include "app/core/common/row_values.h"
#include "app/core/exams/exam_schedule_service.h"
#include "app/features/exams/exam_form_fields.h"
#include "app/theme/styles.h"
#include "app/widgets/date_field.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/time_field.h"
#include "platform/base/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

using exams::exam_schedule::ClockTime;

namespace {

QString tx(const QJsonValue& value) {
    return textOf(value).trimmed();
}

// Gives the fallback both when the stored value cannot be parsed and when its numbers make no time
// of day: an hour of 25 makes an invalid QTime.
QTime timeOr(const QJsonValue& stored, QTime fallback) {
    const std::optional<ClockTime> time = exams::exam_schedule::parseTime(stored);
    if (!time)
        return fallback;
    const QTime read(time->hour, time->minute);
    return read.isValid() ? read : fallback;
}

// Seconds are dropped, as the schedule's rules work in hours and minutes.
ClockTime clockOf(const QTime& time) {
    return {time.hour(), time.minute()};
}

// The class and subject names are nested in the paper's assessment period and not on the paper
// itself.
QString paperLabel(const QJsonObject& paper) {
    const QJsonObject period = rowOf(paper, QStringLiteral("assessment_periods"));
    const QString bullet = QStringLiteral(" • ");
    return tx(paper.value(QStringLiteral("title"))) + bullet +
           tx(rowOf(period, QStringLiteral("classes")).value(QStringLiteral("name"))) + bullet +
           tx(rowOf(period, QStringLiteral("subjects")).value(QStringLiteral("name")));
}

// The label is what the user sees; the trimmed id is kept as item data, which save() reads back.
void fill(QComboBox* box, const QJsonArray& rows, QString (*label)(const QJsonObject&),
          const QString& chosenId) {
    for (const QJsonValue& row : rows)
        box->addItem(label(row.toObject()), tx(row.toObject().value(QStringLiteral("id"))));
    // findData() gives -1 for an id that is not in the rows, and max(0, -1) then selects the first
    // row. An empty box still has no selection.
    box->setCurrentIndex(std::max(0, box->findData(chosenId)));
}

QString yearLabel(const QJsonObject& year) {
    return tx(year.value(QStringLiteral("name")));
}

} // namespace

ExamSessionDialog::ExamSessionDialog(QWidget* parent, const ExamSessionChoices& choices)
    : DialogBase(parent, choices.session ? QStringLiteral("Edit examination schedule")
                                         : QStringLiteral("Schedule examination"))
    , m_year(exam_form::dropDown())
    , m_paper(exam_form::dropDown())
    , m_dateText(theme::label(QString(), theme::TextRole::BodyStrong))
    , m_venue(exam_form::lineField(QString(), QStringLiteral("Examination Hall A")))
    , m_notes(exam_form::textArea(QString(), 2, 4))
    , m_timesError(fieldError())
    , m_venueError(fieldError())
    , m_error(theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Error))
    , m_save(nullptr) {
    // For a new session an empty object stands in, so the lookups below find nothing and the
    // fields take their defaults without separate branches.
    const QJsonObject session = choices.session.value_or(QJsonObject());
    m_sessionId = tx(session.value(QStringLiteral("id")));
    // A stored session keeps its own year; a new one starts with the year selected on the page.
    const QString yearId = choices.session ? tx(session.value(QStringLiteral("academic_year_id")))
                                           : choices.selectedYearId;
    QString paperId = tx(session.value(QStringLiteral("exam_paper_id")));
    // A session without a paper starts with the first one offered; with no papers the id stays
    // empty.
    if (paperId.isEmpty() && !choices.papers.isEmpty())
        paperId = tx(choices.papers.first().toObject().value(QStringLiteral("id")));
    fill(m_year, choices.years, &yearLabel, yearId);
    fill(m_paper, choices.papers, &paperLabel, paperId);
    // A missing or unreadable date becomes today.
    m_date = exams::exam_schedule::parseDate(session.value(QStringLiteral("exam_date")))
                 .value_or(Clock::today());
    // A new session starts as 08:00 to 10:00. When editing, each time falls back on its own, so an
    // unreadable end time does not disturb a good start.
    m_start = new TimeField(QStringLiteral("Start time"),
                            timeOr(session.value(QStringLiteral("start_time")), QTime(8, 0)));
    m_end = new TimeField(QStringLiteral("End time"),
                          timeOr(session.value(QStringLiteral("end_time")), QTime(10, 0)));
    m_venue->setText(tx(session.value(QStringLiteral("venue"))));
    m_notes->setPlainText(tx(session.value(QStringLiteral("notes"))));
    m_notes->setPlaceholderText(QStringLiteral("Candidate instructions or special arrangements"));
    // Holds the stored ids before the boxes are made. A box changes only its own teacher's id, so
    // an invigilator who is not in the offered list stays assigned when the session is saved.
    m_invigilators = exams::exam_schedule::invigilatorIds(session);

    auto* change = theme::button(QStringLiteral("Change"), theme::ButtonStyle::Outlined);
    auto* dateRow = new QWidget;
    auto* dateLayout = new QHBoxLayout(dateRow);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->addWidget(m_dateText, 1);
    dateLayout->addWidget(change);
    showDate();

    auto* times = new QWidget;
    auto* timesLayout = new QHBoxLayout(times);
    timesLayout->setContentsMargins(0, 0, 0, 0);
    timesLayout->setSpacing(12);
    timesLayout->addWidget(m_start, 1);
    timesLayout->addWidget(m_end, 1);

    auto* invigilators = new QWidget;
    auto* ticks = new QVBoxLayout(invigilators);
    ticks->setContentsMargins(0, 0, 0, 0);
    ticks->setSpacing(4);
    for (const QJsonValue& value : choices.teachers) {
        const QJsonObject teacher = value.toObject();
        const QString id = tx(teacher.value(QStringLiteral("id")));
        auto* tick = checkBox(tx(teacher.value(QStringLiteral("full_name"))));
        // Set before the handler is connected, so the initial ticks do not run it and the stored
        // order is kept.
        tick->setChecked(m_invigilators.contains(id));
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
            // Removing first keeps an id from standing twice in the list; a teacher ticked again
            // moves to the end.
            m_invigilators.removeAll(id);
            if (on)
                m_invigilators.append(id);
        });
        ticks->addWidget(tick);
    }
    if (choices.teachers.isEmpty())
        ticks->addWidget(theme::label(QStringLiteral("No teachers yet."),
                                      theme::TextRole::BodySmall, theme::Tone::Secondary));

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Academic year"), m_year));
    layout->addWidget(captioned(QStringLiteral("Published examination paper"), m_paper));
    layout->addWidget(captioned(QStringLiteral("Exam date"), dateRow));
    layout->addWidget(withError(times, m_timesError));
    layout->addWidget(withError(captioned(QStringLiteral("Venue / room"), m_venue), m_venueError));
    layout->addWidget(captioned(QStringLiteral("Notes"), m_notes));
    layout->addWidget(captioned(QStringLiteral("Invigilators"), invigilators));
    auto* scroll = new QScrollArea;
    scroll->setWidget(form);
    // The form follows the width of the view, which it must do with the horizontal bar switched
    // off; only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(420);
    // The save's failure stands under the form, above the buttons, wherever the form is scrolled.
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(8);
    bodyLayout->addWidget(scroll, 1);
    bodyLayout->addWidget(m_error);
    m_error->hide();
    setPanelMaxWidth(560);
    setContent(body);
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_save = addButton(QStringLiteral("Save schedule"));
    connect(change, &QPushButton::clicked, this, [this] { changeDate(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

// Only for reading: 3 March 2025 shows as "Mon, 3 Mar 2025", while save() formats m_date itself as
// "2025-03-03". It has to be called after each change of m_date.
void ExamSessionDialog::showDate() {
    m_dateText->setText(m_date.toString(QStringLiteral("ddd, d MMM yyyy")));
}

void ExamSessionDialog::showError(const QString& message) {
    m_error->setText(message);
    // An empty message hides the label, so it takes no room above the buttons.
    m_error->setVisible(!message.isEmpty());
}

// The refusal stands under the field it is about, which takes the focus.
void ExamSessionDialog::showRefusal(const QString& refusal) {
    // Refusals are told apart by their text. Only the one for a missing venue goes to the venue;
    // any other goes under the times and puts the focus on the end time.
    const bool venue = refusal == exams::exam_schedule::venueRequired;
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // free function.
    app::showRefusal(venue ? m_venueError : m_timesError, refusal,
                     venue ? static_cast<QWidget*>(m_venue) : m_end);
}

// Opens the picker at the current date, with 1 January 2020 and 1 January 2100 as its limits.
// Cancelling it, or the dialog going away meanwhile, changes nothing.
QCoro::Task<void> ExamSessionDialog::changeDate() {
    QPointer<ExamSessionDialog> self(this);
    const std::optional<QDate> picked =
        co_await DatePicker::pick(this, m_date, QDate(2020, 1, 1), QDate(2100, 1, 1));
    if (!self || !picked)
        co_return;
    m_date = *picked;
    showDate();
}

QCoro::Task<void> ExamSessionDialog::save() {
    // A second press while a save is under way must not send the same session twice.
    if (isSaving())
        co_return;
    const ClockTime start = clockOf(m_start->time());
    const ClockTime end = clockOf(m_end->time());
    // Messages of the previous attempt go first, so a field that has been put right does not keep
    // its old refusal.
    m_venueError->hide();
    m_timesError->hide();
    showError(QString());
    // Checked before anything is sent: a refused form stays open with its entries and no write is
    // started.
    if (const std::optional<QString> refusal =
            exams::exam_schedule::refusalOf(m_venue->text(), start, end)) {
        showRefusal(*refusal);
        co_return;
    }
    // A copy of the form at this moment, so the write needs no widgets. The values are matched to
    // the fields by position, so two swapped entries of the same type, such as start and end,
    // would still compile.
    const exams::ExamSessionInput input{
        m_year->currentData().toString(),
        m_paper->currentData().toString(),
        m_date.toString(QStringLiteral("yyyy-MM-dd")),
        exams::exam_schedule::timeValue(start),
        exams::exam_schedule::timeValue(end),
        m_venue->text(),
        m_notes->toPlainText(),
        m_invigilators,
    };
    // Copied into a local so that the write captures the id and not the dialog.
    const QString sessionId = m_sessionId;
    PageAction write = [sessionId, input]() -> QCoro::Task<void> {
        exams::ExamScheduleService service;
        // No id means there is nothing stored to update, so the session is created.
        if (sessionId.isEmpty())
            co_await service.create(input);
        else
            co_await service.update(sessionId, input);
    };
    const QPointer<ExamSessionDialog> self(this);
    // These callbacks can run after the dialog has gone, so each checks self. The first switches
    // the Save button off during the write and on again after it; the second shows a message under
    // the form.
    SubmitFeedback feedback{
        [self](bool saving) {
            if (self)
                self->m_save->setEnabled(!saving);
        },
        [self](const QString& message) {
            if (self)
                self->showError(message);
        },
    };
    co_await saveThenClose(std::move(write), std::move(feedback));
}

// Takes the choices by value, so they stay in the coroutine while the dialog is open. The result
// is true only when the dialog ends as accepted, which tells the page to reload.
QCoro::Task<bool> ExamSessionDialog::edit(QWidget* parent, ExamSessionChoices choices) {
    auto* dialog = new ExamSessionDialog(parent, choices);
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
