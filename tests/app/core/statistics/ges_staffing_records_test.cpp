// The staffing records: the readiness preview from staff rows, one staff member's record, and the
// export names.
#include "app/core/statistics/ges_export_names.h"
#include "app/core/statistics/ges_staffing_detail.h"
#include "app/core/statistics/ges_staffing_statistics.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::app::statistics {
namespace {

// An undefined profile leaves the staff_profiles key out, while null or an empty list is stored
// under it, so the cases can tell an absent key from an empty one. An undefined id has the same
// effect, because QJsonObject keeps no undefined values.
QJsonObject staffRow(const QJsonValue& id, const QJsonValue& role, const QJsonValue& profile) {
    QJsonObject row{{"id", id}, {"full_name", "Staff"}, {"role", role}};
    if (!profile.isUndefined())
        row.insert("staff_profiles", profile);
    return row;
}

QJsonObject profile(const QJsonValue& status, const QJsonValue& qualification) {
    return {{"status", status}, {"qualification", qualification}};
}

// Each row is counted alone, so every counter must come out as 0 or 1 and a failure points to one
// rule. A member without a profile counts twice, as a missing profile and as a missing
// qualification; a profile with a blank or null qualification counts only as the latter.
TEST(GesStaffingStatisticsTest, WhoIsCountedAndWhatTheyLack) {
    struct Case {
        const char* what;
        QJsonObject row;
        int staff, missingQualification, missingProfile, recorded;
    };
    // The expected numbers follow the order staff, missing qualification, missing profile,
    // recorded. Only an inactive status or an absent or empty id takes a row out of the count. "
    // Inactive " is excluded too, so the status is compared trimmed and without regard to case,
    // while a null status or on_leave still counts.
    const QList<Case> cases{
        {"a profile with a qualification", staffRow("a", "teacher", profile("active", "B.Ed")), 1,
         0, 0, 1},
        {"no profile at all", staffRow("a", "teacher", QJsonValue::Undefined), 1, 1, 1, 0},
        {"a null profile", staffRow("a", "teacher", QJsonValue::Null), 1, 1, 1, 0},
        {"an empty profile list", staffRow("a", "teacher", QJsonArray()), 1, 1, 1, 0},
        {"a profile in a list", staffRow("a", "teacher", QJsonArray{profile("active", "Dip")}), 1,
         0, 0, 1},
        {"a qualification of spaces", staffRow("a", "teacher", profile("active", "   ")), 1, 1, 0,
         0},
        {"a null qualification", staffRow("a", "teacher", profile("active", QJsonValue::Null)), 1,
         1, 0, 0},
        {"no status", staffRow("a", "teacher", profile(QJsonValue::Null, "Dip")), 1, 0, 0, 1},
        {"on leave", staffRow("a", "teacher", profile("on_leave", "Dip")), 1, 0, 0, 1},
        {"inactive", staffRow("a", "teacher", profile("inactive", "Dip")), 0, 0, 0, 0},
        {"inactive with blanks", staffRow("a", "teacher", profile(" Inactive ", "Dip")), 0, 0, 0,
         0},
        {"an empty id", staffRow("", "teacher", profile("active", "Dip")), 0, 0, 0, 0},
        {"no id", staffRow(QJsonValue::Undefined, "teacher", profile("active", "Dip")), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const GesStaffingStatistics statistics = GesStaffingStatistics::fromRows({c.row});
        EXPECT_EQ(statistics.staffCount, c.staff) << c.what;
        EXPECT_EQ(statistics.missingQualification, c.missingQualification) << c.what;
        EXPECT_EQ(statistics.missingHrProfiles, c.missingProfile) << c.what;
        EXPECT_EQ(statistics.qualificationsRecorded, c.recorded) << c.what;
    }
}

// Of the six rows, the second "a" is a repeat and "e" is inactive, which leaves a, b, c and d, so
// 4 staff. Qualifications are recorded for a and b and missing for c (no profile) and d (empty
// text), so 2 + 2 = 4.
TEST(GesStaffingStatisticsTest, RolesInTheOrderFirstMetAndRepeatedRowsOnce) {
    const QJsonArray rows{staffRow("a", "teacher", profile("active", "Dip")),
                          staffRow("b", "school_admin", profile("active", "Dip")),
                          staffRow("a", "teacher", profile("active", "Dip")),
                          staffRow("c", "teacher", QJsonValue::Undefined),
                          staffRow("d", QJsonValue::Null, profile("active", "")),
                          staffRow("e", "class_teacher", profile("inactive", "Dip"))};
    const GesStaffingStatistics statistics = GesStaffingStatistics::fromRows(rows);
    EXPECT_EQ(statistics.staffCount, 4);
    EXPECT_EQ(statistics.qualificationsRecorded + statistics.missingQualification,
              statistics.staffCount);
    // The list is compared in order: "a" brings teacher first, "b" brings school_admin, and "d",
    // whose role is null, falls under unknown. "c" raises teacher to 2 without moving it, and
    // class_teacher is absent because its only holder is inactive.
    const QList<QPair<QString, int>> roles{{"teacher", 2}, {"school_admin", 1}, {"unknown", 1}};
    EXPECT_EQ(statistics.roleCounts, roles);
}

// A record joins two sources: the staff row gives the name, role and qualification, and the
// optional classification gives the gender, training and reporting level. Text from both is
// trimmed.
TEST(GesStaffingDetailTest, OneRecordFromTheStaffRowAndItsClassification) {
    const QJsonObject row{{"id", "u1"},
                          {"full_name", "  Ama Mensah "},
                          {"role", "teacher"},
                          {"staff_profiles", QJsonArray{profile("active", " B.Ed. ")}}};
    const QJsonObject details{
        {"gender", " female"}, {"teacher_training_status", "trained"}, {"reporting_level", "JHS"}};
    const GesStaffingDetail record = GesStaffingDetail::fromRow(row, details);
    EXPECT_EQ(record.id, "u1");
    EXPECT_EQ(record.fullName, "Ama Mensah");
    EXPECT_EQ(record.gender, "female");
    EXPECT_EQ(record.qualification, "B.Ed.");
    EXPECT_TRUE(record.isReady());

    const GesStaffingDetail bare = GesStaffingDetail::fromRow(
        {{"id", "u2"}, {"full_name", "  "}, {"staff_profiles", profile("active", "  ")}},
        std::nullopt);
    EXPECT_EQ(bare.fullName, "Unnamed staff");
    EXPECT_EQ(bare.role, "unknown");
    EXPECT_FALSE(bare.gender);
    EXPECT_FALSE(bare.teacherTrainingStatus);
    EXPECT_FALSE(bare.reportingLevel);
    EXPECT_FALSE(bare.qualification) << "a qualification of spaces is missing";
    EXPECT_FALSE(bare.isReady());
}

// The choice falls through in steps: the selected id if it is listed, then the year marked
// is_current, then the first in the list, and an empty id when there are no years.
TEST(GesExportNamesTest, TheSelectedYearStaysWhileItIsListed) {
    const QJsonArray years{QJsonObject{{"id", "y3"}, {"name", "2027/2028"}},
                           QJsonObject{{"id", "y2"}, {"name", "2026/2027"}, {"is_current", true}},
                           QJsonObject{{"id", "y1"}, {"name", "2025/2026"}}};
    // y1 is neither the first nor the current year, so only the selection itself can produce it.
    EXPECT_EQ(selectedYearId(years, "y1"), "y1");
    EXPECT_EQ(selectedYearId(years, ""), "y2") << "the current year first";
    EXPECT_EQ(selectedYearId(years, "gone"), "y2") << "a year that disappeared";
    // Leaving out years[1] removes the one current year, which forces the last step, the first
    // entry.
    EXPECT_EQ(selectedYearId(QJsonArray{years[0], years[2]}, "gone"), "y3") << "else the first";
    EXPECT_EQ(selectedYearId({}, "y1"), "");
}

// A year with a null name and an id that is not listed give the same text, so a file name can
// always be built from the result.
TEST(GesExportNamesTest, YearNamesAndFileNames) {
    const QJsonArray years{QJsonObject{{"id", "y1"}, {"name", "2025/2026"}},
                           QJsonObject{{"id", "y2"}, {"name", QJsonValue::Null}}};
    EXPECT_EQ(exportYearName(years, "y1"), "2025/2026");
    EXPECT_EQ(exportYearName(years, "y2"), "Unknown year");
    EXPECT_EQ(exportYearName(years, "gone"), "Unknown year");
    EXPECT_EQ(exportYearName(years, ""), "Unknown year");
    EXPECT_EQ(enrolmentFileName("2025/2026"), "Velmora_GES_Enrolment_2025-2026.xlsx");
    EXPECT_EQ(staffingFileName("Unknown year"), "Velmora_GES_Staffing_Unknown_year.xlsx");
    // A slash becomes a hyphen; dots, backslashes, colons and spaces become underscores. Here ".."
    // gives "__", "/" gives "-", and "\" and ":" give "_" each, so no path separator is left in
    // the name.
    EXPECT_EQ(staffingFileName("../2026\\27:x"), "Velmora_GES_Staffing___-2026_27_x.xlsx");
}

} // namespace
} // namespace velmora::app::statistics
