#include "app/widgets/glass_section_header.h"

#include "app/theme/styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QWidget* headerRow(const QString& title, const QString& subtitle, QWidget* trailing,
                   QLabel** titleOut, QLabel** subtitleOut) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    QLabel* titleLabel = theme::label(title, theme::TextRole::Heading, theme::Tone::Normal, false);
    QLabel* subtitleLabel =
        theme::label(subtitle, theme::TextRole::BodySmall, theme::Tone::Secondary);
    column->addWidget(titleLabel);
    column->addWidget(subtitleLabel);
    layout->addLayout(column, 1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    *titleOut = titleLabel;
    *subtitleOut = subtitleLabel;
    return row;
}

} // namespace

GlassSectionHeader::GlassSectionHeader(const QString& title, const QString& subtitle,
                                       QWidget* trailing, QWidget* parent)
    : GlassCard(nullptr, GlassCardOptions{QMargins(20, 17, 16, 17), std::nullopt, false, {}},
                parent)
    , m_trailing(trailing) {
    setChild(headerRow(title, subtitle, trailing, &m_title, &m_subtitle));
}

} // namespace velmora::app
