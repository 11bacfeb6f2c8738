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

QCoro::Task<std::optional<QString>> askNewYearName(QWidget* parent) {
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
    layout->addWidget(captioned(QStringLiteral("Academic year"), field));
    layout->addWidget(error);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    QPushButton* create = dialog->addButton(QStringLiteral("Create"));
    QObject::connect(create, &QPushButton::clicked, dialog, [dialog, field, error] {
        if (field->text().trimmed().isEmpty()) {
            error->show();
            return;
        }
        dialog->accept();
    });
    QObject::connect(field, &QLineEdit::returnPressed, create, &QPushButton::click);
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    const int answer = co_await dialog->run();
    if (answer != QDialog::Accepted || !field)
        co_return std::nullopt;
    co_return field->text();
}

} // namespace velmora::app
