/*
 * Draws one attendance row per filtered staff member from the shared StaffHrState, under a bar
 * with the day and the bulk buttons. Writes go to StaffHrService and never touch the attendance
 * held in the state; a single save asks for a reload through a signal, and a bulk save goes
 * through the inherited write(). Choosing a day does change the state, and is then announced so
 * that the owner can react.
 */
#include "app/features/staff_hr/staff_attendance_tab.h"

#include "app/core/staff/staff_hr_service.h"
#include "app/features/staff_hr/staff_hr_parts.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/date_field.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/snack_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

using namespace staff_hr;
using namespace staff::staff_hr;

StaffAttendanceTab::StaffAttendanceTab(StaffHrState& state, QWidget* parent)
    : StaffHrTab(state, parent) {}

// The bar is rebuilt on each draw because its date and counts are plain text taken from the state
// at that moment. The row builder holds its own copy of the filtered list, so its indexes stay
// valid even if it is called after this method has returned.
void StaffAttendanceTab::draw() {
    setTopBar(topBar());
    const QList<QJsonObject> shown =
        filteredStaff(state().staff, state().search, state().statusFilter);
    showEntries(
        static_cast<int>(shown.size()), [this, shown](int index) { return entry(shown.at(index)); },
        QStringLiteral("No staff are available for attendance."));
}

// The counts come from the whole attendance held in the state, while the two bulk buttons act on
// filtered staff only. With a search that leaves 3 of 20 people, "All present" sends 3 ids, yet
// the summary is not narrowed to those 3.
QWidget* StaffAttendanceTab::topBar() {
    QPushButton* day =
        theme::button(DateField::shown(state().attendanceDate), theme::ButtonStyle::Outlined);
    day->setIcon(
        theme::icon(QStringLiteral("calendar_today"), theme::toneColour(theme::Tone::Accent)));
    day->setAccessibleName(QStringLiteral("Attendance date"));
    connect(day, &QPushButton::clicked, this, [this] { chooseDate(); });
    QPushButton* allPresent =
        theme::button(QStringLiteral("All present"), theme::ButtonStyle::Outlined);
    connect(allPresent, &QPushButton::clicked, this,
            [this] { saveForAll(QStringLiteral("present")); });
    QPushButton* allAbsent =
        theme::button(QStringLiteral("All absent"), theme::ButtonStyle::Outlined);
    connect(allAbsent, &QPushButton::clicked, this,
            [this] { saveForAll(QStringLiteral("absent")); });
    QLabel* summary =
        theme::label(QStringLiteral("Present: %1 · Absent: %2")
                         .arg(attendanceCount(state().attendance, QStringLiteral("present")))
                         .arg(attendanceCount(state().attendance, QStringLiteral("absent"))),
                     theme::TextRole::BodyStrong, theme::Tone::Normal, false);

    auto* bar = new QWidget;
    // Created without a parent; whichever branch runs below adds it to the bar's layout, which
    // then owns it.
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(allPresent);
    pair->addWidget(allAbsent);
    if (state().wide()) {
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(day);
        row->addLayout(pair);
        row->addStretch(1);
        row->addWidget(summary);
        return bar;
    }
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(day, 0, Qt::AlignLeft);
    pair->addStretch(1);
    column->addLayout(pair);
    column->addWidget(summary);
    return bar;
}

// The day is repeated in each row's detail line, with "No staff code" standing in for an empty
// code. The wide form is a single line without an avatar; the narrow one puts the status box below
// the name.
QWidget* StaffAttendanceTab::entry(const QJsonObject& row) {
    const QString code = profileText(row, QStringLiteral("staff_code"));
    const QString detail = (code.isEmpty() ? QStringLiteral("No staff code") : code) +
                           QStringLiteral(" · ") + DateField::shown(state().attendanceDate);
    QWidget* status = captioned(QStringLiteral("Status"), statusBox(row));
    auto* entry = new QWidget;
    if (state().wide()) {
        auto* layout = new QHBoxLayout(entry);
        layout->setSpacing(14);
        layout->addWidget(nameBlock(displayName(row), detail), 1);
        status->setFixedWidth(170);
        layout->addWidget(status);
        return entry;
    }
    auto* layout = new QVBoxLayout(entry);
    layout->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(avatar(displayName(row)), 0, Qt::AlignTop);
    top->addWidget(nameBlock(displayName(row), detail, true), 1);
    layout->addLayout(top);
    layout->addWidget(status);
    return entry;
}

