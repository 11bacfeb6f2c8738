/*
 * Builds the landing page's display widgets, from one-line pills to whole illustrations, out of
 * themed labels, icons and surfaces. Each widget builder starts from a new widget without a
 * parent, fills its layout and returns it, so the caller owns the result until a layout or another
 * parent takes it over. Helpers in the unnamed namespace hold the repeated patterns, such as a
 * font change, a pill or a tile, and the larger builders assemble them. Nothing is kept between
 * calls, so builders can run repeatedly and in any order. Figures and messages in the
 * illustrations are literals and follow no school data.
 */
#include "app/features/landing/landing_parts.h"

#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/column_grid_layout.h"
#include "app/widgets/reading_page_parts.h"
#include "app/widgets/velmora_logo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velmora::app::landing {

using theme::Surface;
using theme::TextRole;
using theme::Tone;

namespace {

// Works on a copy of the font the label already has, so the family and other traits stay while
// pixel size and weight are replaced. It must therefore run after the label has its role.
// Returning the same label lets the call wrap theme::label directly inside addWidget.
QLabel* sized(QLabel* label, int pixels, QFont::Weight weight) {
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// Takes a tone instead of a colour, so callers stay within the theme's palette. The box argument
// is passed on unchanged; androidCard is the one caller here that sets it, with a 50 pixel icon
// and a box of 92.
QLabel* icon(const QString& name, Tone tone, int size, int box = 0) {
    return theme::iconLabel(name, theme::toneColour(tone), size, box);
}

// Shared by checkChip and securityPill, which differ in surface, icon size and margins but keep
// the same gap and text style.
QWidget* pill(Surface surface, const QString& iconName, int iconSize, const QString& text,
              const QMargins& margins) {
    auto* box = page_parts::styled(new QWidget, surface);
    // Maximum stops a layout from widening the pill past its size hint, and Fixed does the same
    // for its height. With the default policy the background would stretch across the free space
    // of the row.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(8);
    layout->addWidget(icon(iconName, Tone::Accent, iconSize));
    layout->addWidget(theme::label(text, TextRole::CaptionStrong, Tone::Normal, false));
    return box;
}

// Stacks icon, value and name from top to bottom. The value is text, not a number, so the caller
// decides its format.
QWidget* miniStat(const QString& label, const QString& value, const QString& iconName) {
    auto* box = page_parts::styled(new QWidget, Surface::OutlinedCard);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    layout->addWidget(icon(iconName, Tone::Accent, 18));
    // The value is set at 21 pixels and its name at 11, so the figure stands out although both
    // share a narrow card.
    layout->addWidget(
        sized(theme::label(value, TextRole::Body, Tone::Navy, false), 21, QFont::Black));
    QLabel* name = theme::label(label, TextRole::Caption, Tone::Secondary, false);
    sized(name, 11, QFont::Normal);
    layout->addWidget(name);
    return box;
}

// One line of the progress box in dashboardPreview: an icon tile, then title over detail.
QWidget* activityRow(const QString& iconName, const QString& title, const QString& detail) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(page_parts::iconTile(iconName, 34, 18));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addWidget(
        sized(theme::label(title, TextRole::Caption, Tone::Normal, false), 13, QFont::Bold));
    lines->addWidget(
        sized(theme::label(detail, TextRole::Caption, Tone::Secondary, false), 11, QFont::Normal));
    // The stretch gives the text column all the width the 34 pixel tile leaves, so the titles of
    // successive rows start at the same place.
    layout->addLayout(lines, 1);
    return row;
}

// One of the four tiles in windowsVisual. The height is fixed at 90, and the margins take 12 at
// the top and 12 at the bottom, which leaves 66 pixels for the icon, the label and the gap between
// them.
QWidget* desktopTile(const QString& iconName, const QString& label) {
    auto* tile = page_parts::styled(new QWidget, Surface::NavyCard);
    tile->setFixedHeight(90);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(icon(iconName, Tone::LightAccent, 24));
    // Takes up the spare height, which holds the icon at the top edge and the label at the bottom
    // edge.
    layout->addStretch(1);
    layout->addWidget(theme::label(label, TextRole::BodyStrong, Tone::OnDark, false));
    return tile;
}

} // namespace

// windowsVisual and the chips of both download sections take the name from here. The file names in
// LandingPage and the Windows answer in the FAQ spell out "v1.0" themselves, so a new release has
// to change those places together with this one.
QString releaseName() {
    return QStringLiteral("Velmora v1.0");
}

// The flag changes only the tone of the product name; the logo tile looks the same on light and
// dark ground.
QWidget* brand(bool light) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* tile = page_parts::styled(new QWidget, Surface::BrandBadge);
    // The tile is as large as the logo inside it, 40 by 40, and its layout has no margins. A
    // margin added to that layout would leave the logo less room than its size.
    tile->setFixedSize(40, 40);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new VelmoraLogo(40));
    layout->addWidget(tile);
    layout->addWidget(theme::label(QStringLiteral("Velmora"), TextRole::Brand,
                                   light ? Tone::OnDark : Tone::Navy, false));
    return row;
}

