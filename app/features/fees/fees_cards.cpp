/*
 * Builds the cards, captioned figures, lists and rows that the fees pages are made of. A page
 * makes its rows first and passes them to list(), which lays them out with dividers and wraps them
 * through card(). Widgets are created without a parent and get one from the layout they are placed
 * in, so use each widget passed in just once.
 */
#include "app/features/fees/fees_cards.h"

#include "app/theme/styles.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora::app::fees_cards {

QWidget* card(QWidget* content) {
    GlassCardOptions options;
    options.padding = QMargins(20, 18, 20, 18);
    return new GlassCard(content, options);
}

QWidget* figure(const QString& caption, const QString& value) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(theme::label(caption, theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addWidget(theme::label(value, theme::TextRole::Title));
    GlassCardOptions options;
    options.padding = QMargins(16, 12, 16, 12);
    auto* box = new GlassCard(content, options);
    // One width for all figures, so that boxes side by side match whatever the length of their
    // amounts.
    box->setFixedWidth(220);
    return box;
}

QWidget* list(const QString& title, const QString& line, const QList<QWidget*>& rows,
              const QString& empty) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(theme::label(title, theme::TextRole::Heading));
    if (!line.isEmpty())
        layout->addWidget(theme::label(line, theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addSpacing(4);
    // The empty text stands in for the rows; the loop below then has nothing to do.
    if (rows.isEmpty())
        layout->addWidget(theme::label(empty, theme::TextRole::Body, theme::Tone::Secondary));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The divider goes before each row but the first, so three rows get two dividers and none
        // trails at the end.
        if (i > 0)
            layout->addWidget(parts::divider());
        layout->addWidget(rows.at(i));
    }
    return card(content);
}

QWidget* row(const QString& title, const QString& subtitle, const QList<QWidget*>& trailing) {
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(theme::label(title, theme::TextRole::BodyStrong));
    texts->addWidget(theme::label(subtitle, theme::TextRole::BodySmall, theme::Tone::Secondary));
    // The texts take the spare width, which moves the controls to the right edge. With no controls
    // the texts fill the row.
    layout->addLayout(texts, 1);
    for (QWidget* control : trailing)
        layout->addWidget(control, 0, Qt::AlignVCenter);
    return widget;
}

} // namespace velmora::app::fees_cards
