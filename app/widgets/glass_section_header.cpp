/*
 * Fills a glass card with a title over a subtitle and an optional trailing widget, all in one box
 * layout whose direction can change. The constructor keeps that layout, and arrange turns it on
 * each resize and whenever the threshold is set.
 */
#include "app/widgets/glass_section_header.h"

#include "app/theme/styles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QWidget* headerRow(const QString& title, const QString& subtitle, QWidget* trailing,
                   QLabel** titleOut, QLabel** subtitleOut, QBoxLayout** rowOut) {
    auto* row = new QWidget;
    auto* layout = new QBoxLayout(QBoxLayout::LeftToRight, row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    QLabel* titleLabel = theme::label(title, theme::TextRole::Heading, theme::Tone::Normal, false);
    QLabel* subtitleLabel =
        theme::label(subtitle, theme::TextRole::BodySmall, theme::Tone::Secondary);
    column->addWidget(titleLabel);
    column->addWidget(subtitleLabel);
    // The texts take the spare width; the trailing widget, at stretch 0, keeps to its own.
    layout->addLayout(column, 1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    *titleOut = titleLabel;
    *subtitleOut = subtitleLabel;
    *rowOut = layout;
    return row;
}

} // namespace

GlassSectionHeader::GlassSectionHeader(const QString& title, const QString& subtitle,
                                       QWidget* trailing, QWidget* parent)
    : GlassCard(nullptr, GlassCardOptions{QMargins(20, 17, 16, 17), std::nullopt, false, {}},
                parent)
    , m_trailing(trailing) {
    // Built here, not passed to the base: the members' null initializers run after the base's
    // constructor and would wipe the pointers headerRow writes.
    setChild(headerRow(title, subtitle, trailing, &m_title, &m_subtitle, &m_row));
}

void GlassSectionHeader::setTrailingUnderBelow(int width) {
    m_underBelow = width;
    arrange();
}

void GlassSectionHeader::resizeEvent(QResizeEvent* event) {
    // The base drops the shadow image made for the old size.
    GlassCard::resizeEvent(event);
    arrange();
}

void GlassSectionHeader::arrange() {
    if (!m_trailing)
        return;
    // The width includes the shadow margins, 8 on each side: with a threshold of 480, a header 479
    // wide stacks and one of 480 does not. At the initial 0 it never stacks.
    const bool under = width() < m_underBelow;
    m_row->setDirection(under ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_row->setAlignment(m_trailing, under ? Qt::AlignLeft : Qt::AlignVCenter);
}

} // namespace velmora::app
