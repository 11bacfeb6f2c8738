/*
 * Builds the three payroll forms as coroutines that open a dialog, wait for it to close and turn
 * its outcome into their result. Each form fills its fields from the row it is given and hands
 * addActions a prepare function. On confirm, prepare checks the fields and shows their errors,
 * then returns either nothing, which leaves the dialog open, or an action that makes the service
 * call. The dialog runs that action and closes once it succeeds, and only then does the waiting
 * coroutine go on. Field values are read at the moment of the press, so a corrected form can be
 * confirmed again.
 */
#include "app/features/payroll/payroll_dialogs.h"

#include "app/core/common/row_values.h"
#include "app/core/payroll/payroll_figures.h"
#include "app/theme/styles.h"
#include "app/widgets/date_field.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"
#include "platform/base/clock.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app::payroll_dialogs {

namespace {

// The span every date field here accepts, set through setRange.
const QDate firstDay(2020, 1, 1);
const QDate lastDay(2100, 1, 1);
// The days the dialogs show: "1 Jun 2026".
const QString dayFormat = QStringLiteral("d MMM yyyy");

// An amount field with its error line: valid when its text is an amount of at most two decimals.
struct AmountField {
    // Plain pointers, so a copy of the struct, such as the one a [=] lambda takes, still reads and
    // marks the same two widgets on screen.
    QLineEdit* edit;
    QLabel* error;

    // The label is used for the text field but not kept, which is why widget() has to be given it
    // again.
    AmountField(const QString& label, const QJsonValue& value)
        : edit(textField(label, Money::of(value).plain()))
        , error(fieldError()) {
        // This only advises an on-screen keyboard. Letters can still be typed or pasted, so
        // check() has to parse the text.
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        error->setText(QStringLiteral("Enter a valid amount"));
    }
    // Call this once per field: it places the two widgets in the form, and a second call would
    // move them out of the first place.
    QWidget* widget(const QString& label) const { return withError(captioned(label, edit), error); }
    // Sets the error line both ways, so an error from an earlier press goes away once the text is
    // right. It runs when the form is confirmed, not while typing.
    bool check() const {
        const bool valid = Money::parse(edit->text()).has_value();
        error->setVisible(!valid);
        return valid;
    }
    // Text that does not parse gives a default Money. The forms call check() first and stop on a
    // failure, so that fallback is not what gets saved.
    Money amount() const { return Money::parse(edit->text()).value_or(Money()); }
};

// Stacks the fields from top to bottom in list order. Adding them to the layout makes the returned
// widget their parent, so they are deleted with it.
QWidget* column(const QList<QWidget*>& fields) {
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* field : fields)
        layout->addWidget(field);
    return form;
}

// What the confirm button saves: none while a field is not valid.
using Prepared = std::function<std::optional<PageAction>()>;

// "Cancel" and the confirm button, which saves what prepare gives and closes the dialog once it
// is saved; a refusal is shown in the dialog's error line, the input kept.
void addActions(DialogBase* dialog, const QString& confirm, QLabel* error, Prepared prepare) {
    // The actions are added in reading order, "Cancel" before the confirm button.
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    QPushButton* button = dialog->addButton(confirm);
    button->setDefault(true);
    // The dialog is the context object, so the connection ends with it and the raw pointers are
    // not used after it is gone. The connection keeps prepare for every press, so prepare must be
    // callable repeatedly and must not use up what it captured.
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [dialog, button, error, prepare = std::move(prepare)] {
                         // This is where the fields are checked and their errors shown. An empty
                         // result means a field was refused: nothing is sent and the dialog stays
                         // open.
                         std::optional<PageAction> save = prepare();
                         if (save)
                             dialog->saveThenClose(std::move(*save), formFeedback(button, error));
                     });
}

// A missing or empty name becomes "Staff", so a dialog title does not end in a bare bullet.
QString nameOf(const QJsonObject& staff) {
    const QString name = textOf(staff.value(QStringLiteral("full_name")));
    return name.isEmpty() ? QStringLiteral("Staff") : name;
}

} // namespace

