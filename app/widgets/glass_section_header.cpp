#include "widgets/glass_section_header.h"

#include "core/theme/app_colors.h"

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
    auto* titleLabel = new QLabel(title);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.25);
    titleLabel->setFont(titleFont);
    auto* subtitleLabel = new QLabel(subtitle);
    QFont subtitleFont = subtitleLabel->font();
    subtitleFont.setPixelSize(13);
    subtitleLabel->setFont(subtitleFont);
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setStyleSheet(QStringLiteral("color: #6e6e73;"));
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
