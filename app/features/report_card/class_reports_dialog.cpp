/*
 * Asks which class to prepare report cards for, offering the given id and name pairs in a combo
 * box. The chosen id is returned once the dialog is accepted, and an empty optional means no
 * choice was made.
 */
#include "app/features/report_card/class_reports_dialog.h"

#include "app/theme/styles.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/form_fields.h"

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace velmora::app {

QCoro::Task<std::optional<QString>> askClassForReports(QWidget* parent,
                                                       QList<std::pair<QString, QString>> classes) {
    auto* dialog = new DialogBase(parent, QStringLiteral("Download class report cards"));
    dialog->setPanelMaxWidth(460);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QPointer<QComboBox> choice = new QComboBox;
    // The name is what the user sees and the id travels as the item's data, so two classes with
    // the same name still give different ids.
    for (const auto& [id, name] : classes)
        choice->addItem(name, id);
    layout->addWidget(captioned(QStringLiteral("Class"), choice));
    layout->addWidget(theme::label(QStringLiteral("Only learners with every subject approved are "
                                                  "included. This does not publish reports to "
                                                  "parents."),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->addAction(QStringLiteral("Prepare PDF"), true);
    const int answer = co_await dialog->run();
    // The combo box may be destroyed while the coroutine waits, and the QPointer then reads as
    // null. An empty class list leaves the index at -1, so accepting also returns nothing.
    if (answer != QDialog::Accepted || !choice || choice->currentIndex() < 0)
        co_return std::nullopt;
    co_return choice->currentData().toString();
}

} // namespace velmora::app
