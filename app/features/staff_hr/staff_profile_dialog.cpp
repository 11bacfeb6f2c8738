/*
 * Builds the profile editor for one staff row and hands what the user entered to the caller's save
 * function. ProfileFields creates the input widgets from the row, form() lays them out, and
 * values() reads them back into a StaffProfileForm. edit() joins these steps: it shows the form in
 * a dialog, and a press of "Save profile" takes the values and awaits the save. The fields are
 * shared between edit() and the save action, and nothing entered is checked on the way.
 */
#include "app/features/staff_hr/staff_profile_dialog.h"

#include "app/features/staff_hr/staff_hr_dialogs.h"
#include "app/features/staff_hr/staff_hr_parts.h"
#include "app/widgets/date_field.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <memory>

namespace velmora::app {

using namespace staff_hr;
using namespace staff::staff_hr;

namespace {

// A missing, empty or impossible date such as "2024-02-30" gives nullopt, so the date fields are
// never handed an invalid QDate.
std::optional<QDate> storedDate(const QJsonObject& row, const QString& column) {
    const QDate date = QDate::fromString(profileText(row, column), Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The dialog's fields, filled from the stored profile.
struct ProfileFields {
    // Each widget is made here and placed later by form(). The date fields take their caption now,
    // while the others get theirs in form().
    explicit ProfileFields(const QJsonObject& row)
        : staffCode(text(row, "Staff code", "staff_code"))
        , jobTitle(text(row, "Job title", "job_title"))
        , department(text(row, "Department", "department"))
        , employmentType(choiceBox(employmentTypes(), staff::staff_hr::employmentType(row)))
        , dateOfJoining(new DateField(QStringLiteral("Date of joining"),
                                      storedDate(row, QStringLiteral("date_of_joining"))))
        , status(choiceBox(employmentStatuses(), profileStatus(row)))
        , contractStart(new DateField(QStringLiteral("Contract start"),
                                      storedDate(row, QStringLiteral("contract_start"))))
        , contractEnd(new DateField(QStringLiteral("Contract end"),
                                    storedDate(row, QStringLiteral("contract_end"))))
        , phone(text(row, "Phone", "phone"))
        , qualification(text(row, "Qualification", "qualification"))
        , address(
              notesField(QStringLiteral("Address"), 2, profileText(row, QStringLiteral("address"))))
        , emergencyName(text(row, "Emergency contact name", "emergency_contact_name"))
        , emergencyPhone(text(row, "Emergency contact phone", "emergency_contact_phone"))
        , notes(notesField(QStringLiteral("HR notes"), 3,
                           profileText(row, QStringLiteral("notes")))) {
        // The hint asks an on-screen keyboard for dialling characters. It does not filter typed or
        // pasted text, so values() can still return other characters.
        phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        emergencyPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    }

    // Static because the member initialisers call it while the object is still being built. Both
    // arguments are read as Latin-1, so a label with other characters would come out wrong.
    static QLineEdit* text(const QJsonObject& row, const char* label, const char* column) {
        return textField(QString::fromLatin1(label), profileText(row, QString::fromLatin1(column)));
    }

    // Meant to be called once per object: a widget has one parent, so a second call would take the
    // fields out of the first form.
    QWidget* form(int width) const {
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(14);
        // An empty caption puts the widget in as it is. The date fields use this because they
        // already carry a caption: in the joining date row just the status box is wrapped.
        const auto pair = [&](const QString& first, QWidget* a, const QString& second, QWidget* b) {
            layout->addWidget(fieldPair(first.isEmpty() ? a : captioned(first, a),
                                        second.isEmpty() ? b : captioned(second, b), width));
        };
        pair(QStringLiteral("Staff code"), staffCode, QStringLiteral("Job title"), jobTitle);
        pair(QStringLiteral("Department"), department, QStringLiteral("Employment type"),
             employmentType);
        pair({}, dateOfJoining, QStringLiteral("Employment status"), status);
        pair({}, contractStart, {}, contractEnd);
        pair(QStringLiteral("Phone"), phone, QStringLiteral("Qualification"), qualification);
        layout->addWidget(captioned(QStringLiteral("Address"), address));
        pair(QStringLiteral("Emergency contact name"), emergencyName,
             QStringLiteral("Emergency contact phone"), emergencyPhone);
        layout->addWidget(captioned(QStringLiteral("HR notes"), notes));
        return form;
    }

    // Reads the widgets at the moment of the call, so they must still exist. The staff id has no
    // field and is passed in. Texts are taken as typed, without trimming.
    staff::StaffProfileForm values(const QString& staffUserId) const {
        staff::StaffProfileForm values;
        values.staffUserId = staffUserId;
        values.status = chosenCode(status);
        values.employmentType = chosenCode(employmentType);
        values.dateOfJoining = dateOfJoining->date();
        values.contractStart = contractStart->date();
        values.contractEnd = contractEnd->date();
        values.staffCode = staffCode->text();
        values.jobTitle = jobTitle->text();
        values.department = department->text();
        values.phone = phone->text();
        values.address = address->toPlainText();
        values.qualification = qualification->text();
        values.emergencyContactName = emergencyName->text();
        values.emergencyContactPhone = emergencyPhone->text();
        values.notes = notes->toPlainText();
        return values;
    }

    // Plain pointers that this struct does not delete. The initialisers run in the order of these
    // declarations, so keep the two lists in step.
    QLineEdit* staffCode;
    QLineEdit* jobTitle;
    QLineEdit* department;
    QComboBox* employmentType;
    DateField* dateOfJoining;
    QComboBox* status;
    DateField* contractStart;
    DateField* contractEnd;
    QLineEdit* phone;
    QLineEdit* qualification;
    QPlainTextEdit* address;
    QLineEdit* emergencyName;
    QLineEdit* emergencyPhone;
    QPlainTextEdit* notes;
};

} // namespace

// The row and the save function are taken by value because the coroutine suspends while the dialog
// is open, and references could outlive what they refer to.
QCoro::Task<bool> StaffProfileDialog::edit(QWidget* parent, QJsonObject staffRow, Save save) {
    const int width = dialogContentWidth(parent, 720, 760);
    auto* dialog =
        new DialogBase(parent, QStringLiteral("Staff profile · ") + displayName(staffRow));
    // Shared so that the save action can hold the field pointers without depending on this
    // coroutine's locals.
    const auto fields = std::make_shared<const ProfileFields>(staffRow);
    setScrollingContent(dialog, fields->form(width), width);
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->addSaveAction(
        QStringLiteral("Save profile"),
        [save, fields, id = staffRow.value(QStringLiteral("id")).toString()]() -> PageAction {
            // The form is read at the press and copied into the action, so the save works on that
            // copy and not on the widgets. The coroutine reaches save and form through this lambda
            // object, which must therefore live until the save has ended.
            return
                [save, form = fields->values(id)]() -> QCoro::Task<void> { co_await save(form); };
        });
    // Any result other than Accepted counts as not saved.
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
