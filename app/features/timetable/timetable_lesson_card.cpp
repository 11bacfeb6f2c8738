/*
 * Draws one timetable period as a column of labels, with an optional row of actions beneath.
 * Everything is read from the entry while the card is constructed, so a changed period needs a new
 * card. The two callbacks decide whether the divider and the buttons exist at all.
 */
#include "app/features/timetable/timetable_lesson_card.h"

#include "app/core/common/row_values.h"
#include "app/core/timetable/timetable_rules.h"
#include "app/theme/styles.h"
#include "app/widgets/clamped_label.h"
#include "app/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using timetable::embeddedName;
using timetable::shortTime;

TimetableLessonCard::TimetableLessonCard(const QJsonObject& entry, PressWork onEdit,
                                         PressWork onDelete, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    QLabel* times = theme::label(shortTime(entry.value(QStringLiteral("start_time"))) +
                                     QStringLiteral(" \u2013 ") +
                                     shortTime(entry.value(QStringLiteral("end_time"))),
                                 theme::TextRole::CaptionStrong, theme::Tone::Accent, false);
    theme::setSurface(times, theme::Surface::AccentBox);
    times->setContentsMargins(10, 4, 10, 4);
    top->addWidget(times);
    // A missing status is shown as "DRAFT". The colour is judged on the raw value, before the
    // upper-casing, so only exactly "published" gets the success tone.
    const QString status = textOf(entry.value(QStringLiteral("status")));
    top->addWidget(new StatusPill((status.isEmpty() ? QStringLiteral("draft") : status).toUpper(),
                                  status == QLatin1String("published") ? theme::Tone::Success
                                                                       : theme::Tone::Secondary));
    // Takes up the spare width, which keeps the times and the pill together at the left.
    top->addStretch(1);
    layout->addLayout(top);

    const QString subject = embeddedName(entry, QStringLiteral("subjects"), QStringLiteral("name"),
                                         QStringLiteral("Subject"));
    auto* subjectLabel = new ClampedLabel(subject, 3);
    theme::setTextRole(subjectLabel, theme::TextRole::BodyStrong);
    // The label is limited to three lines, so the tooltip carries the whole name.
    subjectLabel->setToolTip(subject);
    layout->addWidget(subjectLabel);
    layout->addWidget(theme::label(embeddedName(entry, QStringLiteral("classes"),
                                                QStringLiteral("name"), QStringLiteral("Class"))));

    const QString teacher = embeddedName(entry, QStringLiteral("school_users"),
                                         QStringLiteral("full_name"), QStringLiteral("Unassigned"));
    auto* teacherLabel = new ClampedLabel(QStringLiteral("Teacher: ") + teacher, 2);
    theme::setTextRole(teacherLabel, theme::TextRole::BodySmall);
    // The tooltip gives the name alone, without the "Teacher: " prefix.
    teacherLabel->setToolTip(teacher);
    layout->addWidget(teacherLabel);

    // Trimmed before the test, so a room made only of spaces adds no line, just like an empty one.
    const QString room = textOf(entry.value(QStringLiteral("room"))).trimmed();
    if (!room.isEmpty())
        layout->addWidget(
            theme::label(QStringLiteral("Room: ") + room, theme::TextRole::BodySmall));
    layout->addWidget(
        theme::label(embeddedName(entry, QStringLiteral("terms"), QStringLiteral("name"),
                                  QStringLiteral("Whole academic year")),
                     theme::TextRole::Caption, theme::Tone::Secondary));

    // Without any action the card ends here, which also leaves out the divider. With one callback
    // given, only its button is added below.
    if (!onEdit && !onDelete)
        return;
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    theme::setSurface(divider, theme::Surface::Divider);
    layout->addWidget(divider);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    if (onEdit) {
        QPushButton* edit = theme::button(QStringLiteral("Edit period"), theme::ButtonStyle::Text);
        // The callback was tested before being moved from, and it must not be used again after
        // this.
        sendOnPress(edit, std::move(onEdit));
        actions->addWidget(edit);
    }
    if (onDelete) {
        QPushButton* remove =
            theme::button(QStringLiteral("Delete period"), theme::ButtonStyle::Text);
        theme::setTone(remove, theme::Tone::Error);
        sendOnPress(remove, std::move(onDelete));
        actions->addWidget(remove);
    }
    // Keeps the buttons at the left however wide the card is.
    actions->addStretch(1);
    layout->addLayout(actions);
}

} // namespace velmora::app
