/*
 * Checks the rules behind entering and showing marks: which typed texts count, how a component is
 * titled from its name, how numbers are written, and how weighted marks become a total and a
 * grade. The total travels as a whole number of hundredths. weightedTotalHundredths produces it,
 * and totalText and gradeBand both read that same integer, so the number shown and the grade
 * cannot disagree through separate rounding. The tests share no state and can run in any order.
 */
#include "app/core/assessment/mark_rules.h"

#include <gtest/gtest.h>

namespace velmora::app {
namespace {

using namespace assessment::mark_rules;

// Both ends of the range are valid, so a maximum of 0 accepts just 0. Blank text is refused and
// not read as zero, trailing letters spoil the number, and "1e1" passes because it reads as 10.
TEST(MarkRules, ValidMarksAreFiniteNumbersFromZeroToTheMaximum) {
    struct Case {
        const char* text;
        double maximum;
        bool valid;
    };
    const Case cases[] = {
        {"", 30, false},      {"   ", 30, false},   {"0", 30, true},         {"30", 30, true},
        {" 12.5 ", 30, true}, {"29.99", 30, true},  {"30.5", 30, false},     {"-1", 30, false},
        {"abc", 30, false},   {"12abc", 30, false}, {"Infinity", 30, false}, {"NaN", 30, false},
        {"inf", 30, false},   {"1e1", 30, true},    {"0", 0, true},          {"1", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidMark(QString::fromUtf8(c.text), c.maximum), c.valid)
            << c.text << " against " << c.maximum;
}

// An internal marker wins over an exam one, as "SBA exam" shows. Other names are kept as the title
// without a suffix, and an empty name becomes "Component".
TEST(MarkRules, ComponentKindsTitlesAndSuffixesComeFromTheName) {
    struct Case {
        const char* name;
        const char* title;
        const char* suffix;
    };
    const Case cases[] = {
        {"Class Score (SBA)", "Internal Assessment (IAS)", "/30"},
        {"Internal work", "Internal Assessment (IAS)", "/30"},
        {"End-of-Term Exam", "End-of-Term Examination (ETES)", "/70"},
        {"SBA exam", "Internal Assessment (IAS)", "/30"},
        {"Project", "Project", ""},
        {"", "Component", ""},
    };
    for (const Case& c : cases) {
        // The maximum is 100 in every case, yet the suffixes are /30, /70 or empty, which proves
        // that they come from the name and not from max_score.
        const QJsonObject component{{QStringLiteral("name"), QString::fromUtf8(c.name)},
                                    {QStringLiteral("max_score"), 100}};
        EXPECT_EQ(componentTitle(component), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(cellSuffix(component), QString::fromUtf8(c.suffix)) << c.name;
    }
}

// The three writers differ on purpose-made values: decimalText keeps at least one decimal,
// formatScore writes none for a whole number and two otherwise, and plainNumber adds nothing and
// gives an empty text for null.
TEST(MarkRules, NumbersAreWrittenAsTheScreensShowThem) {
    EXPECT_EQ(decimalText(30), QStringLiteral("30.0"));
    EXPECT_EQ(decimalText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(decimalText(0), QStringLiteral("0.0"));
    EXPECT_EQ(formatScore(24), QStringLiteral("24"));
    EXPECT_EQ(formatScore(12.5), QStringLiteral("12.50"));
    EXPECT_EQ(plainNumber(QJsonValue(12.25)), QStringLiteral("12.25"));
    EXPECT_EQ(plainNumber(QJsonValue(QStringLiteral("7.5"))), QStringLiteral("7.5"));
    EXPECT_EQ(plainNumber(QJsonValue()), QString());
}

// A level stored as text works like a number. A null level gives no label here, whereas the
// periods page puts a missing level into Key Phase 2.
TEST(MarkRules, PhaseFollowsTheClassLevel) {
    EXPECT_EQ(phaseLabel(QJsonValue(3)), QStringLiteral("SBC · Key Phase 2"));
    EXPECT_EQ(phaseLabel(QJsonValue(4)), QStringLiteral("SBC · Key Phase 3"));
    EXPECT_EQ(phaseLabel(QJsonValue(6)), QStringLiteral("SBC · Key Phase 3"));
    EXPECT_EQ(phaseLabel(QJsonValue(7)), QStringLiteral("CCP · Key Phase 4"));
    EXPECT_EQ(phaseLabel(QJsonValue(QStringLiteral("9"))), QStringLiteral("CCP · Key Phase 4"));
    EXPECT_EQ(phaseLabel(QJsonValue()), QString());
}

TEST(MarkRules, WeightedTotalShownAndBandedAsTheSchoolStoresIt) {
    struct Case {
        // Each mark is raw, maximum, weight, in that order. In the second case 24 of 40 at weight
        // 30 gives 18, and 56 of 70 at weight 70 gives 56, so the total is 74.00, or 7400
        // hundredths.
        QList<WeightedMark> marks;
        qint64 hundredths;
        const char* shown;
        const char* grade;
    };
    const Case cases[] = {
        {{{24, 30, 30}, {56, 70, 70}}, 8000, "80.0", "Grade 2"},
        {{{24, 40, 30}, {56, 70, 70}}, 7400, "74.0", "Grade 3"},
        // A float sum lands just below 50 here; the stored total is exactly 50.
        {{{3, 30, 30}, {47, 70, 70}}, 5000, "50.0", "Grade 6"},
        // 49.995 rounds half away from zero to 50.00, as the server rounds it; 49.994 does not.
        {{{3, 30, 30}, {46.995, 70, 70}}, 5000, "50.0", "Grade 6"},
        // Shown as stored: rounded to one decimal it would read 50.0 beside a real 50.0 of Grade 6.
        {{{3, 30, 30}, {46.994, 70, 70}}, 4999, "49.99", "Grade 7"},
        {{{1, 3, 10}, {46.665, 70, 70}}, 5000, "50.0", "Grade 6"},
        {{{29.99, 30, 30}, {60, 70, 70}}, 8999, "89.99", "Grade 2"},
        {{{30, 30, 30}, {70, 70, 70}}, 10000, "100.0", "Grade 1"},
        {{{0, 30, 30}, {0, 70, 70}}, 0, "0.0", "Grade 9"},
        {{{20, 30, 30}, {34.94, 70, 70}}, 5494, "54.94", "Grade 6"},
        {{{20, 30, 30}, {34.5, 70, 70}}, 5450, "54.5", "Grade 6"},
        {{{1, 30, 30}, {0.05, 70, 70}}, 105, "1.05", "Grade 9"},
        {{{20, 30, 30}, {35, 70, 70}}, 5500, "55.0", "Grade 5"},
    };
    for (const Case& c : cases) {
        const qint64 total = weightedTotalHundredths(c.marks);
        EXPECT_EQ(total, c.hundredths) << c.shown;
        // Only a zero in the second decimal place is dropped: 5450 reads "54.5", 5494 reads
        // "54.94" and 8000 keeps one decimal as "80.0".
        EXPECT_EQ(totalText(total), QString::fromUtf8(c.shown));
        EXPECT_EQ(gradeBand(total), QString::fromUtf8(c.grade)) << c.shown;
    }
}

// A band starts exactly at its lower bound, and one hundredth less belongs to the next band: 5500
// is Grade 5 and 5499 is Grade 6.
TEST(MarkRules, GradeBoundsAreInclusive) {
    const std::pair<qint64, const char*> bands[] = {
        {9000, "Grade 1"}, {8999, "Grade 2"}, {8000, "Grade 2"}, {7000, "Grade 3"},
        {6000, "Grade 4"}, {5500, "Grade 5"}, {5499, "Grade 6"}, {5000, "Grade 6"},
        {4999, "Grade 7"}, {4000, "Grade 7"}, {3500, "Grade 8"}, {3499, "Grade 9"},
    };
    for (const auto& [hundredths, grade] : bands)
        EXPECT_EQ(gradeBand(hundredths), QString::fromUtf8(grade)) << hundredths;
}

} // namespace
} // namespace velmora::app
