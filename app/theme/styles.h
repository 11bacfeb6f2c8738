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
    Display,    // 30 px bold: the heading of an account page
    Headline,   // 28 px bold
    PageTitle,  // 24 px bold: the title of a workspace page
    Title,      // 22 px semi-bold: dialogs, cards
    TitleSmall, // 20 px bold: the top bar
    Heading,    // 18 px bold: section headers
    Subtitle,   // 16 px semi-bold
    BodyStrong, // 15 px bold
    Lead,       // 15 px: an introducing paragraph
    Body,       // 14 px
    BodySmall,  // 13 px
    Caption,    // 12 px
    Overline,   // 11 px bold: menu section names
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
};

enum class Surface {
    Hero,        // the blue panel with a diagonal gradient
    HeroBanner,  // the narrow blue banner, gradient left to right
    HeroChip,    // a light pill on a blue panel
    HeroTile,    // an icon tile on a blue panel
    Card,        // a white card with a light border
    ErrorBox,    // a red message box
    SuccessBox,  // a green message box
    DangerBox,   // a pale red box with a reason
    DangerBadge, // a round pale red badge
    DarkTile,    // a near-black rounded tile behind the application icon
    LightTile,   // a white rounded tile
    Chip,        // a translucent white pill in the top bar
    Sidebar,     // the workspace navigation
    BrandBadge,  // the blue rounded square behind the application icon in the navigation
    Dialog,      // the panel of a dialog
    Sheet,       // the panel of a bottom sheet, rounded at the top
    Divider,     // a thin line between groups
    Tag,         // a pale blue pill holding a short status or code
    Avatar,      // a pale blue circle holding a person's initial
};

enum class ButtonStyle {
    Filled,    // the primary action
    Bright,    // a filled button in the brighter blue
    Outlined,  // a secondary action
    Text,      // a link-like action
    MenuEntry, // an entry of the workspace menu
    Field,     // a button drawn like a form field, for values chosen elsewhere (a date)
};

// The pixel size and weight of a role, applied to the widget's font.
void setTextRole(QWidget* widget, TextRole role);
void setTone(QWidget* widget, Tone tone);
QColor toneColour(Tone tone);
void setSurface(QWidget* widget, Surface surface);
void setButtonStyle(QPushButton* button, ButtonStyle style);

// A label with its role and tone; word-wrapped unless told otherwise.
QLabel* label(const QString& text, TextRole role = TextRole::Body, Tone tone = Tone::Normal,
              bool wrap = true);
// A push button with its style; the text is shown exactly as given (an "&" is not a shortcut).
QPushButton* button(const QString& text, ButtonStyle style = ButtonStyle::Filled);
// Text for a button, label-like: "&" escaped so that it is drawn and not taken as a shortcut.
QString buttonText(const QString& text);

} // namespace velmora::app::theme
