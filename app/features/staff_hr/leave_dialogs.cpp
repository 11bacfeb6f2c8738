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

namespace velmora::app {

using namespace staff_hr;
using namespace staff::staff_hr;

namespace {

QComboBox* staffBox(const QJsonArray& staff) {
    auto* box = new QComboBox;
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    for (const QJsonValue& value : staff) {
        const QJsonObject row = value.toObject();
        box->addItem(displayName(row), row.value(QStringLiteral("id")).toString());
    }
    return box;
}

// The review's answers, as the dialog closes with them.
struct ReviewChoice {
    const char* action;
    const char* status;
    theme::ButtonStyle style;
};

constexpr ReviewChoice reviewChoices[] = {
    {"Reject", "rejected", theme::ButtonStyle::Outlined},
    {"Keep pending", "pending", theme::ButtonStyle::Outlined},
    {"Approve", "approved", theme::ButtonStyle::Filled},
};
// done() codes of the choices start here, clear of Accepted and Rejected.
constexpr int firstChoiceCode = 10;

} // namespace

QCoro::Task<std::optional<staff::LeaveRequest>> LeaveDialogs::record(QWidget* parent,
                                                                     QJsonArray staff) {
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
    dialog->addAction(QStringLiteral("Create leave record"), true);
    if (co_await dialog->run() != QDialog::Accepted)
        co_return std::nullopt;
    co_return staff::LeaveRequest{member->currentData().toString(), chosenCode(type),
                                  start->date().value_or(Clock::today()),
                                  end->date().value_or(Clock::today()), reason->toPlainText()};
}

QCoro::Task<std::optional<staff::LeaveDecision>> LeaveDialogs::review(QWidget* parent,
                                                                      QJsonObject leaveRow) {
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
    for (int i = 0; i < int(std::size(reviewChoices)); ++i) {
        QPushButton* button = dialog->addButton(QString::fromLatin1(reviewChoices[i].action));
        theme::setButtonStyle(button, reviewChoices[i].style);
        QObject::connect(button, &QPushButton::clicked, dialog,
                         [dialog, i] { dialog->done(firstChoiceCode + i); });
    }
    const int result = co_await dialog->run();
    const int choice = result - firstChoiceCode;
    if (choice < 0 || choice >= int(std::size(reviewChoices)))
        co_return std::nullopt;
    co_return staff::LeaveDecision{leaveRow.value(QStringLiteral("id")).toString(),
                                   QString::fromLatin1(reviewChoices[choice].status),
                                   note->toPlainText()};
}

} // namespace velmora::app
