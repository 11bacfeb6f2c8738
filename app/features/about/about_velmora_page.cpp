/*
 * Builds the page that presents the product: a hero with the logo, an update card, text panels, a
 * grid of feature cards and a table of product facts, stacked in one scrolling column. Small
 * helpers make the panels, and the constructor puts them together once. Afterwards only the
 * arrangement changes: the hero reports whether its parts stand side by side, which sets the size
 * of the logo. The hero row and the feature grid are kept as members so that their present
 * arrangement can be asked for.
 */
#include "app/features/about/about_velmora_page.h"

#include "app/core/config/app_config.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/native_update_card.h"
#include "app/widgets/page_title.h"
#include "app/widgets/reading_page_parts.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/velmora_logo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

using theme::Surface;
using theme::TextRole;
using theme::Tone;

namespace {

// Plain character data, so the table can be constexpr; featureCard() turns each entry into text
// through page_parts::utf8(). The cards are added in this order, and a new entry needs no other
// change on the page.
constexpr page_parts::IconText features[] = {
    {"edit_note", "Assessment & marks",
     "Structured assessment setup, marks entry and result processing."},
    {"badge", "Report cards", "Clear learner reports built from school assessment records."},
    {"event_available", "Attendance",
     "Simple attendance tracking linked to learner and term records."},
    {"people", "School management",
     "Students, staff, classes, subjects and academic structure in one place."},
    {"insert_chart", "Reports & analytics",
     "Useful academic summaries that help schools understand performance."},
    {"family_restroom", "Family access",
     "Parent and learner portal access for approved school information."},
};

// A rounded white panel at 86 % with a thin border, holding content.
QWidget* panel(QLayout* content) {
    auto* frame = new QWidget;
    theme::setSurface(frame, Surface::Panel);
    // Has Qt draw the background through the style, so that one set by a style sheet shows on a
    // plain QWidget.
    frame->setAttribute(Qt::WA_StyledBackground);
    content->setContentsMargins(19, 19, 19, 19);
    // setLayout() gives the layout to the frame and makes the widgets already in it the frame's
    // children. Callers can therefore fill a layout without a parent and need not delete anything,
    // but a layout passed here must not belong to another widget.
    frame->setLayout(content);
    return frame;
}

// A panel's heading: the icon in the accent blue, then the title in bold.
QWidget* sectionTitle(const QString& iconName, const QString& title) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(theme::iconLabel(iconName, theme::toneColour(Tone::Accent), 22));
    QLabel* heading = theme::label(title, TextRole::BodyStrong);
    // The font is copied, changed and set again so that only the size differs from the BodyStrong
    // style; weight and family stay.
    QFont font = heading->font();
    font.setPixelSize(17);
    heading->setFont(font);
    // The stretch gives the title all the width the icon leaves.
    layout->addWidget(heading, 1);
    return row;
}

QWidget* textPanel(const QString& iconName, const QString& title, const QString& body) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(10);
    layout->addWidget(sectionTitle(iconName, title));
    layout->addWidget(theme::label(body, TextRole::Body, Tone::Secondary));
    return panel(layout);
}

QWidget* featureCard(const page_parts::IconText& feature) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(8);
    // The alignment keeps the tile at its own width; without it the layout would give it the full
    // width of the card.
    layout->addWidget(page_parts::iconTile(page_parts::utf8(feature.icon), 42), 0, Qt::AlignLeft);
    layout->addWidget(theme::label(page_parts::utf8(feature.title), TextRole::BodyStrong));
    layout->addWidget(
        theme::label(page_parts::utf8(feature.text), TextRole::BodySmall, Tone::Secondary));
    // Takes up spare height, so icon and text stay at the top when a card is taller than its
    // content.
    layout->addStretch(1);
    return panel(layout);
}

// The product information: a grey label in a column at least 88 pixels wide (wider when a label
// needs it, so no label runs into its value), then a value the user can select and copy but not
// follow.
QWidget* productInfo() {
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Product"), QStringLiteral("Velmora")},
        {QStringLiteral("Developed by"), QStringLiteral("Quorvane")},
        // The release of this page's text, not the installed build's version.
        {QStringLiteral("Version"), QStringLiteral("2.0.0")},
        {QStringLiteral("Website"), AppConfig::websiteName()},
        {QStringLiteral("Support"), AppConfig::supportEmail()},
    };
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(11);
    grid->setColumnMinimumWidth(0, 88);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < rows.size(); ++i) {
        // Aligned to the top so that the label stays level with the first line of a value that
        // wraps.
        grid->addWidget(theme::label(rows[i].first, TextRole::Body, Tone::Secondary, false), i, 0,
                        Qt::AlignTop);
        QLabel* shown = theme::label(rows[i].second, TextRole::BodyStrong);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(shown, i, 1);
    }
    auto* layout = new QVBoxLayout;
    layout->setSpacing(11);
    layout->addWidget(sectionTitle(QStringLiteral("info"), QStringLiteral("Product information")));
    layout->addLayout(grid);
    return panel(layout);
}

