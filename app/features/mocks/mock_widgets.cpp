/*
 * Builds parentless widgets for the mock screens to place in their own layouts, where they gain an
 * owner. errorLine() and showError() are a pair: the first makes a hidden label, the second fills
 * it and shows or hides it to match.
 */
#include "app/features/mocks/mock_widgets.h"

#include "app/theme/styles.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/form_fields.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app::mock_widgets {

QWidget* dropDown(const QString& caption, QComboBox** combo) {
    auto* box = new QComboBox;
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Room for about twelve characters sets the minimum width, whatever the longest entry is.
    box->setMinimumContentsLength(12);
    box->view()->setTextElideMode(Qt::ElideRight);
    *combo = box;
    return captioned(caption, box);
}

QLabel* errorLine() {
    QLabel* line = theme::label(QString(), theme::TextRole::Body, theme::Tone::Error);
    line->setVisible(false);
    return line;
}

void showError(QLabel* line, const QString& message) {
    line->setText(message);
    line->setVisible(!message.isEmpty());
}

QScrollArea* verticalScroll(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    // The content follows the width of the viewport. Without this it would keep its own width, and
    // with the horizontal bar off the rest would be hard to reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QWidget* cardRow(const QString& title, const QString& line, QWidget* trailing) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(title);
    theme::setTextRole(name, theme::TextRole::BodyStrong);
    texts->addWidget(name);
    texts->addWidget(theme::label(line, theme::TextRole::BodySmall, theme::Tone::Secondary));
    // The stretch of 1 gives spare width to the texts, while the trailing widget's 0 leaves it at
    // its own size.
    layout->addLayout(texts, 1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

} // namespace velmora::app::mock_widgets
