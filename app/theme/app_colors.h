#pragma once

#include <QColor>

// The named colours of the visual language, as ARGB values. Pages name a colour through the
// theme (a text tone, a surface, an icon colour), never by its value.
namespace velmora::app::colors {

inline QColor argb(quint32 value) {
    return QColor::fromRgba(value);
}

inline constexpr quint32 primary = 0xFF0071E3;
inline constexpr quint32 primaryHover = 0xFF0062C4;
inline constexpr quint32 primaryPressed = 0xFF0054A8;
inline constexpr quint32 primaryBright = 0xFF0A84FF;
inline constexpr quint32 primaryDisabled = 0x6E0071E3;
inline constexpr quint32 primaryTint = 0x240071E3; // the current menu entry, selections
inline constexpr quint32 primaryText = 0xFF0062C4; // the primary blue as text on light surfaces
inline constexpr quint32 onPrimary = 0xFFFFFFFF;
inline constexpr quint32 surface = 0xD9FFFFFF;
inline constexpr quint32 onSurface = 0xFF1D1D1F;
inline constexpr quint32 pageBackground = 0xFFF4F8FF;
inline constexpr quint32 card = 0xD9FFFFFF;
inline constexpr quint32 solidCard = 0xFFFFFFFF;
inline constexpr quint32 cardBorder = 0xFFE4E7EC;
inline constexpr quint32 fieldFill = 0xB8FFFFFF;
inline constexpr quint32 fieldFillMuted = 0xFFF2F4F7;
inline constexpr quint32 fieldBorder = 0xFFC9D1DC;
inline constexpr quint32 fieldBorderHover = 0xFF98A2B3;
inline constexpr quint32 secondaryText = 0xFF6E6E73;
inline constexpr quint32 disabledText = 0xFF98A2B3;
inline constexpr quint32 translucentWhite = 0x80FFFFFF;
inline constexpr quint32 hoverTint = 0x120F172A;
inline constexpr quint32 pressedTint = 0x1F0F172A;
inline constexpr quint32 focusRing = 0x990071E3;
// The focus ring of what is filled in the primary blue (a filled button, the help button), where
// the ring in the primary blue would not show.
inline constexpr quint32 focusRingOnPrimary = 0xFF0B1B3F;
inline constexpr quint32 divider = 0xFFE3E8EF;

inline constexpr quint32 error = 0xFFB42318;
inline constexpr quint32 errorContainer = 0xFFFEF3F2;
inline constexpr quint32 errorBorder = 0xFFFDA29B;
inline constexpr quint32 success = 0xFF067647;
inline constexpr quint32 successContainer = 0xFFECFDF3;
inline constexpr quint32 successBorder = 0xFFABEFC6;
inline constexpr quint32 danger = 0xFFB91C1C;
inline constexpr quint32 dangerContainer = 0xFFFEF2F2;
inline constexpr quint32 dangerBadge = 0xFFFEE2E2;
inline constexpr quint32 warning = 0xFFB54708; // orange, readable on the light surfaces

// The blue panels of the account pages, with their white text.
inline constexpr quint32 heroStart = 0xFF1E3A8A;
inline constexpr quint32 heroEnd = 0xFF2563EB;
inline constexpr quint32 onHero = 0xFFFFFFFF;
inline constexpr quint32 onHeroMuted = 0xE1FFFFFF;
inline constexpr quint32 heroTile = 0x2EFFFFFF;
inline constexpr quint32 darkTile = 0xFF1D1D1F;

inline constexpr quint32 sidebar = 0xFFF8FAFF;
inline constexpr quint32 brandBadgeEnd = 0xFF60A5FA;
inline constexpr quint32 modalPanel = 0xFFF7F9FF;
inline constexpr quint32 scrim = 0x8A000000;
inline constexpr quint32 drawerScrim = 0x5A000000;
inline constexpr quint32 snackBar = 0xFF313033;
inline constexpr quint32 onSnackBar = 0xFFF4EFF4;
inline constexpr quint32 snackBarAction = 0xFFA8C7FA;
inline constexpr quint32 scrollHandle = 0x5A64748B;
inline constexpr quint32 scrollHandleHover = 0x9964748B;

inline constexpr quint32 glassTint = 0x85FFFFFF;   // white at 52 %
inline constexpr quint32 glassBorder = 0xC7FFFFFF; // white at 78 %
inline constexpr quint32 glassShadow = 0x181D4ED8;
inline constexpr quint32 glassHighlight = 0x12FFFFFF;
inline constexpr quint32 glassSheen = 0x2EFFFFFF;
inline constexpr quint32 glassHover = 0x3CFFFFFF;
inline constexpr quint32 glassPressed = 0x1A0071E3;

inline constexpr quint32 backgroundStart = 0xFFF4F8FF;
inline constexpr quint32 backgroundMiddle = 0xFFEFF6FF;
inline constexpr quint32 backgroundEnd = 0xFFF8F5FF;
inline constexpr quint32 backgroundSky = 0x357DD3FC;
inline constexpr quint32 backgroundViolet = 0x2EA78BFA;
inline constexpr quint32 backgroundBlue = 0x2460A5FA;

inline constexpr quint32 splashPage = 0xFFF6F9FF;
inline constexpr quint32 splashStart = 0xFFEAF3FF;
inline constexpr quint32 splashMiddle = 0xFFF8FBFF;
inline constexpr quint32 splashEnd = 0xFFEFFBF8;
inline constexpr quint32 splashShadow = 0x2E2563EB; // 0xFF2563EB at 18 %
inline constexpr quint32 splashTagline = 0xFF60708A;
inline constexpr quint32 splashWordmark = 0xFF93A4BC;

// The public pages: navy bands, light-blue accents and the illustrations' dark panels.
inline constexpr quint32 navy = 0xFF0B1B3F;
inline constexpr quint32 navyDeep = 0xFF050D22;
inline constexpr quint32 navyCard = 0xFF13285A;
inline constexpr quint32 onNavyMuted = 0xFFB8C7E0;
inline constexpr quint32 gold = 0xFFF5B935;
inline constexpr quint32 accentTint = 0xFFE8F1FF;
inline constexpr quint32 lightAccent = 0xFF93C5FD;
inline constexpr quint32 paleBand = 0xFFF3F6FB;
inline constexpr quint32 paleBorder = 0xFFDCE4EF;
inline constexpr quint32 lightHeroEnd = 0xFFE3EEFF;
inline constexpr quint32 cream = 0xFFFFF6E5;
inline constexpr quint32 darkPanel = 0xFF0F172A;
inline constexpr quint32 darkInset = 0xFF0A1120;
inline constexpr quint32 amber = 0xFFF59E0B;
inline constexpr quint32 positive = 0xFF4ADE80;
inline constexpr quint32 panel = 0xDBFFFFFF; // white at 86 %
inline constexpr quint32 warningContainer = 0xFFFFFAEB;
inline constexpr quint32 warningBorder = 0xFFFEC84B;

} // namespace velmora::app::colors
