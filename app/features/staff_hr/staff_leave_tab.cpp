/*
 * Shows the leave register and lets the user record, review and delete entries. Nothing here edits
 * the lists in the state: an action that succeeds asks the page for a reload, and the draw after
 * it shows the result. A new record is found in that draw by comparing ids with those noted before
 * its dialog opened, and is then scrolled into view. The actions are coroutines that wait on
 * dialogs, so each checks that the tab still exists before using it again.
 */
#include "app/features/staff_hr/staff_leave_tab.h"

#include "app/core/staff/staff_hr_service.h"
#include "app/features/staff_hr/leave_dialogs.h"
#include "app/features/staff_hr/staff_hr_parts.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/clamped_label.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/kept_scroll_area.h"
#include "app/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

using namespace staff_hr;
using namespace staff::staff_hr;

namespace {

QString leaveDecisionDone(const QString& status) {
    if (status == QLatin1String("approved"))
        return QStringLiteral("Leave approved.");
    if (status == QLatin1String("rejected"))
        return QStringLiteral("Leave rejected.");
    // Any status other than the two above ends here, not just pending.
    return QStringLiteral("Leave kept pending.");
}

} // namespace

StaffLeaveTab::StaffLeaveTab(StaffHrState& state, QWidget* parent)
    : StaffHrTab(state, parent) {}

// Rebuilds the heading each time, as its layout depends on the width class, then hands over a
// builder for the entries. After a record was made it also looks for that record.
void StaffLeaveTab::draw() {
    setTopBar(heading());
    // The builder below keeps its own copy of the list, because entries are built later, as they
    // come into sight. Its indexes therefore stay right even when a load replaces the list in the
    // state.
    const QJsonArray leave = state().leave;
    const bool wide = state().wide();
    showEntries(
        static_cast<int>(leave.size()),
        [this, leave, wide](int index) {
            const QJsonObject row = leave.at(index).toObject();
            return wide ? wideRow(row) : narrowCard(row);
        },
        QStringLiteral("No leave records yet."));
    if (!m_lookingForRecorded)
        return;
    // The first id not known before is taken as the new record: with a and b known, the list a, c,
    // b gives index 1. If there is no new id, the flag stays set and the next draw looks again.
    for (int index = 0; index < leave.size(); ++index) {
        if (m_before.contains(leave.at(index).toObject().value(QStringLiteral("id")).toString()))
            continue;
        m_lookingForRecorded = false;
        // Once the page has taken its lists back where the user had them after the reload: the
        // record just made is where the user looks now, wherever the list's order put it.
        QMetaObject::invokeMethod(
            this, [this, index] { bringEntryIntoView(index); }, Qt::QueuedConnection);
        break;
    }
}

QWidget* StaffLeaveTab::heading() {
    QPushButton* add = theme::button(QStringLiteral("Record leave"));
    add->setIcon(theme::icon(QStringLiteral("add"), theme::toneColour(theme::Tone::OnAccent)));
    sendOnPress(add, [this] { return record(); });
    QLabel* title = theme::label(QStringLiteral("Leave register"), theme::TextRole::Heading);

    auto* heading = new QWidget;
    if (state().wide()) {
        auto* row = new QHBoxLayout(heading);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(title, 1);
        row->addWidget(add);
        return heading;
    }
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(title);
    column->addWidget(add);
    return heading;
}

// Sets no margins of its own, since entryFrame sets them for both layouts.
QWidget* StaffLeaveTab::wideRow(const QJsonObject& row) {
    QToolButton* reviewButton = iconButton(QStringLiteral("checklist"), QStringLiteral("Review"));
    // The row is captured by copy, as the reference is gone long before the button is pressed.
    sendOnPress(reviewButton, [this, row] { return review(row); });
    QToolButton* deleteButton = iconButton(QStringLiteral("delete"), QStringLiteral("Delete"));
    sendOnPress(deleteButton, [this, row] { return remove(row); });

    auto* entry = new QWidget;
    auto* layout = new QHBoxLayout(entry);
    layout->setSpacing(10);
    layout->addWidget(nameBlock(leaveStaffName(row), leavePeriod(row)), 1);
    layout->addWidget(chip(statusLabel(leaveStatus(row))));
    layout->addWidget(reviewButton);
    layout->addWidget(deleteButton);
    return entry;
}

