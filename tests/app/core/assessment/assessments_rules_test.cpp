// The rules of the assessment periods page: key phases, the teacher's periods, the year kept
// after a load, the term preparation texts and the blueprint's start values and row texts.
#include "app/core/assessment/assessments_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace velmora::app::assessment::assessments_rules {
namespace {

// QJsonDocument gives an empty object for text that does not parse or holds an array, so a typo in
// a fixture shows up as missing fields and not as a parse error.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// An object or broken text becomes an empty array here, which would let the isEmpty() checks below
// pass without testing a rule.
QJsonArray jsonArray(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Keeps the order of the rows and gives an empty string for a row without an id, so comparing the
// lists checks order and number as well as content.
QStringList ids(const QJsonArray& rows) {
    QStringList values;
    for (const QJsonValue& row : rows)
        values.append(row.toObject().value(QStringLiteral("id")).toString());
    return values;
}

// The levels sit on both sides of the phase edges, 3 to 4 and 6 to 7. A level of 6.9 is cut to 6
// and stays in Key Phase 3; rounding it to 7 would change both phase and curriculum. A level
// stored as text still counts, and a missing level or a null class gives 0, which falls into the
// lowest phase.
TEST(AssessmentsRules, ClassLevelsGiveTheirKeyPhaseAndCurriculum) {
    struct Case {
        const char* period;
        int level;
        const char* phase;
        const char* curriculum;
    };
    const Case cases[] = {
        {R"({"classes": {"level": 3}})", 3, "Key Phase 2 · B2–B3",
         "Standards-Based Curriculum (SBC)"},
        {R"({"classes": {"level": 4}})", 4, "Key Phase 3 · B4–B6",
         "Standards-Based Curriculum (SBC)"},
        {R"({"classes": {"level": 6.9}})", 6, "Key Phase 3 · B4–B6",
         "Standards-Based Curriculum (SBC)"},
        {R"({"classes": {"level": 7}})", 7, "Key Phase 4 · B7–B9", "Common Core Programme (CCP)"},
        {R"({"classes": {"level": "9"}})", 9, "Key Phase 4 · B7–B9", "Common Core Programme (CCP)"},
        {R"({"classes": {"name": "B?"}})", 0, "Key Phase 2 · B2–B3",
         "Standards-Based Curriculum (SBC)"},
        {R"({"classes": null})", 0, "Key Phase 2 · B2–B3", "Standards-Based Curriculum (SBC)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        // The level read from the period is passed on to both label rules, so a wrong reading can
        // fail all three checks of a case; the trace names the period concerned.
        const int level = classLevel(json(c.period));
        EXPECT_EQ(level, c.level);
        // The labels hold a middle dot and an en dash, so the expected text has to be read as
        // UTF-8.
        EXPECT_EQ(keyPhase(level), QString::fromUtf8(c.phase));
        EXPECT_EQ(curriculum(level), QString::fromUtf8(c.curriculum));
    }
}

// An unknown status and an empty one both fall back to the same neutral text, so the page has
// something to show for a status it does not know.
TEST(AssessmentsRules, StatusesAreExplainedAndAnUnknownOneAsksForReview) {
    EXPECT_EQ(statusExplanation(QStringLiteral("open")), QStringLiteral("Marks can be entered"));
    EXPECT_EQ(statusExplanation(QStringLiteral("submitted")),
              QStringLiteral("Waiting for admin approval"));
    EXPECT_EQ(statusExplanation(QStringLiteral("approved")), QStringLiteral("Ready for reporting"));
    EXPECT_EQ(statusExplanation(QStringLiteral("archived")), QStringLiteral("Review status"));
    EXPECT_EQ(statusExplanation(QString()), QStringLiteral("Review status"));
}

// A period matches when class, subject and the year inside its embedded term all agree with one
// assignment. The rejected rows each break just one of these, so leaving out a single comparison
// lets a named row through.
TEST(AssessmentsRules, ATeacherSeesOnlyThePeriodsOfTheirScopes) {
    const QJsonArray periods = jsonArray(R"([
        {"id": "own", "class_id": "c1", "subject_id": "s1", "terms": {"academic_year_id": "y1"}},
        {"id": "other subject", "class_id": "c1", "subject_id": "s2", "terms": {"academic_year_id": "y1"}},
        {"id": "other year", "class_id": "c1", "subject_id": "s1", "terms": {"academic_year_id": "y2"}},
        {"id": "no year", "class_id": "c1", "subject_id": "s1", "terms": {"name": "Term 1"}},
        {"id": "no term", "class_id": "c1", "subject_id": "s1", "terms": null},
        {"id": "own again", "class_id": "c1", "subject_id": "s1", "terms": {"academic_year_id": "y1"}}
    ])");
    const QJsonArray assignments =
        jsonArray(R"([{"class_id": "c1", "subject_id": "s1", "academic_year_id": "y1"}])");
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    // Both matching periods stay, in their first order.
    EXPECT_EQ(ids(periodsInScopes(periods, assignments)),
              (QStringList{QStringLiteral("own"), QStringLiteral("own again")}));
    // A teacher without assignments sees nothing; an empty list must not be taken to mean "no
    // filter".
    EXPECT_TRUE(periodsInScopes(periods, QJsonArray()).isEmpty());
    // An assignment without a year never reaches a period without one.
    EXPECT_TRUE(periodsInScopes(periods, jsonArray(R"([{"class_id": "c1", "subject_id": "s1"}])"))
                    .isEmpty());

    // The year filter looks only at the embedded term's year, whatever the class or subject.
    // Without a chosen year it filters nothing, so all six rows come back, even the two that have
    // no year.
    EXPECT_EQ(ids(periodsOfYear(periods, QStringLiteral("y2"))),
              QStringList{QStringLiteral("other year")});
    EXPECT_EQ(periodsOfYear(periods, std::nullopt).size(), periods.size());
}

// The order of choice is the previous year if still listed, then the first current one, then the
// first row. Two years are marked current here, and y2 wins over y1 by its place in the list.
TEST(AssessmentsRules, ALoadKeepsTheChosenYearWhileItExists) {
    const QJsonArray years = jsonArray(R"([
        {"id": "y3", "name": "2027/2028", "is_current": false},
        {"id": "y2", "name": "2026/2027", "is_current": true},
        {"id": "y1", "name": "2025/2026", "is_current": true}
    ])");
    struct Case {
        QJsonArray years;
        std::optional<QString> previous;
        std::optional<QString> settled;
    };
    // The row y8 has no is_current and counts as not current; otherwise it would beat y9, which is
    // chosen only for being first. With no years at all even a previous choice is dropped, so no
    // stale id stays selected.
    const Case cases[] = {
        {years, QStringLiteral("y1"), QStringLiteral("y1")},
        {years, QStringLiteral("gone"), QStringLiteral("y2")},
        {years, std::nullopt, QStringLiteral("y2")},
        {jsonArray(R"([{"id": "y9", "is_current": false}, {"id": "y8"}])"), std::nullopt,
         QStringLiteral("y9")},
        {QJsonArray(), QStringLiteral("y1"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settledYear(c.years, c.previous), c.settled)
            << c.previous.value_or(QStringLiteral("none")).toStdString();
}

// Scheme b wins over a, which comes earlier but is no 30/70 scheme, and over c, which is one but
// comes later.
TEST(AssessmentsRules, ANewPeriodStartsOnTheFirstThirtySeventyScheme) {
    EXPECT_EQ(preferredScheme(jsonArray(
                  R"([{"id": "a", "name": "Mocks"}, {"id": "b", "name": "Standard 30/70"},
                      {"id": "c", "name": "Other 30/70"}])")),
              QStringLiteral("b"));
    // Without a 30/70 name the first scheme is taken, and a row without a name does no harm. An
    // empty list gives no choice instead of an empty id.
    EXPECT_EQ(preferredScheme(jsonArray(R"([{"id": "a", "name": "Mocks"}, {"id": "b"}])")),
              QStringLiteral("a"));
    EXPECT_EQ(preferredScheme(QJsonArray()), std::nullopt);
}

// Counts are put into the sentences unchanged, and a zero is written out too: the sentence about
// unassigned subjects stays even when there are none.
TEST(AssessmentsRules, TermPreparationWritesTheCountsAsTheBackendGivesThem) {
    EXPECT_EQ(previewQuestion(json(R"({"missing": 3, "existing": 12, "unassigned": 0})")),
              QStringLiteral("3 missing periods will be created.\n12 existing periods will be "
                             "preserved.\n\n0 active class subjects have no active teacher "
                             "assignment. Administrators can enter their marks; assign teachers "
                             "to give them access."));
    EXPECT_EQ(preparedMessage(json(R"({"created": 0, "existing": 15})")),
              QStringLiteral("0 assessment periods created. 15 existing periods preserved."));
}

TEST(AssessmentsRules, ABlueprintStartsFromItsStoredValuesOrTheDefaults) {
    // No stored blueprint at all gives the defaults. The numbers are already texts for the input
    // fields: minutes without decimals, marks with at least one.
    const BlueprintStart fresh = blueprintStart(std::nullopt);
    EXPECT_EQ(fresh.purpose, QStringLiteral("Assessment of Learning"));
    EXPECT_EQ(fresh.mode, QStringLiteral("End-of-Term Examination"));
    EXPECT_EQ(fresh.duration, QStringLiteral("90"));
    EXPECT_EQ(fresh.totalMarks, QStringLiteral("70.0"));
    EXPECT_TRUE(fresh.curriculumVersion.isEmpty());
    EXPECT_TRUE(fresh.rows.isEmpty());

    // Stored values replace the defaults. Minutes are cut, so 45.5 becomes "45", the whole number
    // the minutes field accepts; 50 marks become "50.0", and a null curriculum version becomes an
    // empty text.
    const BlueprintStart stored = blueprintStart(json(
        R"({"purpose": "Assessment for Learning", "mode": "Class Test", "duration_minutes": 45.5,
            "total_marks": 50, "curriculum_version": null, "teacher_notes": "Week 4",
            "assessment_blueprint_items": [{"id": "i1"}]})"));
    EXPECT_EQ(stored.purpose, QStringLiteral("Assessment for Learning"));
    EXPECT_EQ(stored.mode, QStringLiteral("Class Test"));
    EXPECT_EQ(stored.duration, QStringLiteral("45"));
    EXPECT_EQ(stored.totalMarks, QStringLiteral("50.0"));
    EXPECT_TRUE(stored.curriculumVersion.isEmpty());
    EXPECT_EQ(stored.teacherNotes, QStringLiteral("Week 4"));
    EXPECT_EQ(stored.rows.size(), 1);
    // Marks stored as text are read as a number and written again, so "12.50" loses its last zero.
    EXPECT_EQ(blueprintStart(json(R"({"total_marks": "12.50"})")).totalMarks,
              QStringLiteral("12.5"));
}

// A null or absent code gets a placeholder, while an empty string is kept as it is, which leaves a
// bare separator. Separators stay when the parts around them are missing, and missing marks read
// "0" where stored marks of 2 read "2.0".
TEST(AssessmentsRules, CoverageRowsShowTheirCodesAndMarks) {
    struct Case {
        const char* row;
        const char* heading;
        const char* line;
    };
    const Case cases[] = {
        {R"({"strand": "Number", "sub_strand": "Fractions", "content_standard_code": "B7.1.2",
             "indicator_code": "B7.1.2.1", "item_type": "Short answer", "cognitive_level": "Apply",
             "marks": 2})",
         "B7.1.2 · B7.1.2.1", "Number · Fractions · Short answer · Apply · 2.0 mark(s)"},
        {R"({"content_standard_code": null, "marks": 1.5})", "No standard code · No indicator code",
         " ·  ·  ·  · 1.5 mark(s)"},
        {R"({"content_standard_code": "", "indicator_code": ""})", " · ", " ·  ·  ·  · 0 mark(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(coverageHeading(json(c.row)), QString::fromUtf8(c.heading));
        EXPECT_EQ(coverageLine(json(c.row)), QString::fromUtf8(c.line));
    }
    // The second "CP" and the number 4 are left out, and the rest keep the order in which they
    // first appear.
    EXPECT_EQ(competenceCodes(json(R"({"core_competences": ["CP", "DL", "CP", 4]})")),
              (QStringList{QStringLiteral("CP"), QStringLiteral("DL")}));
}

// Qt's own number parsing accepts "inf" and "nan", so finiteness needs a check of its own. Spaces
// around a number are allowed.
TEST(AssessmentsRules, TypedNumbersMustBeFiniteAndMinutesWhole) {
    EXPECT_EQ(typedNumber(QStringLiteral(" 2 ")), 2.0);
    EXPECT_EQ(typedNumber(QStringLiteral("inf")), std::nullopt);
    EXPECT_EQ(typedNumber(QStringLiteral("nan")), std::nullopt);
    EXPECT_EQ(typedNumber(QStringLiteral("two")), std::nullopt);
    EXPECT_EQ(typedWholeNumber(QStringLiteral("45")), 45);
    // Typed minutes with a fraction are refused and not cut, unlike the stored 45.5 in the
    // blueprint test. Empty input gives no value, not zero.
    EXPECT_EQ(typedWholeNumber(QStringLiteral("45.5")), std::nullopt);
    EXPECT_EQ(typedWholeNumber(QString()), std::nullopt);
}

} // namespace
} // namespace velmora::app::assessment::assessments_rules
