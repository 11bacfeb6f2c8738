/*
 * Gives widgets their look from a few enumerations. Text roles are resolved here into pixel sizes
 * and weights and set on the widget's font, while tones, surfaces, button styles and field styles
 * become string properties that a style sheet can select. Those properties go through
 * setStyleProperty(), which restyles a widget that has already been styled. label() and button()
 * build ready-made widgets from the same setters.
 */
#include "app/theme/styles.h"

#include "app/theme/app_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace velmora::app::theme {

namespace {

// What a text role changes in a font; a letterSpacing of 0 means the role asks for no spacing of
// its own.
struct RoleFont {
    int pixels;
    QFont::Weight weight;
    qreal letterSpacing = 0;
};

// Each case returns directly and there is no default label, so a compiler that checks enum
// switches can point out a role added without a font. The return after the switch covers values
// outside the enumeration and equals Body.
RoleFont fontOf(TextRole role) {
    switch (role) {
    case TextRole::Display:
        return {30, QFont::Bold};
    case TextRole::Headline:
        return {28, QFont::Bold};
    case TextRole::PageTitle:
        return {24, QFont::Bold};
    case TextRole::Title:
        return {22, QFont::DemiBold};
    case TextRole::TitleSmall:
        return {20, QFont::Bold};
    case TextRole::Heading:
        return {18, QFont::Bold};
    case TextRole::Subtitle:
        return {16, QFont::DemiBold};
    case TextRole::BodyStrong:
        return {15, QFont::Bold};
    case TextRole::Lead:
        return {15, QFont::Normal};
    case TextRole::Body:
        return {14, QFont::Normal};
    case TextRole::BodySmall:
        return {13, QFont::Normal};
    case TextRole::Caption:
        return {12, QFont::Normal};
    case TextRole::CaptionStrong:
        return {12, QFont::Bold};
    case TextRole::Overline:
        return {11, QFont::Bold};
    case TextRole::HeroHeadline:
        return {50, QFont::Black};
    case TextRole::SectionTitle:
        return {36, QFont::Black};
    case TextRole::Brand:
        return {22, QFont::Black};
    case TextRole::SectionLabel:
        // Adds 1.6 pixels between letters, since setTextRole() applies the value as absolute
        // spacing.
        return {12, QFont::Bold, 1.6};
    }
    return {14, QFont::Normal};
}

// The returned text is the value of the "tone" property, and hasTone() compares against it, so
// each tone needs a distinct name. Renaming one also means changing any style sheet selector that
// uses it.
const char* toneName(Tone tone) {
    switch (tone) {
    case Tone::Normal:
        return "normal";
    case Tone::Secondary:
        return "secondary";
    case Tone::Accent:
        return "accent";
    case Tone::Error:
        return "error";
    case Tone::Success:
        return "success";
    case Tone::Danger:
        return "danger";
    case Tone::OnAccent:
        return "onAccent";
    case Tone::OnHero:
        return "onHero";
    case Tone::OnHeroMuted:
        return "onHeroMuted";
    case Tone::OnDark:
        return "onDark";
    case Tone::OnDarkAction:
        return "onDarkAction";
    case Tone::Warning:
        return "warning";
    case Tone::Navy:
        return "navy";
    case Tone::OnNavyMuted:
        return "onNavyMuted";
    case Tone::Gold:
        return "gold";
    case Tone::LightAccent:
        return "lightAccent";
    case Tone::Amber:
        return "amber";
    case Tone::Positive:
        return "positive";
    }
    return "normal";
}

// These names are the values of the "surface" property, so they must stay spelled exactly as the
// selectors spell them, including case. A value outside the enumeration is styled as a card.
const char* surfaceName(Surface surface) {
    switch (surface) {
    case Surface::Hero:
        return "hero";
    case Surface::HeroBanner:
        return "heroBanner";
    case Surface::HeroChip:
        return "heroChip";
    case Surface::HeroTile:
        return "heroTile";
    case Surface::Card:
        return "card";
    case Surface::ErrorBox:
        return "errorBox";
    case Surface::SuccessBox:
        return "successBox";
    case Surface::DangerBox:
        return "dangerBox";
    case Surface::DangerBadge:
        return "dangerBadge";
    case Surface::DarkTile:
        return "darkTile";
    case Surface::LightTile:
        return "lightTile";
    case Surface::Chip:
        return "chip";
    case Surface::Sidebar:
        return "sidebar";
    case Surface::BrandBadge:
        return "brandBadge";
    case Surface::Dialog:
        return "dialog";
    case Surface::Sheet:
        return "sheet";
    case Surface::Divider:
        return "divider";
    case Surface::Tile:
        return "tile";
    case Surface::SelectedTile:
        return "selectedTile";
    case Surface::AccentBox:
        return "accentBox";
    case Surface::Pill:
        return "pill";
    case Surface::Tag:
        return "tag";
    case Surface::Band:
        return "band";
    case Surface::TopBar:
        return "topBar";
    case Surface::LightHero:
        return "lightHero";
    case Surface::PaleBand:
        return "paleBand";
    case Surface::NavyBand:
        return "navyBand";
    case Surface::FooterBand:
        return "footerBand";
    case Surface::Eyebrow:
        return "eyebrow";
    case Surface::OutlinedPill:
        return "outlinedPill";
    case Surface::PaleBox:
        return "paleBox";
    case Surface::OutlinedCard:
        return "outlinedCard";
    case Surface::IconTile:
        return "iconTile";
    case Surface::NavyCard:
        return "navyCard";
    case Surface::DarkPanel:
        return "darkPanel";
    case Surface::DarkInset:
        return "darkInset";
    case Surface::SoftGradient:
        return "softGradient";
    case Surface::Panel:
        return "panel";
    case Surface::Avatar:
        return "avatar";
    case Surface::WarningBox:
        return "warningBox";
    }
    return "card";
}

// Filled has no variant name: a button whose "variant" is empty matches none of the named variants
// and keeps the basic button look.
const char* buttonStyleName(ButtonStyle style) {
    switch (style) {
    case ButtonStyle::Filled:
        return "";
    case ButtonStyle::Bright:
        return "bright";
    case ButtonStyle::Outlined:
        return "outlined";
    case ButtonStyle::Text:
        return "text";
    case ButtonStyle::MenuEntry:
        return "menuEntry";
    case ButtonStyle::Light:
        return "light";
    case ButtonStyle::OutlinedOnHero:
        return "outlinedOnHero";
    case ButtonStyle::TextOnDark:
        return "textOnDark";
    case ButtonStyle::Field:
        return "field";
    }
    return "";
}

// A property read by the style sheet takes effect on a widget already styled only after it is
// styled again.
void setStyleProperty(QWidget* widget, const char* name, const QString& value) {
    widget->setProperty(name, value);
    // Before the first polish nothing more is needed, because the widget reads the property when
    // Qt polishes it, normally just before it is first shown. Afterwards the old styling has to be
    // removed first and the rules matched again, in that order.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

} // namespace

void setTextRole(QWidget* widget, TextRole role) {
    const RoleFont roleFont = fontOf(role);
    // Starting from the widget's current font keeps its family and its other attributes; only
    // size, weight and, where the role has one, letter spacing are replaced.
    QFont font = widget->font();
    font.setPixelSize(roleFont.pixels);
    font.setWeight(roleFont.weight);
    if (roleFont.letterSpacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, roleFont.letterSpacing);
    widget->setFont(font);
}

// The colour counterpart of toneName(): a new tone needs a case in both, or the palette and the
// style sheet property would disagree. Values outside the enumeration fall back to the colour of
// Normal, as the name does.
QColor toneColour(Tone tone) {
    switch (tone) {
    case Tone::Normal:
        return colors::argb(colors::onSurface);
    case Tone::Secondary:
        return colors::argb(colors::secondaryText);
    case Tone::Accent:
        return colors::argb(colors::primaryText);
    case Tone::Error:
        return colors::argb(colors::error);
    case Tone::Success:
        return colors::argb(colors::success);
    case Tone::Danger:
        return colors::argb(colors::danger);
    case Tone::OnAccent:
        return colors::argb(colors::onPrimary);
    case Tone::OnHero:
        return colors::argb(colors::onHero);
    case Tone::OnHeroMuted:
        return colors::argb(colors::onHeroMuted);
    case Tone::OnDark:
        return colors::argb(colors::onSnackBar);
    case Tone::OnDarkAction:
        return colors::argb(colors::snackBarAction);
    case Tone::Warning:
        return colors::argb(colors::warning);
    case Tone::Navy:
        return colors::argb(colors::navy);
    case Tone::OnNavyMuted:
        return colors::argb(colors::onNavyMuted);
    case Tone::Gold:
        return colors::argb(colors::gold);
    case Tone::LightAccent:
        return colors::argb(colors::lightAccent);
    case Tone::Amber:
        return colors::argb(colors::amber);
    case Tone::Positive:
        return colors::argb(colors::positive);
    }
    return colors::argb(colors::onSurface);
}

void setTone(QWidget* widget, Tone tone) {
    // The palette serves where no style sheet is applied; the style sheet selects the property.
    QPalette palette = widget->palette();
    // Without a colour group, setColor() covers the active, inactive and disabled states alike.
    // Labels draw with WindowText, input and item widgets with Text, so both are set.
    palette.setColor(QPalette::WindowText, toneColour(tone));
    palette.setColor(QPalette::Text, toneColour(tone));
    widget->setPalette(palette);
    setStyleProperty(widget, "tone", QString::fromLatin1(toneName(tone)));
}

// Reads back the property written by setTone(). A widget that was never given a tone has an empty
// value and so matches none, not even Normal; that includes a label() made with the Normal tone.
bool hasTone(const QWidget* widget, Tone tone) {
    return widget->property("tone").toString() == QLatin1String(toneName(tone));
}

void setSurface(QWidget* widget, Surface surface) {
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    widget->setAttribute(Qt::WA_StyledBackground);
    setStyleProperty(widget, "surface", QString::fromLatin1(surfaceName(surface)));
}

void setButtonStyle(QPushButton* button, ButtonStyle style) {
    // A change back to the filled style is drawn at once, like any other change.
    setStyleProperty(button, "variant", QString::fromLatin1(buttonStyleName(style)));
}

// Regular writes an empty value rather than doing nothing, so that a field which was Compact or
// Text before loses that styling.
void setFieldStyle(QWidget* field, FieldStyle style) {
    switch (style) {
    case FieldStyle::Regular:
        setStyleProperty(field, "fieldStyle", QString());
        break;
    case FieldStyle::Compact:
        setStyleProperty(field, "fieldStyle", QStringLiteral("compact"));
        break;
    case FieldStyle::Text:
        setStyleProperty(field, "fieldStyle", QStringLiteral("text"));
        break;
    }
}

// The label is created without a parent, so the caller must place it in a layout or otherwise own
// it. With the Normal tone neither palette nor property is touched, and the label keeps the colour
// it inherits.
QLabel* label(const QString& text, TextRole role, Tone tone, bool wrap) {
    auto* shown = new QLabel(text);
    shown->setWordWrap(wrap);
    setTextRole(shown, role);
    if (tone != Tone::Normal)
        setTone(shown, tone);
    return shown;
}

// Qt reads a single ampersand in button text as the mark of a shortcut letter and hides it.
// Doubling makes it show: "Terms & privacy" becomes "Terms && privacy" and is displayed with one.
// Text that is already escaped must not be passed in, as it would be doubled again.
QString buttonText(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Takes the text as it should be read, since the escaping happens here; text() on the result
// returns the escaped form.
QPushButton* button(const QString& text, ButtonStyle style) {
    auto* push = new QPushButton(buttonText(text));
    setButtonStyle(push, style);
    return push;
}

// Relates the widget's vertical logical resolution to 96 dpi: 144 dpi gives 1.5. A null widget or
// a resolution that is not positive gives 1.0, so the result can be used as a factor or a divisor.
qreal textScale(const QWidget* widget) {
    const int dpi = widget ? widget->logicalDpiY() : 0;
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

} // namespace velmora::app::theme
