/*
 * Asks for a term's two dates in a dialog and hands them to the caller's save function. The fields
 * start from the stored dates, the save action reads them into a TermDates value, and the
 * coroutine waits until the dialog closes and turns its result into true or false.
 */
#include "app/features/settings/term_dates_dialog.h"

#include "app/core/school/settings_rules.h"
#include "app/theme/styles.h"
#include "app/widgets/date_field.h"
#include "app/widgets/dialog_base.h"

#include <QPointer>
#include <QVBoxLayout>

namespace velmora::app {

// term and save are taken by value, as the coroutine is suspended while the dialog is open and
// references to the caller's objects could then dangle.
QCoro::Task<bool> askTermDates(QWidget* parent, QJsonObject term,
                               std::function<QCoro::Task<void>(TermDates)> save) {
    const QString name = term.value(QStringLiteral("name")).toString();
    auto* dialog = new DialogBase(parent, name + QStringLiteral(" dates"));
    dialog->setPanelMaxWidth(460);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QPointer<DateField> start =
        new DateField(QStringLiteral("Start date"),
                      school::settings_rules::storedDate(term.value(QStringLiteral("start_date"))));
    QPointer<DateField> end =
        new DateField(QStringLiteral("End date"),
                      school::settings_rules::storedDate(term.value(QStringLiteral("end_date"))));
    for (DateField* field : {start.data(), end.data()}) {
        // One range for both fields; nothing here compares the start with the end.
        field->setRange(QDate(2020, 1, 1), QDate(2040, 1, 1));
        field->setDisplayFormat(QStringLiteral("d MMM yyyy"));
        layout->addWidget(field);
    }
    layout->addWidget(theme::label(QStringLiteral("Dates help Velmora identify the active term on "
                                                  "the dashboard and keep reports organised."),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    // Works in two steps: the outer function reads both fields and the inner one carries those
    // dates into the save. A later edit in the dialog can't change a save that is already on its
    // way.
    dialog->addSaveAction(QStringLiteral("Save dates"), [save, start, end]() -> PageAction {
        return [save, dates = TermDates{start->date(), end->date()}]() -> QCoro::Task<void> {
            co_await save(dates);
        };
    });
    // co_await binds tighter than the comparison, so the dialog's result is what is compared. Any
    // result other than Accepted gives false.
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
