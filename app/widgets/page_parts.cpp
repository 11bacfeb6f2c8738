/*
 * Builds small pieces that pages are put together from, and empties the layouts that hold such
 * pieces. The builders give their result no parent, so the caller has to place it or delete it. Of
 * the two ways to empty a layout, one can delete widgets on the spot and the other hands them to
 * retireLater().
 */
#include "app/widgets/page_parts.h"

#include "app/theme/icons.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/kept_scroll_area.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app::parts {

QWidget* heading(const QString& title, const QString& line, theme::TextRole role) {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(theme::label(title, role));
    if (!line.isEmpty())
        layout->addWidget(theme::label(line, theme::TextRole::Body, theme::Tone::Secondary));
    return block;
}

QToolButton* iconButton(const QString& iconName, const QString& tooltip, theme::Tone tone) {
    auto* button = new QToolButton;
    button->setIcon(theme::icon(iconName, theme::toneColour(tone)));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    // The button has no text, so a screen reader needs the tooltip as its name.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* tag(const QString& text) {
    QLabel* shown = theme::label(text, theme::TextRole::Caption, theme::Tone::Accent, false);
    theme::setSurface(shown, theme::Surface::Tag);
    // Maximum makes the size hint the upper limit, so a layout with room to spare does not stretch
    // the tag.
    shown->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return shown;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    theme::setSurface(line, theme::Surface::Divider);
    return line;
}

QWidget* busyPanel() {
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    GlassCardOptions options;
    options.padding = QMargins(24, 28, 24, 28);
    return new GlassCard(bar, options);
}

QWidget* messagePanel(const QString& message, const QString& iconName) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!iconName.isEmpty())
        layout->addWidget(theme::iconLabel(iconName, theme::toneColour(theme::Tone::Secondary), 32),
                          0, Qt::AlignHCenter);
    QLabel* text = theme::label(message, theme::TextRole::Body, theme::Tone::Secondary);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);
    GlassCardOptions options;
    options.padding = QMargins(24, 24, 24, 24);
    return new GlassCard(content, options);
}

QLabel* centredText(const QString& text, theme::TextRole role, theme::Tone tone) {
    QLabel* label = theme::label(text, role, tone);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// Not for a handler of a widget inside the layout: the widget could be deleted while its own
// signal is still being handled. clearLater() serves that case.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The widget is deleted only when setListsAside() answers false.
            if (!setListsAside(widget))
                delete widget;
        } else if (QLayout* inner = item->layout())
            clear(inner);
        // takeAt() gives the item to the caller. For a nested layout the item is the layout
        // itself, and deleting a layout does not delete its widgets, which is why clear(inner) has
        // to run first.
        delete item;
    }
}

void clearLater(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Handed over instead of deleted here, so a button's click may lead to the clearing of the
        // layout it stands in.
        if (QWidget* widget = item->widget())
            retireLater(widget);
        delete item;
    }
}

} // namespace velmora::app::parts