// Resumes when the dialog closes. The id comes back through a shared string, because the save runs
// in a coroutine of its own while this one waits.
QCoro::Task<std::optional<QString>> createRun(QWidget* parent) {
    const QDate today = Clock::today();
    // The proposed period is the current month: on 14 June 2026 the label reads "June 2026", the
    // start is 1 June and the end 30 June.
    const QDate first(today.year(), today.month(), 1);
    auto* dialog = new DialogBase(parent, QStringLiteral("Create payroll period"));
    dialog->setPanelMaxWidth(500);
    QLineEdit* label =
        textField(QStringLiteral("Payroll label"),
                  QLocale(QLocale::English).toString(today, QStringLiteral("MMMM yyyy")));
    QLabel* labelError = fieldError();
    labelError->setText(QStringLiteral("Required"));
    QLabel* saveError = fieldError();
    auto* start = new DateField(QStringLiteral("Start date"), first);
    // One month on and one day back gives the month's last day whatever its length: 1 February
    // 2028 goes to 1 March, then to 29 February.
    auto* end = new DateField(QStringLiteral("End date"), first.addMonths(1).addDays(-1));
    for (DateField* field : {start, end}) {
        field->setRange(firstDay, lastDay);
        field->setDisplayFormat(dayFormat);
    }
    dialog->setContent(
        column({withError(captioned(QStringLiteral("Payroll label"), label), labelError),
                fieldPair(start, end, 460, 360), saveError}));
    // Held by both this coroutine and the save action, so the string lives as long as either needs
    // it.
    auto created = std::make_shared<QString>();
    addActions(dialog, QStringLiteral("Create"), saveError,
               [label, labelError, start, end, first, created]() -> std::optional<PageAction> {
                   // A label made only of spaces counts as missing.
                   const bool named = !label->text().trimmed().isEmpty();
                   labelError->setVisible(!named);
                   if (!named)
                       return std::nullopt;
                   // The values are copied when the button is pressed, so later typing does not
                   // alter what is sent. They live in the lambda and not in the coroutine it
                   // starts, so the action has to be kept alive until the save has finished.
                   return [text = label->text(), from = start->date().value_or(first),
                           to = end->date().value_or(first), created]() -> QCoro::Task<void> {
                       *created = co_await payroll::PayrollService().createRun(text, from, to);
                   };
               });
    // Any close other than a completed save gives no id. After Accepted the action has already
    // filled the string.
    if (co_await dialog->run() != QDialog::Accepted)
        co_return std::nullopt;
    co_return *created;
}

// The staff row and the current pay are taken by value, because a coroutine must own what it uses
// after waiting. Without a current pay row the form starts from an empty object, so each field
// falls back to its own default.
QCoro::Task<bool> compensation(QWidget* parent, QJsonObject staff,
                               std::optional<QJsonObject> current) {
    const QJsonObject pay = current.value_or(QJsonObject());
    auto* dialog = new DialogBase(parent, QStringLiteral("Salary setup • ") + nameOf(staff));
    dialog->setPanelMaxWidth(520);
    const AmountField basic(QStringLiteral("Basic salary"),
                            pay.value(QStringLiteral("basic_salary")));
    const AmountField housing(QStringLiteral("Housing allowance"),
                              pay.value(QStringLiteral("housing_allowance")));
    const AmountField transport(QStringLiteral("Transport allowance"),
                                pay.value(QStringLiteral("transport_allowance")));
    const AmountField other(QStringLiteral("Other allowance"),
                            pay.value(QStringLiteral("other_allowance")));
    // Each item carries the stored code as its data: the code is what is matched on opening and
    // sent on saving, while the text is only shown.
    auto* frequency = new QComboBox;
    frequency->setAccessibleName(QStringLiteral("Pay frequency"));
    frequency->addItem(QStringLiteral("Monthly"), QStringLiteral("monthly"));
    frequency->addItem(QStringLiteral("Weekly"), QStringLiteral("weekly"));
    frequency->addItem(QStringLiteral("Bi-weekly"), QStringLiteral("biweekly"));
    // findData gives -1 for a missing or unknown code, and the form then starts at "Monthly".
    const int stored = frequency->findData(textOf(pay.value(QStringLiteral("pay_frequency"))));
    frequency->setCurrentIndex(stored >= 0 ? stored : 0);
    // A missing or malformed date parses as invalid and is replaced by today; "2026-06-01" is
    // shown as 1 Jun 2026.
    const QDate effectiveFrom =
        QDate::fromString(textOf(pay.value(QStringLiteral("effective_from"))), Qt::ISODate);
    auto* effective = new DateField(QStringLiteral("Effective from"),
                                    effectiveFrom.isValid() ? effectiveFrom : Clock::today());
    effective->setRange(firstDay, lastDay);
    effective->setDisplayFormat(dayFormat);
    QPlainTextEdit* notes =
        notesField(QStringLiteral("Notes"), 2, textOf(pay.value(QStringLiteral("notes"))));
    QLabel* saveError = fieldError();
    dialog->setContent(
        scrollingForm(column({basic.widget(QStringLiteral("Basic salary")),
                              housing.widget(QStringLiteral("Housing allowance")),
                              transport.widget(QStringLiteral("Transport allowance")),
                              other.widget(QStringLiteral("Other allowance")),
                              captioned(QStringLiteral("Pay frequency"), frequency), effective,
                              captioned(QStringLiteral("Notes"), notes), saveError}),
                      360));
    // The id is taken from the staff row, not from the pay row, since a first setup has no pay
    // row.
    const QString staffId = textOf(staff.value(QStringLiteral("id")));
    addActions(dialog, QStringLiteral("Save"), saveError, [=]() -> std::optional<PageAction> {
        // Every field is checked, so each shows its own error.
        const bool valid[] = {basic.check(), housing.check(), transport.check(), other.check()};
        if (!std::all_of(std::begin(valid), std::end(valid), [](bool ok) { return ok; }))
            return std::nullopt;
        // Built only after all four checks passed, so every amount comes from text that parsed.
        const payroll::Compensation pay{staffId,
                                        basic.amount(),
                                        housing.amount(),
                                        transport.amount(),
                                        other.amount(),
                                        frequency->currentData().toString(),
                                        effective->date().value_or(Clock::today()),
                                        notes->toPlainText()};
        return [pay]() -> QCoro::Task<void> {
            co_await payroll::PayrollService().saveCompensation(pay);
        };
    });
    co_return co_await dialog->run() == QDialog::Accepted;
}

