/*
 * Builds labelled form controls, giving each its caption as accessible name.
 */
#include "app/widgets/form_field.h"

#include "app/theme/styles.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora::app {

// The block comes back without a parent, for the caller to place; adding control to its layout
// makes the block control's parent.
QWidget* captioned(const QString& caption, QWidget* control) {
    control->setAccessibleName(caption);
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* label = theme::label(caption, theme::TextRole::BodySmall, theme::Tone::Normal, false);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addWidget(control);
    return block;
}

QLineEdit* textField(const QString& caption, const QString& hint) {
    auto* edit = new QLineEdit;
    edit->setAccessibleName(caption);
    // Shown only while the field is empty, and never part of its text().
    edit->setPlaceholderText(hint);
    return edit;
}

} // namespace velmora::app