// The application icon inside a white rounded frame with 5 pixels around it.
QWidget* iconFrame() {
    // The frame starts without a logo or a fixed size; sizeIconFrame() supplies both.
    auto* frame = new QWidget;
    theme::setSurface(frame, Surface::LightTile);
    frame->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(5, 5, 5, 5);
    return frame;
}

// Replaces the logo with one made for the new size. The logo is 10 pixels smaller than the box
// because the frame's layout keeps 5 on each side: a box of 92 holds a logo of 82, and one of 74 a
// logo of 64.
void sizeIconFrame(QWidget* frame, int box) {
    QLayout* layout = frame->layout();
    // takeAt() hands over the layout item but not the widget in it, which remains a child of the
    // frame. Both must be deleted, the widget first because it is reached through the item;
    // otherwise old logos would pile up in the frame. On the first call the layout is empty and
    // the loop does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    frame->setFixedSize(box, box);
    layout->addWidget(new VelmoraLogo(box - 10));
}

} // namespace

AboutVelmoraPage::AboutVelmoraPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("aboutVelmoraPage"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(22, 18, 22, 110);
    column->setSpacing(18);
    column->addWidget(new PageTitle(this, TextRole::PageTitle));

    auto* hero = new QWidget;
    theme::setSurface(hero, Surface::Hero);
    hero->setAttribute(Qt::WA_StyledBackground);
    auto* heroLayout = new QVBoxLayout(hero);
    heroLayout->setContentsMargins(24, 24, 24, 24);
    m_hero = new ResponsiveRow(heroStackBelow, 22);
    QWidget* frame = iconFrame();
    // The frame has no stretch and the text has 1, so side by side the lines take the width that
    // the logo leaves.
    m_hero->addPart(frame, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* lines = new QWidget;
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(8);
    linesLayout->addWidget(
        theme::label(QStringLiteral("VELMORA"), TextRole::SectionLabel, Tone::OnHeroMuted));
    linesLayout->addWidget(theme::label(QStringLiteral("Smarter school assessment and management"),
                                        TextRole::Headline, Tone::OnHero));
    linesLayout->addWidget(theme::label(
        QStringLiteral("Velmora brings assessment, marks, results, attendance, reports, school "
                       "administration and everyday academic workflows into one secure school "
                       "platform."),
        TextRole::Lead, Tone::OnHero));
    m_hero->addPart(lines, 1);
    // This callback is the only place that gives the frame its logo: 92 pixels when the parts
    // stand side by side, 74 when they are stacked. It captures the frame's pointer by value,
    // because the local variable is gone once the constructor returns.
    m_hero->onArrangementChanged(
        [frame](bool sideBySide) { sizeIconFrame(frame, sideBySide ? 92 : 74); });
    heroLayout->addWidget(m_hero);
    column->addWidget(hero);

    column->addWidget(new NativeUpdateCard);

    column->addWidget(textPanel(
        QStringLiteral("auto_awesome"), QStringLiteral("Why Velmora exists"),
        QStringLiteral("Velmora is designed to reduce repetitive school administration and make "
                       "academic information easier to manage, review and act on. The platform "
                       "keeps teachers focused on teaching while giving school leaders a clearer "
                       "view of assessment, learner progress and school operations.")));

    auto* grid = new QWidget;
    m_features = new ColumnGridLayout(ColumnGridLayout::thresholds({{980, 3}, {620, 2}}), 12);
    // The layout is installed before the cards are added, so they become children of the grid
    // widget as they go in.
    grid->setLayout(m_features);
    for (const page_parts::IconText& feature : features)
        m_features->addWidget(featureCard(feature));
    column->addWidget(grid);

    column->addWidget(
        textPanel(QStringLiteral("school"), QStringLiteral("Built around the school workflow"),
                  QStringLiteral(
                      "Velmora supports Ghanaian basic-school assessment workflows, including "
                      "term-based academic records, class and examination scores, grading, "
                      "reporting and the day-to-day work of teachers and school administrators.")));
    column->addWidget(productInfo());
    // Collects the spare height of a tall window below the last panel instead of stretching the
    // panels.
    column->addStretch(1);

    // The page's own layout holds just the scroll area and has no margins, so the scroll area
    // reaches the page's edges; the spacing around the text belongs to the content and scrolls
    // with it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page_parts::scrollArea(content));
}

// Asks the layout at the time of the call, so the answer can change when the page is resized.
int AboutVelmoraPage::featureColumns() const {
    return m_features->columnCount();
}

// Reports the same arrangement that decides the size of the logo, also as it is at the time of the
// call.
bool AboutVelmoraPage::heroSideBySide() const {
    return m_hero->isSideBySide();
}

} // namespace velmora::app
