/*
 * Lays out a page's title and an empty body column in one of two frames, chosen once in the
 * constructor.
 */
#include "app/widgets/titled_page.h"

#include "app/widgets/glass_card.h"
#include "app/widgets/liquid_glass_background.h"
#include "app/widgets/page_title.h"
#include "app/widgets/velmora_logo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora::app {

// m_body is made without a parent and gets one when either branch adds it to a layout, so body()
// is usable as soon as the constructor ends, whatever the style.
TitledPage::TitledPage(QWidget* parent, Style style)
    : QWidget(parent)
    , m_title(new PageTitle(this, style == Style::Account ? theme::TextRole::Headline
                                                          : theme::TextRole::PageTitle))
    , m_body(new QVBoxLayout) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body->setContentsMargins(0, 0, 0, 0);
    if (style == Style::Workspace) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(m_title);
        // The stretch of 1 gives the body the height the title leaves over.
        layout->addLayout(m_body, 1);
        layout->addStretch(0);
        outer->addWidget(column);
        return;
    }
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setSpacing(14);
    innerLayout->addWidget(new VelmoraLogo(64), 0, Qt::AlignHCenter);
    m_title->setAlignment(Qt::AlignHCenter);
    innerLayout->addWidget(m_title);
    innerLayout->addLayout(m_body);
    auto* card =
        new GlassCard(inner, GlassCardOptions{QMargins(32, 32, 32, 32), std::nullopt, false, {}});
    card->setMaximumWidth(460);
    // Stretches rather than an alignment, so the card's wrapped texts get their full height.
    auto* row = new QHBoxLayout;
    // The weights 1, 100 and 1 give the card nearly the whole row until it meets its maximum of
    // 460; the side stretches then share the rest. In a row 1000 wide the card's share would be
    // about 980, so it stops at 460 and about 270 is left on each side.
    row->addStretch(1);
    row->addWidget(card, 100);
    row->addStretch(1);
    auto* centre = new QWidget;
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->addStretch(1);
    centreLayout->addLayout(row);
    centreLayout->addStretch(1);
    outer->addWidget(new LiquidGlassBackground(centre));
}

QString TitledPage::title() const {
    return m_title->text();
}

} // namespace velmora::app
