/*
 * Stacks a label and a field in a box of their own, tied together by buddy and accessible name.
 */
#include "app/widgets/captioned_field.h"

#include "app/theme/styles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora::app {

QWidget* captionedField(const QString& caption, QWidget* field) {
    // Made without a parent, so the caller must place it or delete it.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* label = theme::label(caption, theme::TextRole::BodySmall, theme::Tone::Secondary);
    label->setBuddy(field);
    field->setAccessibleName(caption);
    layout->addWidget(label);
    layout->addWidget(field);
    return box;
}

} // namespace velmora::app
