#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// How a page asks the theme for the look of its parts, by name: text roles (size and weight),
// tones (text and icon colours), surfaces (panels and boxes) and button styles. Each is set as a
// widget property that the application's style sheet selects on, so the values live only in
// the theme.
namespace velmora::app::theme {

enum class TextRole {
    Display,       // 30 px bold: the heading of an account page
    Headline,      // 28 px bold
    PageTitle,     // 24 px bold: the title of a workspace page
    Title,         // 22 px semi-bold: dialogs, cards
    TitleSmall,    // 20 px bold: the top bar
    Heading,       // 18 px bold: section headers
    Subtitle,      // 16 px semi-bold
    BodyStrong,    // 15 px bold
    Lead,          // 15 px: an introducing paragraph
    Body,          // 14 px
    BodySmall,     // 13 px
    Caption,       // 12 px
    CaptionStrong, // 12 px bold: labels on pills and small headings
    Overline,      // 11 px bold: menu section names
    HeroHeadline,  // 50 px black: the headline of a public page
    SectionTitle,  // 36 px black: the title of a public page's section
    Brand,         // 22 px black: the product name beside its logo
    SectionLabel,  // 12 px bold, spaced capitals: the label above a section title
};

enum class Tone {
    Normal,       // ink on the light surfaces
    Secondary,    // quieter grey text
    Accent,       // the primary blue
    Error,        // refusals and failures
    Success,      // done
    Danger,       // a blocked or suspended state
    OnAccent,     // white on the primary blue
    OnHero,       // white on the blue panels
    OnHeroMuted,  // softer white on the blue panels
    OnDark,       // light text on dark bars
    OnDarkAction, // an action on a dark bar
    Warning,      // something to put right before going on
    Navy,         // the product name and headlines on the public pages
    OnNavyMuted,  // light blue-grey text on the navy bands
    Gold,         // labels and icons that stand out on the navy bands
    LightAccent,  // light blue icons on dark panels
    Amber,        // the amber light of a window drawn on a dark panel
    Positive,     // a bright green that reads on dark panels
};

enum class Surface {
    Hero,         // the blue panel with a diagonal gradient
    HeroBanner,   // the narrow blue banner, gradient left to right
    HeroChip,     // a light pill on a blue panel
    HeroTile,     // an icon tile on a blue panel
    Card,         // a white card with a light border
    ErrorBox,     // a red message box
    SuccessBox,   // a green message box
    DangerBox,    // a pale red box with a reason
    DangerBadge,  // a round pale red badge
    DarkTile,     // a near-black rounded tile behind the application icon
    LightTile,    // a white rounded tile
    Chip,         // a translucent white pill in the top bar
    Sidebar,      // the workspace navigation
    BrandBadge,   // the blue rounded square behind the application icon in the navigation
    Dialog,       // the panel of a dialog
    Sheet,        // the panel of a bottom sheet, rounded at the top
    Divider,      // a thin line between groups
    Tile,         // a translucent rounded box inside a card: an item of a list, a figure
    SelectedTile, // the chosen item of a list of tiles, in the primary tint
    AccentBox,    // a box in the primary tint: notes, numbers, status
    Pill,         // a small bordered label on a card: a status or a count
    Tag,          // a small pale blue pill: a count, a code, a state beside a name
    Avatar,       // a pale blue circle holding a person's initial
    Band,         // a plain white full-width band of a public page
    TopBar,       // the white top bar of a public page, with a hairline at its bottom
    LightHero,    // a light diagonal gradient behind a public page's headline
    PaleBand,     // a pale grey-blue full-width band
    NavyBand,     // a dark navy full-width band
    FooterBand,   // the very dark navy footer
    Eyebrow,      // a light-blue pill with a label
    OutlinedPill, // a white pill with a thin border
    PaleBox,      // a pale grey-blue box with a thin border
    OutlinedCard, // a white card with a thin border, less rounded than Card
    IconTile,     // a light-blue tile behind an icon
    NavyCard,     // a dark-blue card on a navy band or a dark panel
    DarkPanel,    // the dark rounded panel of a desktop illustration
    DarkInset,    // a darker box inside a dark panel
    SoftGradient, // a pale blue-to-cream rounded panel
    Panel,        // a white panel at 86 % with a thin white border
    WarningBox,   // an amber message box: something to put right before going on
};

enum class FieldStyle {
    Regular, // a form field
    Compact, // a field among many, as in a grid of marks
    Text,    // text to select and copy, drawn as plain text: no frame, no fill
};

enum class ButtonStyle {
    Filled,         // the primary action
    Bright,         // a filled button in the brighter blue
    Outlined,       // a secondary action
    Text,           // a link-like action
    MenuEntry,      // an entry of the workspace menu
    Light,          // a white filled button on a blue panel
    OutlinedOnHero, // an outlined white button on a blue panel
    TextOnDark,     // a link-like action on a dark band
    Field,          // a button drawn like a form field, for values chosen elsewhere (a date)
};

// The pixel size and weight of a role, applied to the widget's font.
void setTextRole(QWidget* widget, TextRole role);
// How much larger than designed the desktop's text setting draws text where widget is shown:
// its font resolution over the standard 96 dots per inch (1 when it has none).
qreal textScale(const QWidget* widget);
void setTone(QWidget* widget, Tone tone);
// Whether widget was given tone with setTone.
bool hasTone(const QWidget* widget, Tone tone);
QColor toneColour(Tone tone);
void setSurface(QWidget* widget, Surface surface);
void setButtonStyle(QPushButton* button, ButtonStyle style);
void setFieldStyle(QWidget* field, FieldStyle style);

// A label with its role and tone; word-wrapped unless told otherwise.
QLabel* label(const QString& text, TextRole role = TextRole::Body, Tone tone = Tone::Normal,
              bool wrap = true);
// A push button with its style; the text is shown exactly as given (an "&" is not a shortcut).
QPushButton* button(const QString& text, ButtonStyle style = ButtonStyle::Filled);
// Text for a button, label-like: "&" escaped so that it is drawn and not taken as a shortcut.
QString buttonText(const QString& text);

} // namespace velmora::app::theme