// Offers the same two actions as the wide row, but as buttons with text on a line of their own.
QWidget* StaffLeaveTab::narrowCard(const QJsonObject& row) {
    QPushButton* reviewButton =
        theme::button(QStringLiteral("Review"), theme::ButtonStyle::Outlined);
    reviewButton->setIcon(
        theme::icon(QStringLiteral("checklist"), theme::toneColour(theme::Tone::Accent)));
    sendOnPress(reviewButton, [this, row] { return review(row); });
    QPushButton* deleteButton =
        theme::button(QStringLiteral("Delete"), theme::ButtonStyle::Outlined);
    deleteButton->setIcon(
        theme::icon(QStringLiteral("delete"), theme::toneColour(theme::Tone::Accent)));
    sendOnPress(deleteButton, [this, row] { return remove(row); });

    auto* entry = new QWidget;
    auto* layout = new QVBoxLayout(entry);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* name = new ClampedLabel(leaveStaffName(row), 2);
    theme::setTextRole(name, theme::TextRole::BodyStrong);
    top->addWidget(name, 1);
    // Aligned to the top, so the chip stays beside the first line when the name takes two.
    top->addWidget(chip(statusLabel(leaveStatus(row))), 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(
        theme::label(leavePeriod(row), theme::TextRole::BodySmall, theme::Tone::Secondary));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addWidget(reviewButton);
    actions->addWidget(deleteButton);
    actions->addStretch(1);
    layout->addLayout(actions);
    return entry;
}

// Opens the dialog for a new record, which does the saving through the function passed to it.
// Without staff it stops at once with a message.
QCoro::Task<void> StaffLeaveTab::record() {
    if (state().staff.isEmpty()) {
        SnackBar::show(this, QStringLiteral("No staff accounts are available."));
        co_return;
    }
    // Becomes null if the tab is destroyed while the dialog is open.
    QPointer<StaffLeaveTab> self(this);
    const QJsonArray staff = state().staff;
    LeaveDialogs::SaveRequest create = [](staff::LeaveRequest recorded) -> QCoro::Task<void> {
        // The temporary service lives until the whole expression ends, so it lasts through the
        // await.
        co_await staff::StaffHrService().createLeave(recorded);
    };
    // Noted before the dialog opens, because the record is created while it is open and must not
    // be among these ids.
    QStringList before;
    for (const QJsonValue& row : state().leave)
        before.append(row.toObject().value(QStringLiteral("id")).toString());
    // The order matters: self is tested after the wait, when the tab may be gone.
    if (co_await LeaveDialogs::record(this, staff, std::move(create)) && self) {
        // Both members are set before written, which asks for the reload whose draw reads them.
        m_before = before;
        m_lookingForRecorded = true;
        written(QStringLiteral("Leave record created."));
    }
}

// Takes the row by value, so the coroutine has its own copy while the dialog is open, even if a
// redraw deletes the button that started it. An empty result shows no message and asks for no
// reload.
QCoro::Task<void> StaffLeaveTab::review(QJsonObject row) {
    QPointer<StaffLeaveTab> self(this);
    LeaveDialogs::SaveDecision update = [](staff::LeaveDecision decided) -> QCoro::Task<void> {
        co_await staff::StaffHrService().updateLeaveStatus(decided);
    };
    const std::optional<staff::LeaveDecision> decision =
        co_await LeaveDialogs::review(this, row, std::move(update));
    if (self && decision)
        written(leaveDecisionDone(decision->status));
}

// Here the dialog only asks; the deletion starts after it has closed, through write, which also
// reports a failure.
QCoro::Task<void> StaffLeaveTab::remove(QJsonObject row) {
    QPointer<StaffLeaveTab> self(this);
    const QString message = QStringLiteral("Delete this leave record for ") + leaveStaffName(row) +
                            QStringLiteral("? This cannot be undone.");
    const QString title = QStringLiteral("Delete leave record?");
    const QString confirm = QStringLiteral("Delete");
    const bool confirmed = co_await DialogBase::ask(this, title, message, confirm);
    // The tab is checked before write is called, as that is a call on the tab itself.
    if (!self || !confirmed)
        co_return;
    // The id is copied into the action because the write may still be running after this
    // coroutine, and its row, have ended.
    const QString id = row.value(QStringLiteral("id")).toString();
    PageAction erase = [id]() -> QCoro::Task<void> {
        co_await staff::StaffHrService().deleteLeave(id);
    };
    write(std::move(erase), QStringLiteral("Leave record deleted."));
}

} // namespace velmora::app
