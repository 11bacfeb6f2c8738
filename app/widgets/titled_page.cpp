#include "widgets/titled_page.h"

#include "widgets/glass_card.h"
#include "widgets/liquid_glass_background.h"
#include "widgets/velmora_logo.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

QLabel* titleLabel(const QString& title, int pixels) {
    auto* label = new QLabel(title);
    label->setObjectName(QStringLiteral("pageTitle"));
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.25);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace

TitledPage::TitledPage(const QString& title, QWidget* parent, Style style)
    : QWidget(parent)
    , m_title(titleLabel(title, style == Style::Account ? 26 : 24)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (style == Style::Workspace) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(m_title);
        layout->addStretch(1);
        outer->addWidget(column);
        return;
    }
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setSpacing(14);
    innerLayout->addWidget(new VelmoraLogo(64), 0, Qt::AlignHCenter);
    m_title->setAlignment(Qt::AlignHCenter);
    innerLayout->addWidget(m_title);
    auto* card =
        new GlassCard(inner, GlassCardOptions{QMargins(32, 32, 32, 32), std::nullopt, false, {}});
    card->setMaximumWidth(460);
    auto* centre = new QWidget;
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->addStretch(1);
    centreLayout->addWidget(card, 0, Qt::AlignHCenter);
    centreLayout->addStretch(1);
    outer->addWidget(new LiquidGlassBackground(centre));
}

QString TitledPage::title() const {
    return m_title->text();
}

} // namespace velmora::app
