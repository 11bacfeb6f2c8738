// How the staff HR page reads backend rows: labels, the directory filters, the counters and the
// day's attendance, as tables of rows the backend may send.
#include "app/core/staff/staff_hr_rules.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace velmora::app::staff::staff_hr;

namespace {

// Checks how raw backend rows become what the staff page shows: labels, filtered staff lists,
// counters, attendance and leave texts. Rows are written as JSON text and parsed by json and rows,
// so a case can hold null, a list or a map exactly where the backend might send one. The rules are
// plain functions of their arguments, with the day passed in, so the results do not depend on the
// clock.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QJsonArray rows(std::initializer_list<const char*> texts) {
    QJsonArray array;
    for (const char* text : texts)
        array.append(json(text));
    return array;
}

// Names of the rows that pass, in their order.
QString namesOf(const QList<QJsonObject>& shown) {
    // The names are joined in list order, so the comparison also catches a filter that reorders
    // the rows.
    QStringList names;
    for (const QJsonObject& row : shown)
        names.append(row.value(QStringLiteral("full_name")).toString());
    return names.join(QLatin1Char(','));
}

} // namespace

// Words are split at underscores, capitalised and joined with spaces, so "a__b" has three parts
// and its empty middle one leaves two spaces. Fallbacks differ by rule: an empty status stays
// empty, an empty role reads "Staff" and a blank name gives the letter S.
TEST(StaffHrLabels, StatusEmploymentRoleAndAvatar) {
    struct Case {
        // The four rules share one signature, which lets a single table hold cases for all of
        // them.
        QString (*rule)(const QString&);
        const char* input;
        const char* expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {&statusLabel, "on_leave", "On Leave"},
             {&statusLabel, "pending", "Pending"},
             {&statusLabel, "a__b", "A  B"}, // an empty part stays empty
             {&statusLabel, "", ""},
             {&employmentLabel, "full_time", "Full-time"},
             {&employmentLabel, "part_time", "Part-time"},
             {&employmentLabel, "volunteer", "Volunteer"},
             {&employmentLabel, "casual_staff", "Casual Staff"}, // outside the four offered
             {&roleLabel, "class_teacher", "Class Teacher"},
             {&roleLabel, "", "Staff"},
             {&avatarLetter, "  ama", "A"},
             {&avatarLetter, "   ", "S"}})
        EXPECT_EQ(c.rule(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(StaffHrLabels, ProfileReadAsMapOrListWithDefaults) {
    // A null name and a null profile must read like a new, ordinary member of staff: active and
    // full-time.
    const QJsonObject none = json(R"({"id":"1","full_name":null,"staff_profiles":null})");
    EXPECT_EQ(displayName(none), QStringLiteral("Staff member"));
    EXPECT_EQ(profileStatus(none), QStringLiteral("active"));
    EXPECT_EQ(employmentType(none), QStringLiteral("full_time"));
    // The joined profile may arrive as one map or as a list holding it, and both must read the
    // same.
    for (const char* text : {R"({"staff_profiles":{"status":"on_leave","staff_code":"T1"}})",
                             R"({"staff_profiles":[{"status":"on_leave","staff_code":"T1"}]})"}) {
        EXPECT_EQ(profileStatus(json(text)), QStringLiteral("on_leave")) << text;
        EXPECT_EQ(profileText(json(text), QStringLiteral("staff_code")), QStringLiteral("T1"));
    }
    // An empty list, or one whose first item is no map, falls back to the default instead of
    // failing.
    EXPECT_EQ(profileStatus(json(R"({"staff_profiles":[]})")), QStringLiteral("active"));
    EXPECT_EQ(profileStatus(json(R"({"staff_profiles":["x"]})")), QStringLiteral("active"));
}

// A row must pass both the search and the status filter. The letter "o" also occurs in Esi Owusu
// and Ama Boateng, but with status "inactive" only Kojo Asare remains. An empty status works like
// "all" and filters nothing.
TEST(StaffHrDirectory, SearchAndStatusFilter) {
    // Kojo has the role teacher and Esi class_teacher, yet neither has that word in a name, code
    // or job title. This is what lets the "teacher" search show that roles are left out.
    const QJsonArray staff = rows({
        R"({"full_name":"Yaw Mensah","role":"teacher",
            "staff_profiles":{"staff_code":"T-07","job_title":"Science teacher","status":"active"}})",
        R"({"full_name":"Esi Owusu","role":"class_teacher",
            "staff_profiles":[{"staff_code":"C-02","status":"on_leave"}]})",
        R"({"full_name":"Ama Boateng","role":"school_admin","staff_profiles":null})",
        R"({"full_name":"Kojo Asare","role":"teacher",
            "staff_profiles":{"job_title":"Bursar","status":"inactive"}})",
    });
    struct Case {
        const char* search;
        const char* status;
        const char* shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", "all", "Yaw Mensah,Esi Owusu,Ama Boateng,Kojo Asare"},
             {"", "", "Yaw Mensah,Esi Owusu,Ama Boateng,Kojo Asare"},
             {"  MENSAH ", "all", "Yaw Mensah"},       // case and surrounding spaces ignored
             {"t-0", "all", "Yaw Mensah"},             // inside the staff code
             {"burs", "all", "Kojo Asare"},            // inside the job title
             {"teacher", "all", "Yaw Mensah"},         // a job title, not a role
             {"school_admin", "all", ""},              // roles are not searched
             {"", "active", "Yaw Mensah,Ama Boateng"}, // no profile counts as active
             {"", "on_leave", "Esi Owusu"},
             {"", "inactive", "Kojo Asare"},
             {"o", "inactive", "Kojo Asare"},
             {"nobody", "all", ""}})
        EXPECT_EQ(
            namesOf(filteredStaff(staff, QString::fromUtf8(c.search), QString::fromUtf8(c.status))),
            QString::fromUtf8(c.shown))
            << "search \"" << c.search << "\", status " << c.status;
}

