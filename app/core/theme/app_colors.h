/*
 * Holds the palette as plain compile-time numbers, which argb turns into a QColor where one is
 * needed. The top byte of each number is its opacity, from 00 for clear to FF for solid.
 */
#pragma once

#include <QColor>

// The fixed colours of the visual language, as ARGB values.
namespace velmora::app::colors {

// fromRgba keeps the opacity byte; the QColor constructor that takes a QRgb ignores it and would
// make the translucent colours solid.
inline QColor argb(quint32 value) {
    return QColor::fromRgba(value);
}

inline constexpr quint32 primary = 0xFF0071E3;
inline constexpr quint32 onPrimary = 0xFFFFFFFF;
// D9 is 217 of 255, about 85 % opaque, so what lies behind shows through slightly.
inline constexpr quint32 surface = 0xD9FFFFFF;
inline constexpr quint32 onSurface = 0xFF1D1D1F;
inline constexpr quint32 pageBackground = 0xFFF4F8FF;
inline constexpr quint32 card = 0xD9FFFFFF;
inline constexpr quint32 fieldFill = 0xB8FFFFFF;
inline constexpr quint32 secondaryText = 0xFF6E6E73;
inline constexpr quint32 translucentWhite = 0x80FFFFFF;

inline constexpr quint32 glassTint = 0x85FFFFFF;   // white at 52 %
inline constexpr quint32 glassBorder = 0xC7FFFFFF; // white at 78 %
inline constexpr quint32 glassShadow = 0x181D4ED8;
inline constexpr quint32 glassHighlight = 0x12FFFFFF;

// The same value as pageBackground but a separate constant, so changing one leaves the other as it
// is.
inline constexpr quint32 backgroundStart = 0xFFF4F8FF;
inline constexpr quint32 backgroundMiddle = 0xFFEFF6FF;
inline constexpr quint32 backgroundEnd = 0xFFF8F5FF;
// These three are faint tints: 35, 2E and 24 are about 21 %, 18 % and 14 % opaque.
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

} // namespace velmora::app::colors
