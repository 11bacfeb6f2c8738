/*
 * Builds the small widgets that the staff HR tabs and dialogs are put together from. They are
 * created without a parent here, so the caller has to place them in a layout or container that
 * takes them over. The drop-down helpers keep each choice's code as item data beside its visible
 * label, so what is read back is the code and not the label.
 */
#include "app/features/staff_hr/staff_hr_parts.h"

#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/clamped_label.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app::staff_hr {

using namespace staff::staff_hr;

QLabel* avatar(const QString& name) {
    QLabel* letter =
        theme::label(avatarLetter(name), theme::TextRole::Subtitle, theme::Tone::Accent, false);
    letter->setAlignment(Qt::AlignCenter);
    letter->setFixedSize(40, 40);
    theme::setSurface(letter, theme::Surface::Avatar);
    return letter;
}

QWidget* chip(const QString& text, const QString& iconName) {
    auto* pill = new QFrame;
    theme::setSurface(pill, theme::Surface::Tag);
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!iconName.isEmpty())
        layout->addWidget(theme::iconLabel(iconName, theme::toneColour(theme::Tone::Accent), 16));
    layout->addWidget(theme::label(text, theme::TextRole::Caption, theme::Tone::Accent, false));
    // Maximum keeps the pill at the size of its content when the row has width to spare.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

QToolButton* iconButton(const QString& iconName, const QString& tooltip) {
    auto* button = new QToolButton;
    button->setIcon(theme::icon(iconName, theme::toneColour(theme::Tone::Accent)));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    // The button has no text, so a screen reader needs the name given here.
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QComboBox* choiceBox(const QList<Choice>& choices, const QString& current) {
    auto* box = new QComboBox;
    for (const Choice& choice : choices)
        box->addItem(choice.label, choice.code);
    showChoice(box, current);
    return box;
}

// Gives an empty string when the box has no current item.
QString chosenCode(const QComboBox* box) {
    return box->currentData().toString();
}

// Selects the item that holds the code. An unknown code is appended and then selected: in a box of
// three choices it gets index 3. Otherwise the box would go on showing a different value than the
// one stored. A second call with the same code finds the added item, so it is not added twice.
void showChoice(QComboBox* box, const QString& code) {
    int index = box->findData(code);
    if (index < 0) {
        box->addItem(statusLabel(code), code);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

QWidget* nameBlock(const QString& name, const QString& detail, bool twoLines) {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel* title = twoLines ? new ClampedLabel(name, 2) : theme::label(name);
    theme::setTextRole(title, theme::TextRole::BodyStrong);
    layout->addWidget(title);
    layout->addWidget(theme::label(detail,
                                   twoLines ? theme::TextRole::Caption : theme::TextRole::BodySmall,
                                   theme::Tone::Secondary));
    // Expanding lets the block take the spare width of a row, which moves what follows it to the
    // far edge.
    block->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return block;
}

QWidget* emptyText(const QString& text) {
    QLabel* label = theme::label(text, theme::TextRole::Body, theme::Tone::Secondary);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return label;
}

// Returns the entry itself on a wide page, else a new card holding it. The entry must already have
// a layout, and margins set on that layout by its builder are overwritten here. In a card they
// become 0, as the card brings its own padding.
QWidget* entryFrame(QWidget* entry, bool wide) {
    if (wide) {
        entry->layout()->setContentsMargins(4, 12, 4, 12);
        return entry;
    }
    auto* card = new QFrame;
    theme::setSurface(card, theme::Surface::Card);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 14, 16, 14);
    entry->layout()->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(entry);
    return card;
}

} // namespace velmora::app::staff_hr