QComboBox* StaffAttendanceTab::statusBox(const QJsonObject& row) {
    const QString staffUserId = row.value(QStringLiteral("id")).toString();
    const QString stored = shownAttendance(state().attendance, staffUserId);
    QComboBox* box = choiceBox(attendanceStatuses(), stored);
    // Uses activated, which Qt emits only for a user's choice, so putting the stored status back
    // below does not start another save. It also fires when the same entry is picked again, which
    // saves that status once more.
    connect(box, &QComboBox::activated, this, [this, box, staffUserId, stored] {
        // Must be read before the box is reset. With "present" stored and "absent" picked, the box
        // returns to "present" while "absent" is sent.
        const QString chosen = chosenCode(box);
        // The drop-down keeps showing the stored status until a reload shows the new one.
        showChoice(box, stored);
        // "not_marked" can be displayed but is not written, so picking it leaves a recorded status
        // as it was.
        if (!chosen.isEmpty() && chosen != QLatin1String("not_marked"))
            saveOne(staffUserId, chosen);
    });
    return box;
}

QCoro::Task<void> StaffAttendanceTab::chooseDate() {
    // The tab can be destroyed while the picker is open, so the guard is tested before the state
    // is touched again. A dismissed picker changes nothing and emits nothing.
    QPointer<StaffAttendanceTab> self(this);
    const std::optional<QDate> chosen = co_await DatePicker::pick(this, state().attendanceDate);
    if (!self || !chosen)
        co_return;
    state().attendanceDate = *chosen;
    emit dateChosen();
}

// Takes its strings by value because the coroutine outlives the call that started it. The day is
// copied before the first wait, so the status is saved for the day it was picked on even if
// another is chosen meanwhile.
QCoro::Task<void> StaffAttendanceTab::saveOne(QString staffUserId, QString status) {
    const QDate day = state().attendanceDate;
    PageAction save = [day, staffUserId, status]() -> QCoro::Task<void> {
        co_await staff::StaffHrService().saveAttendance(day, staffUserId, status);
    };
    if (co_await submit(this, snackBarFeedback(this), std::move(save)))
        emit reloadRequested();
}

void StaffAttendanceTab::saveForAll(const QString& status) {
    // Repeats the filtering that draw() uses, so the write covers the people the current search
    // and status filter leave, not the entire staff. If none are left, the user is told and no
    // request is made.
    const QList<QJsonObject> shown =
        filteredStaff(state().staff, state().search, state().statusFilter);
    if (shown.isEmpty()) {
        SnackBar::show(this, QStringLiteral("No staff match the current filters."));
        return;
    }
    QStringList staffUserIds;
    for (const QJsonObject& row : shown)
        staffUserIds.append(row.value(QStringLiteral("id")).toString());
    const QDate day = state().attendanceDate;
    PageAction save = [day, staffUserIds, status]() -> QCoro::Task<void> {
        co_await staff::StaffHrService().saveAttendanceForAll(day, staffUserIds, status);
    };
    // Works on a copy, since replace() changes the string in place. A code such as "half_day"
    // would read "half day"; the two codes passed by the buttons have no underscore, giving for
    // example "Attendance marked present."
    const QString done = QStringLiteral("Attendance marked ") +
                         QString(status).replace(QLatin1Char('_'), QLatin1Char(' ')) +
                         QLatin1Char('.');
    write(std::move(save), done);
}

} // namespace velmora::app
