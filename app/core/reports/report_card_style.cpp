/*
 * Turns a school's stored preferences into the two colours and six switches its report cards are
 * drawn with. One palette table serves both the list of names and the lookup by name, so every
 * name on offer can be found again. A value that is not an object is read as an empty one, which
 * ends in the first palette's colours and all six fields shown.
 */
#include "app/core/reports/report_card_style.h"

#include <QJsonObject>
#include <array>

namespace velmora::app::reports {

namespace {

struct Palette {
    const char* name;
    QRgb primary;
    QRgb accent;
};

// The first entry is the fallback for unknown names, and the table's order is the order
// paletteNames returns. ReportCardStyle::defaultPalette repeats the first name as text, so the two
// have to change together.
constexpr std::array<Palette, 5> palettes{{
    {"Classic blue", 0xFF0A2D63, 0xFFC62828},
    {"Blue and gold", 0xFF0A2D63, 0xFF805A00},
    {"Forest green", 0xFF14532D, 0xFF805A00},
    {"Burgundy", 0xFF701A35, 0xFF334155},
    {"Black and grey", 0xFF111827, 0xFF475569},
}};

// Shown unless the key holds exactly false: a missing key, null, "false" or 0 leave it shown.
bool shown(const QJsonObject& preferences, const char* key) {
    return preferences.value(QLatin1String(key)) != QJsonValue(false);
}

} // namespace

QStringList ReportCardStyle::paletteNames() {
    QStringList names;
    for (const Palette& palette : palettes)
        names.append(QString::fromLatin1(palette.name));
    return names;
}

ReportCardStyle ReportCardStyle::fromJson(const QJsonValue& value) {
    const QJsonObject preferences = value.isObject() ? value.toObject() : QJsonObject();
    const QJsonValue palette = preferences.value(QStringLiteral("palette"));
    // Only a text can name a palette: numbers and other values fall back like unknown names.
    const QString name = palette.isString() ? palette.toString() : QString();
    ReportCardStyle style;
    style.primary = palettes.front().primary;
    style.accent = palettes.front().accent;
    // Names match exactly, case included: "forest green" finds nothing, and the colours of the
    // first palette set above stay.
    for (const Palette& candidate : palettes) {
        if (name == QLatin1String(candidate.name)) {
            style.primary = candidate.primary;
            style.accent = candidate.accent;
        }
    }
    style.showAttendance = shown(preferences, "show_attendance");
    style.showConduct = shown(preferences, "show_conduct");
    style.showAttitude = shown(preferences, "show_attitude");
    style.showInterest = shown(preferences, "show_interest");
    style.showArrears = shown(preferences, "show_arrears");
    style.showPromotion = shown(preferences, "show_promotion");
    return style;
}

} // namespace velmora::app::reports
