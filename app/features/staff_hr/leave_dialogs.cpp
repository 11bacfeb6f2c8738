/*
 * Builds two forms on DialogBase, each a coroutine that waits until its dialog closes. The save
 * handlers read the fields when they are invoked, pack them into a plain request or decision, and
 * hand back an action that passes this value to the caller's callback, so the storing itself is
 * left to the caller. A dialog that ends as Accepted counts as saved: one method reports that as a
 * bool, the other returns the decision packed last.
 */
#include "app/features/staff_hr/leave_dialogs.h"

#include "app/features/staff_hr/staff_hr_dialogs.h"
#include "app/features/staff_hr/staff_hr_parts.h"
#include "app/theme/styles.h"
#include "app/widgets/date_field.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"
#include "platform/base/clock.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace velmora::app {

using namespace staff_hr;
using namespace staff::staff_hr;

namespace {

// Shows names but carries each row's id as item data, which is what the leave request is built
// from. With no rows there is no current item, and currentData().toString() gives an empty id.
QComboBox* staffBox(const QJsonArray& staff) {
    auto* box = new QComboBox;
    // Sizes the box for about 12 characters instead of its longest entry, so one long name cannot
    // widen the form.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    for (const QJsonValue& value : staff) {
        const QJsonObject row = value.toObject();
        box->addItem(displayName(row), row.value(QStringLiteral("id")).toString());
    }
    return box;
}

// The review's answers.
struct ReviewChoice {
    const char* action;
    const char* status;
    theme::ButtonStyle style;
};

// One save button is added per entry, in this order. The status text is what goes into the
// decision, so "Keep pending" is a real save that can carry a changed note, not a way to cancel.
constexpr ReviewChoice reviewChoices[] = {
    {"Reject", "rejected", theme::ButtonStyle::Outlined},
    {"Keep pending", "pending", theme::ButtonStyle::Outlined},
    {"Approve", "approved", theme::ButtonStyle::Filled},
};

} // namespace

QCoro::Task<bool> LeaveDialogs::record(QWidget* parent, QJsonArray staff, SaveRequest save) {
    const int width = dialogContentWidth(parent, 540, 580);
    auto* dialog = new DialogBase(parent, QStringLiteral("Record staff leave"));
    QComboBox* member = staffBox(staff);
    QComboBox* type = choiceBox(leaveTypes(), QStringLiteral("annual"));
    auto* start = new DateField(QStringLiteral("Start date"), Clock::today());
    auto* end = new DateField(QStringLiteral("End date"), Clock::today());
    QPlainTextEdit* reason = notesField(QStringLiteral("Reason / notes"), 3);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(captioned(QStringLiteral("Staff member"), member));
    layout->addWidget(captioned(QStringLiteral("Leave type"), type));
    layout->addWidget(fieldPair(start, end, width));
    layout->addWidget(captioned(QStringLiteral("Reason / notes"), reason));
    setScrollingContent(dialog, form, width);
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->addSaveAction(QStringLiteral("Create leave record"), [=]() -> PageAction {
        // A date field that holds no date counts as today.
        const staff::LeaveRequest request{member->currentData().toString(), chosenCode(type),
                                          start->date().value_or(Clock::today()),
                                          end->date().value_or(Clock::today()),
                                          reason->toPlainText()};
        // The request is captured by value, so edits made while the save runs do not alter what is
        // sent.
        return [save, request]() -> QCoro::Task<void> { co_await save(request); };
    });
    co_return co_await dialog->run() == QDialog::Accepted;
}

QCoro::Task<std::optional<staff::LeaveDecision>>
LeaveDialogs::review(QWidget* parent, QJsonObject leaveRow, SaveDecision save) {
    auto* dialog = new DialogBase(parent, QStringLiteral("Review leave"));
    dialog->setPanelMaxWidth(430 + 48);
    QPlainTextEdit* note = notesField(QStringLiteral("Admin note"), 3,
                                      leaveRow.value(QStringLiteral("admin_note")).toString());
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(theme::label(leaveStaffName(leaveRow), theme::TextRole::BodyStrong));
    layout->addWidget(
        theme::label(leavePeriod(leaveRow), theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addSpacing(6);
    layout->addWidget(captioned(QStringLiteral("Admin note"), note));
    dialog->setContent(form);
    // Shared by the three button handlers and this coroutine. A refused save leaves its values
    // behind, but the next click overwrites them and they are read only after Accepted: "Reject"
    // refused, then "Approve" saved, returns "approved".
    auto decided = std::make_shared<staff::LeaveDecision>();
    const QString id = leaveRow.value(QStringLiteral("id")).toString();
    for (const ReviewChoice& choice : reviewChoices) {
        const QString status = QString::fromLatin1(choice.status);
        QPushButton* button =
            dialog->addSaveAction(QString::fromLatin1(choice.action), [=]() -> PageAction {
                *decided = staff::LeaveDecision{id, status, note->toPlainText()};
                return
                    [save, decision = *decided]() -> QCoro::Task<void> { co_await save(decision); };
            });
        theme::setButtonStyle(button, choice.style);
    }
    if (co_await dialog->run() != QDialog::Accepted)
        co_return std::nullopt;
    co_return *decided;
}

} // namespace velmora::app
