/*
 * Builds the form that adds or edits one timetable period and tells the caller whether it was
 * saved. askPeriod fills the fields from the draft and the choices it is given, with each
 * drop-down showing a name and keeping an id or value as item data. Pressing the save button reads
 * the fields back into a copy of the draft and hands that to the caller's save function. The
 * coroutine then waits for the dialog to end and turns its result into true or false.
 */
#include "app/features/timetable/period_dialog.h"

#include "app/core/common/row_values.h"
#include "app/features/timetable/timetable_fields.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/time_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

using timetable::PeriodDraft;

namespace {

constexpr int dialogWidth = 680;

} // namespace

QCoro::Task<bool> askPeriod(QWidget* parent, bool isNew, PeriodChoices choices, PeriodDraft draft,
                            SavePeriod save) {
    auto* dialog = new DialogBase(parent, isNew ? QStringLiteral("Add timetable period")
                                                : QStringLiteral("Edit timetable period"));
    dialog->setPanelMaxWidth(dialogWidth);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // Shown for orientation only: the field is disabled and never read back, so the year a period
    // is saved under is up to the caller's save function.
    QLineEdit* year = textField(QStringLiteral("Academic year"), choices.yearName);
    year->setEnabled(false);
    layout->addWidget(captioned(QStringLiteral("Academic year"), year));

    QPointer<QComboBox> term = timetable_fields::choiceBox(QStringLiteral("Term"));
    // An empty id stands for "no term". A draft without a term selects this item through value_or,
    // and chosen below turns the empty id back into nullopt.
    term->addItem(QStringLiteral("Whole academic year"), QString());
    timetable_fields::addRows(term, choices.terms, QStringLiteral("name"));
    timetable_fields::select(term, draft.termId.value_or(QString()));
    layout->addWidget(captioned(QStringLiteral("Term"), term));

    QPointer<QComboBox> day = timetable_fields::choiceBox(QStringLiteral("Day"));
    for (int weekday = timetable::firstWeekday; weekday <= timetable::lastWeekday; ++weekday)
        day->addItem(timetable::dayName(weekday), weekday);
    // A weekday outside the range is not found, and index -1 leaves the box with nothing chosen.
    day->setCurrentIndex(day->findData(draft.weekday));
    QPointer<QComboBox> aClass = timetable_fields::choiceBox(QStringLiteral("Class"));
    timetable_fields::addRows(aClass, choices.classes, QStringLiteral("name"));
    // select changes nothing when the id is not among the rows, so the box stays on its first
    // item. For an edit to keep its class, subject and teacher, the lists must contain them.
    timetable_fields::select(aClass, draft.classId);
    layout->addWidget(timetable_fields::pair(captioned(QStringLiteral("Day"), day),
                                             captioned(QStringLiteral("Class"), aClass)));

    QPointer<QComboBox> subject = timetable_fields::choiceBox(QStringLiteral("Subject"));
    timetable_fields::addRows(subject, choices.subjects, QStringLiteral("name"));
    timetable_fields::select(subject, draft.subjectId);
    QPointer<QComboBox> teacher = timetable_fields::choiceBox(QStringLiteral("Teacher"));
    timetable_fields::addRows(teacher, choices.teachers, QStringLiteral("full_name"));
    timetable_fields::select(teacher, draft.teacherId);
    layout->addWidget(timetable_fields::pair(captioned(QStringLiteral("Subject"), subject),
                                             captioned(QStringLiteral("Teacher"), teacher)));

    QPointer<TimeField> start = new TimeField(QStringLiteral("Start time"), draft.start);
    QPointer<TimeField> end = new TimeField(QStringLiteral("End time"), draft.end);
    layout->addWidget(timetable_fields::pair(start, end));

    QPointer<QLineEdit> room = textField(QStringLiteral("Room / venue"), draft.room);
    room->setPlaceholderText(QStringLiteral("Room 4"));
    layout->addWidget(captioned(QStringLiteral("Room / venue"), room));

    QPointer<QComboBox> visibility = timetable_fields::choiceBox(QStringLiteral("Visibility"));
    // The item data is the status that gets saved. A draft whose status matches neither item stays
    // on this first one.
    visibility->addItem(QStringLiteral("Draft \u2014 admin only"), QStringLiteral("draft"));
    visibility->addItem(QStringLiteral("Published \u2014 teacher view"),
                        QStringLiteral("published"));
    timetable_fields::select(visibility, draft.status);
    layout->addWidget(captioned(QStringLiteral("Visibility"), visibility));

    dialog->setContent(scrollingForm(content, 320, 640));
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    // Starts from a copy of the draft, so whatever the form has no field for is carried through
    // unchanged.
    const auto chosen = [=] {
        PeriodDraft values = draft;
        const QString termId = term->currentData().toString();
        values.termId = termId.isEmpty() ? std::nullopt : std::optional<QString>(termId);
        values.weekday = day->currentData().toInt();
        values.classId = aClass->currentData().toString();
        values.subjectId = subject->currentData().toString();
        values.teacherId = teacher->currentData().toString();
        values.start = start->time();
        values.end = end->time();
        values.room = room->text();
        values.status = visibility->currentData().toString();
        return values;
    };
    dialog->addSaveAction(isNew ? QStringLiteral("Create") : QStringLiteral("Save changes"),
                          [save, chosen]() -> PageAction {
                              // The fields are read at the press, and the action returned holds
                              // only those values. The captures live in the closure, not in the
                              // coroutine, so the action must be kept alive until its task ends.
                              return [save, values = chosen()]() -> QCoro::Task<void> {
                                  co_await save(values);
                              };
                          });
    // Any result other than Accepted, such as a cancelled dialog, gives false.
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