// Of the four staff rows two count as active: the one with status active and the one without a
// profile.
TEST(StaffHrCounters, ActiveStaffAndLeaveOnTheDay) {
    const QDate today(2026, 3, 10);
    const QJsonArray staff =
        rows({R"({"staff_profiles":null})", R"({"staff_profiles":{"status":"active"}})",
              R"({"staff_profiles":[{"status":"on_leave"}]})",
              R"({"staff_profiles":{"status":"inactive"}})"});
    // The field "current" looks at the dates alone, with both ends included, so a leave ending
    // today still counts. The status matters only for the counters: the rejected row is current
    // but adds to neither. A date that is null or cannot be read makes the leave not current.
    struct Case {
        const char* row;
        bool current;
        int approvedNow;
        int pending;
    };
    for (const Case& c : std::initializer_list<Case>{
             {R"({"status":"approved","start_date":"2026-03-09","end_date":"2026-03-10"})", true, 1,
              0},
             {R"({"status":"approved","start_date":"2026-03-10","end_date":"2026-03-10"})", true, 1,
              0},
             {R"({"status":"approved","start_date":"2026-03-11","end_date":"2026-03-12"})", false,
              0, 0},
             {R"({"status":"approved","start_date":"2026-03-01","end_date":"2026-03-09"})", false,
              0, 0},
             {R"({"status":"approved","start_date":"2026-03-01","end_date":"soon"})", false, 0, 0},
             {R"({"status":"approved","start_date":null,"end_date":"2026-03-20"})", false, 0, 0},
             {R"({"status":"pending","start_date":"2026-03-09","end_date":"2026-03-12"})", true, 0,
              1},
             {R"({"status":"rejected","start_date":"2026-03-09","end_date":"2026-03-12"})", true, 0,
              0}}) {
        const QJsonObject row = json(c.row);
        EXPECT_EQ(leaveIsCurrent(row, today), c.current) << c.row;
        // The third staff row has the status on_leave, yet onLeaveNow is 0 for a rejected record.
        // That counter comes from the leave records and not from the profiles.
        const Counters counters = countersOf(staff, QJsonArray{row}, today);
        EXPECT_EQ(counters.total, 4);
        EXPECT_EQ(counters.active, 2);
        EXPECT_EQ(counters.onLeaveNow, c.approvedNow) << c.row;
        EXPECT_EQ(counters.pendingLeave, c.pending) << c.row;
    }
}

// A person with no row for the day and one whose stored status is unknown are shown alike, as
// not_marked.
TEST(StaffHrAttendance, ShownStatusAndDayCounts) {
    const QJsonArray day = rows({R"({"staff_user_id":"a","status":"present"})",
                                 R"({"staff_user_id":"b","status":"late"})",
                                 R"({"staff_user_id":"c","status":"sleeping"})",
                                 R"({"staff_user_id":"d","status":"absent"})",
                                 R"({"staff_user_id":"e","status":"present"})"});
    struct Case {
        const char* staff;
        const char* shown;
    };
    for (const Case& c : std::initializer_list<Case>{{"a", "present"},
                                                     {"b", "late"},
                                                     {"c", "not_marked"}, // not one of the six
                                                     {"z", "not_marked"}})
        EXPECT_EQ(shownAttendance(day, QString::fromUtf8(c.staff)), QString::fromUtf8(c.shown))
            << c.staff;
    // Counts the rows of the day with exactly this status: "a" and "e" are present, which makes 2.
    EXPECT_EQ(attendanceCount(day, QStringLiteral("present")), 2);
    EXPECT_EQ(attendanceCount(day, QStringLiteral("absent")), 1);
    EXPECT_EQ(attendanceCount(QJsonArray(), QStringLiteral("present")), 0);
}

// The period joins the capitalised leave type with the two dates as they were sent, without
// turning them into another date format.
TEST(StaffHrLeave, NamePeriodAndStatusOfARecord) {
    const QJsonObject full =
        json(R"({"leave_type":"sick","start_date":"2026-03-10","end_date":"2026-03-12",
                 "status":"approved","school_users":{"full_name":"Esi Owusu"}})");
    EXPECT_EQ(leaveStaffName(full), QStringLiteral("Esi Owusu"));
    EXPECT_EQ(leavePeriod(full), QStringLiteral("Sick · 2026-03-10 → 2026-03-12"));
    EXPECT_EQ(leaveStatus(full), QStringLiteral("approved"));

    // Here the joined user is a list. Unlike the staff profile, which may be read from a list, the
    // user is accepted only as a map, so the default name is shown. The missing type reads "Leave"
    // and the missing status "pending".
    const QJsonObject bare = json(R"({"start_date":"2026-03-10","end_date":"2026-03-10",
                                      "school_users":[{"full_name":"Esi"}]})");
    EXPECT_EQ(leaveStaffName(bare), QStringLiteral("Staff member")); // not a single map
    EXPECT_EQ(leaveStaffName(json(R"({"school_users":null})")), QStringLiteral("Staff member"));
    EXPECT_EQ(leavePeriod(bare), QStringLiteral("Leave · 2026-03-10 → 2026-03-10"));
    EXPECT_EQ(leaveStatus(bare), QStringLiteral("pending"));
}