// Edits one entry of a run. The entry is kept by value, since deductionsRefusal needs it again at
// each press.
QCoro::Task<bool> deductions(QWidget* parent, QJsonObject entry) {
    auto* dialog =
        new DialogBase(parent, QStringLiteral("Deductions • ") +
                                   nameOf(payroll::payroll_figures::staffOfEntry(entry)));
    dialog->setPanelMaxWidth(460);
    const AmountField ssnit(QStringLiteral("SSNIT / Pension"),
                            entry.value(QStringLiteral("ssnit_employee")));
    const AmountField paye(QStringLiteral("PAYE / Income Tax"),
                           entry.value(QStringLiteral("paye_tax")));
    const AmountField other(QStringLiteral("Other deductions"),
                            entry.value(QStringLiteral("other_deductions")));
    QPlainTextEdit* note =
        notesField(QStringLiteral("Note"), 2, textOf(entry.value(QStringLiteral("note"))));
    QLabel* saveError = fieldError();
    dialog->setContent(column({ssnit.widget(QStringLiteral("SSNIT / Pension")),
                               paye.widget(QStringLiteral("PAYE / Income Tax")),
                               other.widget(QStringLiteral("Other deductions")),
                               captioned(QStringLiteral("Note"), note), saveError}));
    const QString entryId = textOf(entry.value(QStringLiteral("id")));
    addActions(dialog, QStringLiteral("Save"), saveError, [=]() -> std::optional<PageAction> {
        const bool valid[] = {ssnit.check(), paye.check(), other.check()};
        if (!std::all_of(std::begin(valid), std::end(valid), [](bool ok) { return ok; }))
            return std::nullopt;
        // Judges the three amounts together against the entry, once each is valid alone. A refusal
        // is a text to show, and nothing is sent.
        const std::optional<QString> refusal = payroll::payroll_figures::deductionsRefusal(
            entry, ssnit.amount(), paye.amount(), other.amount());
        // Set on every press: when there is no refusal the line is emptied and hidden, which also
        // removes a message left by an earlier try.
        saveError->setText(refusal.value_or(QString()));
        saveError->setVisible(refusal.has_value());
        if (refusal)
            return std::nullopt;
        const payroll::Deductions change{entryId, ssnit.amount(), paye.amount(), other.amount(),
                                         note->toPlainText()};
        return [change]() -> QCoro::Task<void> {
            co_await payroll::PayrollService().updateEntry(change);
        };
    });
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app::payroll_dialogs
