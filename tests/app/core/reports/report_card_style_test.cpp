// The stored report-card style as the card reads it, and how the card writes its values.
#include "app/core/reports/report_card_style.h"
#include "app/core/reports/report_card_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::reports::ReportCardStyle;
namespace values = app::reports::report_card_values;

// The value is wrapped in an array and taken out again because a JSON document is parsed from an
// array or object at its root, not from a bare null, number or string. The text of a case must
// itself be valid JSON.
QJsonValue json(const char* text) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().first();
}

TEST(ReportCardStyle, FromStoredPreferences) {
    // Colours are QRgb, alpha first: 0xFF701A35 is opaque with red 70, green 1A and blue 35 in
    // hexadecimal.
    struct Case {
        const char* stored;
        QRgb primary;
        QRgb accent;
        std::array<bool, 6> shown; // attendance, conduct, attitude, interest, arrears, promotion
    };
    constexpr std::array<bool, 6> all{true, true, true, true, true, true};
    // The first three values are not objects at all and must give the same style as an empty
    // object. Palette and fields are read apart from each other: hiding arrears leaves the colours
    // at their defaults, and the last case changes both while its unknown key "kept" has no
    // effect.
    const Case cases[] = {
        {"null", 0xFF0A2D63, 0xFFC62828, all},
        {"\"Burgundy\"", 0xFF0A2D63, 0xFFC62828, all},
        {"[1, 2]", 0xFF0A2D63, 0xFFC62828, all},
        {"{}", 0xFF0A2D63, 0xFFC62828, all},
        {R"({"palette": "Burgundy"})", 0xFF701A35, 0xFF334155, all},
        {R"({"palette": "Forest green"})", 0xFF14532D, 0xFF805A00, all},
        {R"({"palette": "Blue and gold"})", 0xFF0A2D63, 0xFF805A00, all},
        {R"({"palette": "Black and grey"})", 0xFF111827, 0xFF475569, all},
        // Names match exactly: other letter case, a trailing space or a number fall back.
        {R"({"palette": "burgundy"})", 0xFF0A2D63, 0xFFC62828, all},
        {R"({"palette": "Burgundy "})", 0xFF0A2D63, 0xFFC62828, all},
        {R"({"palette": 3})", 0xFF0A2D63, 0xFFC62828, all},
        {R"({"palette": null})", 0xFF0A2D63, 0xFFC62828, all},
        // Only exactly false hides a field.
        {R"({"show_arrears": false})",
         0xFF0A2D63,
         0xFFC62828,
         {true, true, true, true, false, true}},
        {R"({"show_arrears": "false", "show_conduct": 0, "show_interest": null})", 0xFF0A2D63,
         0xFFC62828, all},
        {R"({"palette": "Burgundy", "show_attendance": false, "show_conduct": false,
             "show_attitude": false, "show_interest": false, "show_promotion": false,
             "kept": "x"})",
         0xFF701A35,
         0xFF334155,
         {false, false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        const ReportCardStyle style = ReportCardStyle::fromJson(json(c.stored));
        // The order here must match the one noted at Case::shown, since the arrays are compared
        // place by place. Swapping two members would blame the wrong field.
        const std::array<bool, 6> shown{style.showAttendance, style.showConduct,
                                        style.showAttitude,   style.showInterest,
                                        style.showArrears,    style.showPromotion};
        EXPECT_EQ(style.primary, c.primary) << c.stored;
        EXPECT_EQ(style.accent, c.accent) << c.stored;
        EXPECT_EQ(shown, c.shown) << c.stored;
    }
    // The order of the names is checked as well as the names themselves.
    EXPECT_EQ(ReportCardStyle::paletteNames(),
              QStringList(
                  {"Classic blue", "Blue and gold", "Forest green", "Burgundy", "Black and grey"}));
}

TEST(ReportCardValues, WrittenAsTheCardShowsThem) {
    struct Case {
        // A plain function pointer lets one table drive all four writers, so each must keep this
        // exact signature.
        QString (*write)(const QJsonValue&);
        const char* value; // JSON; "" is a missing value
        const char* shown;
    };
    // Scores drop a zero fraction and keep at most two decimals, so 66.6667 becomes 66.67.
    // Positions lose their fraction before the ending is chosen, so 3.7 gives 3rd; endings look at
    // the last two digits first, which makes 111 "111th" though 101 is "101st". Dates need a real
    // calendar day, so 30 February gives a dash, and a time after the day is ignored. Text is
    // trimmed before it is tested for being empty, so blanks alone also give a dash. Scores and
    // positions pass a string through instead.
    const Case cases[] = {
        {values::score, "24", "24"},
        {values::score, "24.0", "24"},
        {values::score, "24.5", "24.5"},
        // Two decimals where one would round: 49.99 is not the 50.0 of another grade.
        {values::score, "24.46", "24.46"},
        {values::score, "49.99", "49.99"},
        {values::score, "121.99", "121.99"},
        {values::score, "66.6667", "66.67"},
        {values::score, "0", "0"},
        {values::score, "", "-"},
        {values::score, "null", "-"},
        {values::score, "\"absent\"", "absent"},
        {values::position, "1", "1st"},
        {values::position, "2", "2nd"},
        {values::position, "3", "3rd"},
        {values::position, "4", "4th"},
        {values::position, "11", "11th"},
        {values::position, "12", "12th"},
        {values::position, "13", "13th"},
        {values::position, "21", "21st"},
        {values::position, "22", "22nd"},
        {values::position, "101", "101st"},
        {values::position, "111", "111th"},
        {values::position, "3.7", "3rd"},
        {values::position, "\"joint\"", "joint"},
        {values::position, "null", "-"},
        {values::date, "\"2026-04-10\"", "April 10, 2026"},
        {values::date, "\"2026-12-01T08:30:00Z\"", "December 1, 2026"},
        {values::date, "\"2026-02-30\"", "-"},
        {values::date, "\"next week\"", "-"},
        {values::date, "null", "-"},
        {values::text, "\"  Good  \"", "Good"},
        {values::text, "\"   \"", "-"},
        {values::text, "null", "-"},
        {values::text, "60", "60"},
        {values::text, "", "-"},
    };
    for (const Case& c : cases) {
        // An empty string is no JSON, so it serves as the mark for Undefined, which is what
        // reading an absent key from a QJsonObject returns. The writers are thus tried with both
        // an absent value and a stored null.
        const QJsonValue value = *c.value ? json(c.value) : QJsonValue(QJsonValue::Undefined);
        EXPECT_EQ(c.write(value), QString::fromUtf8(c.shown)) << c.value;
    }
}

} // namespace
} // namespace velmora::test
