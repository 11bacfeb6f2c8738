/*
 * Asks for one name in a small dialog and runs the caller's create task with it. The save action
 * checks the field and hands back the task to run, while the function itself waits for run() and
 * turns its result into true or false.
 */
#include "app/features/admin/new_year_dialog.h"

#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::app {

QCoro::Task<bool> askNewYear(QWidget* parent, std::function<QCoro::Task<void>(QString)> create) {
    auto* dialog = new DialogBase(parent, QStringLiteral("New academic year"));
    dialog->setPanelMaxWidth(440);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QPointer<QLineEdit> field = textField(QStringLiteral("Academic year"));
    field->setPlaceholderText(QStringLiteral("2026/2027"));
    QLabel* error = theme::label(QStringLiteral("Academic year is required"),
                                 theme::TextRole::Caption, theme::Tone::Error);
    error->hide();
    namesField(error, field);
    layout->addWidget(captioned(QStringLiteral("Academic year"), field));
    layout->addWidget(error);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->addSaveAction(QStringLiteral("Create"), [create, field, error]() -> PageAction {
        // Trimming is only for this test: three spaces count as empty, show the error and return
        // an empty action, so there is no task to run.
        if (field->text().trimmed().isEmpty()) {
            error->show();
            return {};
        }
        error->hide();
        // The text is read at the moment of the press, so later typing does not change the name
        // being created.
        return [create, name = field->text()]() -> QCoro::Task<void> { co_await create(name); };
    });
    // The zero timer puts off the focus until the event loop runs again, after run() has been
    // called. If the field is gone by then, Qt drops the call.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    // co_await binds tighter than ==, so it is the awaited result that is compared; anything but
    // Accepted gives false.
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