// The right margin is 2 pixels wider than the left one, 14 against 12, on the side where the text
// ends.
QWidget* checkChip(const QString& text) {
    return pill(Surface::OutlinedPill, QStringLiteral("check_circle"), 16, text,
                QMargins(12, 8, 14, 8));
}

// Unlike the pills this row has no surface of its own, so its margins are zero and it lines up
// with whatever stands beside it.
QWidget* microTrust(const QString& iconName, const QString& text) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(icon(iconName, Tone::Accent, 17));
    layout->addWidget(theme::label(text, TextRole::BodySmall, Tone::Secondary, false));
    return row;
}

// The same pill with a larger icon, 20 instead of 16, and more room around it.
QWidget* securityPill(const QString& iconName, const QString& text) {
    return pill(Surface::PaleBox, iconName, 20, text, QMargins(16, 14, 18, 14));
}

QWidget* featureCard(const QString& iconName, const QString& title, const QString& description) {
    auto* card = page_parts::styled(new QWidget, Surface::OutlinedCard);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(10);
    // AlignLeft keeps the icon tile at its own width; without an alignment the layout could hand
    // it the full width of the card.
    layout->addWidget(page_parts::iconTile(iconName, 43), 0, Qt::AlignLeft);
    layout->addWidget(sized(theme::label(title, TextRole::Subtitle), 16, QFont::Bold));
    layout->addWidget(theme::label(description, TextRole::BodySmall, Tone::Secondary));
    // A grid can make the card taller than its text needs. This stretch collects the surplus at
    // the bottom, so icons and titles of neighbouring cards stay level.
    layout->addStretch(1);
    return card;
}

// The number is passed as text, which keeps the leading zero of "01".
QWidget* stepCard(const QString& number, const QString& title, const QString& description) {
    auto* card = page_parts::styled(new QWidget, Surface::OutlinedCard);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(8);
    layout->addWidget(theme::label(number, TextRole::Headline, Tone::Accent, false));
    layout->addWidget(theme::label(title, TextRole::Heading));
    layout->addWidget(theme::label(description, TextRole::Body, Tone::Secondary));
    layout->addStretch(1);
    return card;
}

// Built like featureCard but for a navy ground: the icon is gold without a tile behind it, and
// both labels use tones meant for dark surfaces.
QWidget* roleCard(const QString& iconName, const QString& title, const QString& description) {
    auto* card = page_parts::styled(new QWidget, Surface::NavyCard);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(10);
    layout->addWidget(icon(iconName, Tone::Gold, 28));
    layout->addWidget(sized(theme::label(title, TextRole::Heading, Tone::OnDark), 19, QFont::Bold));
    layout->addWidget(theme::label(description, TextRole::Body, Tone::OnNavyMuted));
    layout->addStretch(1);
    return card;
}

// Stacks a header, a grid of four figures and a progress box. Nothing in it is updated after it is
// built.
QWidget* dashboardPreview() {
    auto* card = page_parts::styled(new QWidget, Surface::Card);
    card->setMinimumHeight(400);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 8, 20, 20);
    layout->setSpacing(14);
    auto* header = new QWidget;
    header->setFixedHeight(56);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(new VelmoraLogo(28));
    // The stretch of 1 on the title pushes the menu icon to the right edge. That icon is a plain
    // label and opens nothing.
    headerLayout->addWidget(
        theme::label(QStringLiteral("School overview"), TextRole::BodyStrong, Tone::Navy, false),
        1);
    headerLayout->addWidget(icon(QStringLiteral("more_horiz"), Tone::Secondary, 22));
    layout->addWidget(header);

    auto* stats = new QWidget;
    // The thresholds ask for four columns from 460 pixels and two below that, so the four figures
    // fill one row or two. The function must answer for each column count the thresholds can give:
    // a three-column step added here would fall into the 1.45 branch.
    auto* statsGrid = new ColumnGridLayout(ColumnGridLayout::thresholds({{460, 4}}, 2), 10,
                                           [](int columns) { return columns == 4 ? 1.15 : 1.45; });
    // The grid is created without a parent, so this call hands it to stats, which then becomes the
    // parent of the widgets added to it.
    stats->setLayout(statsGrid);
    statsGrid->addWidget(
        miniStat(QStringLiteral("Students"), QStringLiteral("428"), QStringLiteral("people")));
    statsGrid->addWidget(
        miniStat(QStringLiteral("Teachers"), QStringLiteral("24"), QStringLiteral("co_present")));
    statsGrid->addWidget(
        miniStat(QStringLiteral("Classes"), QStringLiteral("8"), QStringLiteral("class")));
    statsGrid->addWidget(
        miniStat(QStringLiteral("Term"), QStringLiteral("1"), QStringLiteral("event")));
    layout->addWidget(stats);

    auto* progress = page_parts::styled(new QWidget, Surface::PaleBox);
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->setContentsMargins(16, 14, 16, 14);
    progressLayout->setSpacing(10);
    auto* progressTitle = new QHBoxLayout;
    progressTitle->addWidget(
        theme::label(QStringLiteral("Assessment progress"), TextRole::BodyStrong, Tone::Navy), 1);
    progressTitle->addWidget(
        theme::label(QStringLiteral("78%"), TextRole::BodyStrong, Tone::Accent, false));
    progressLayout->addLayout(progressTitle);
    auto* bar = new QProgressBar;
    // The value 78 stands both here and in the "78%" label above; change the two together, because
    // neither is derived from the other.
    bar->setRange(0, 100);
    bar->setValue(78);
    // The percentage is already shown by the label, and a bar 8 pixels high has no room for text.
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    progressLayout->addWidget(bar);
    progressLayout->addWidget(activityRow(QStringLiteral("edit_note"),
                                          QStringLiteral("Marks entry"),
                                          QStringLiteral("Basic 7 Mathematics updated")));
    progressLayout->addWidget(activityRow(QStringLiteral("fact_check"),
                                          QStringLiteral("Attendance"),
                                          QString::fromUtf8("Today’s class records synced")));
    progressLayout->addWidget(activityRow(QStringLiteral("description"),
                                          QStringLiteral("Report cards"),
                                          QStringLiteral("Ready for review")));
    layout->addWidget(progress);
    // The card is at least 400 pixels high; any height its contents don't use gathers here, below
    // the progress box.
    layout->addStretch(1);
    return card;
}

// Draws a window from three parts: a title line, an inset with four tiles, and a status line at
// the bottom.
QWidget* windowsVisual() {
    auto* panel = page_parts::styled(new QWidget, Surface::DarkPanel);
    panel->setMinimumHeight(360);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(22, 18, 22, 22);
    layout->setSpacing(16);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    // The three window dots are the same circle icon in three tones, placed from left to right in
    // the order of this list.
    for (const Tone dot : {Tone::Danger, Tone::Amber, Tone::Positive})
        titleLine->addWidget(icon(QStringLiteral("circle"), dot, 12));
    titleLine->addStretch(1);
    titleLine->addWidget(icon(QStringLiteral("laptop"), Tone::LightAccent, 22));
    layout->addLayout(titleLine);

    auto* inset = page_parts::styled(new QWidget, Surface::DarkInset);
    // With no threshold given, the fallback of two columns holds at every width, so the four tiles
    // always form two rows of two.
    auto* tiles = new ColumnGridLayout(ColumnGridLayout::thresholds({}, 2), 12);
    tiles->setContentsMargins(14, 14, 14, 14);
    inset->setLayout(tiles);
    tiles->addWidget(desktopTile(QStringLiteral("people"), QStringLiteral("Students")));
    tiles->addWidget(desktopTile(QStringLiteral("edit_note"), QStringLiteral("Marks")));
    tiles->addWidget(desktopTile(QStringLiteral("fact_check"), QStringLiteral("Attendance")));
    tiles->addWidget(desktopTile(QStringLiteral("insert_chart"), QStringLiteral("Reports")));
    // Only the inset has a stretch, so when the panel grows past its 360 pixel minimum the extra
    // height goes there and the title and status lines keep theirs.
    layout->addWidget(inset, 1);

    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    status->addWidget(icon(QStringLiteral("verified"), Tone::Gold, 22));
    status->addWidget(theme::label(releaseName() + QStringLiteral(" for Windows"),
                                   TextRole::BodyStrong, Tone::OnDark, false),
                      1);
    // Fixed text: "READY" reports no state of a download or an installation.
    status->addWidget(
        theme::label(QStringLiteral("READY"), TextRole::CaptionStrong, Tone::Positive, false));
    layout->addLayout(status);
    return panel;
}

QWidget* androidCard() {
    auto* card = page_parts::styled(new QWidget, Surface::Hero);
    card->setMinimumHeight(330);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // Together with the stretch after the last line this centres the content vertically in a card
    // that may be taller than its 330 pixel minimum.
    layout->addStretch(1);
    QLabel* square = icon(QStringLiteral("android"), Tone::Accent, 50, 92);
    // The surface goes on the icon label itself, so the light square and the icon are one widget
    // and need no holder.
    theme::setSurface(square, Surface::LightTile);
    layout->addWidget(square, 0, Qt::AlignHCenter);
    QLabel* name =
        theme::label(QStringLiteral("Velmora for Android"), TextRole::Title, Tone::OnHero);
    // The label spans the card's width and centres its text inside it, while the square above is
    // centred as a widget by the layout.
    name->setAlignment(Qt::AlignHCenter);
    layout->addWidget(name);
    QLabel* line = theme::label(QStringLiteral("Take the school workflow with you."),
                                TextRole::Body, Tone::OnHeroMuted);
    line->setAlignment(Qt::AlignHCenter);
    layout->addWidget(line);
    layout->addStretch(1);
    return card;
}

} // namespace velmora::app::landing
