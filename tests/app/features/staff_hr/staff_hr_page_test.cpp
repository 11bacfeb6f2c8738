// The staff HR page against the local backend, worked as an administrator does: HR profiles,
// daily staff attendance and the leave register; and what a teacher is kept from.
#include "app/core/common/my_school.h"
#include "app/core/staff/staff_hr_service.h"
#include "tests/app/features/staff_hr/staff_hr_page_driver.h"
#include "tests/support/dialog_keys.h"
#include "tests/support/page_helpers.h"
#include "tests/support/qt_printers.h"
#include "tests/support/school_fixture.h"
#include "tests/support/test_backend.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_finder.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Gives a day as the page prints it, with two digits for the day and a short month name: 9 March
// 2026 becomes "09 Mar 2026". showsExactly compares whole texts, so the format has to match the
// page's letter for letter.
QString shownDay(QDate day) {
    return day.toString(QStringLiteral("dd MMM yyyy"));
}

// An empty result gives an empty object, whose values are undefined. On such a value toString()
// gives an empty string and isNull() is false, so a missing row can be told from a row whose
// column holds null.
QJsonObject firstRow(const QString& query, const QStringList& parameters) {
    const QJsonArray rows = TestBackend::get().sql(query, parameters);
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

// Reads the row past the page, straight from the table. The dates are cast to text so that they
// compare as ISO strings such as "2019-09-02", and every column named in profileTexts has to be
// selected here.
QJsonObject storedProfile(const QString& staffUserId) {
    return firstRow(
        QStringLiteral(
            "SELECT staff_code, job_title, department, employment_type, status, phone, address, "
            "qualification, emergency_contact_name, emergency_contact_phone, notes, "
            "date_of_joining::text AS joined, contract_start::text AS contract_start, "
            "contract_end::text AS contract_end "
            "FROM public.staff_profiles WHERE staff_user_id = $1::uuid"),
        {staffUserId});
}

// The day's stored statuses of a school as "name:status" in name order.
QString storedAttendance(const QString& schoolId, QDate day) {
    // The fixed name order makes the joined text independent of the order of marking, so one
    // comparison checks names, statuses and the number of rows together. Two marks read as "Esi
    // Owusu:leave,Yaw Mensah:present".
    const QJsonArray rows = TestBackend::get().sql(
        QStringLiteral("SELECT u.full_name || ':' || a.status AS entry "
                       "FROM public.staff_attendance a JOIN public.school_users u "
                       "ON u.id = a.staff_user_id WHERE a.school_id = $1::uuid "
                       "AND a.attendance_date = $2::date ORDER BY u.full_name"),
        {schoolId, day.toString(Qt::ISODate)});
    QStringList entries;
    for (const QJsonValue& row : rows)
        entries.append(row.toObject().value(QStringLiteral("entry")).toString());
    // A day without marks gives an empty string.
    return entries.join(QLatin1Char(','));
}

// The count is cast to text because toString() on a JSON number would give an empty string.
// count(*) yields a row even for a school without leave, so "0" really means that nothing is
// stored.
QString leaveCount(const QString& schoolId) {
    return firstRow(QStringLiteral("SELECT count(*)::text AS n FROM public.staff_leave "
                                   "WHERE school_id = $1::uuid"),
                    {schoolId})
        .value(QStringLiteral("n"))
        .toString();
}

// The editor's text fields with what the test types into them and the column they are kept in.
struct TextField {
    const char* label;
    const char* value;
    // Must be a column that storedProfile selects; any other name would read as an empty string
    // and fail the comparison.
    const char* column;
};

// One table drives typing, the check of the stored row, the check of the reopened editor and the
// blanking. A new text field therefore needs only a row here and its column in storedProfile's
// query.
constexpr TextField profileTexts[] = {
    {"Staff code", "KB-014", "staff_code"},
    {"Job title", "Science teacher", "job_title"},
    {"Department", "Sciences", "department"},
    {"Phone", "+233 24 555 0101", "phone"},
    {"Qualification", "B.Ed. Science", "qualification"},
    {"Address", "House 12, Adum, Kumasi", "address"},
    {"Emergency contact name", "Akua Boateng", "emergency_contact_name"},
    {"Emergency contact phone", "+233 20 555 0199", "emergency_contact_phone"},
    {"HR notes", "Leads the science club", "notes"},
};

// Tries single-line fields first, then multi-line ones by accessible name. The fallback text keeps
// a field that was not found apart from one that is there but empty.
QString fieldText(QWidget* root, const QString& label) {
    if (QLineEdit* edit = fieldLabelled(root, label))
        return edit->text();
    for (QPlainTextEdit* edit : root->findChildren<QPlainTextEdit*>()) {
        // Hidden editors are passed over, so that the text comes from the field the user sees.
        if (edit->accessibleName() == label && edit->isVisible())
            return edit->toPlainText();
    }
    return QStringLiteral("(no field)");
}

// Takes one school through a discarded edit, a full save, a reopened editor, blanked texts, a
// refused change to the administrator's own status and a narrow window. Each stage starts from
// what the one before it stored, so their order matters.
TEST(StaffHrPage, AnAdministratorEditsEveryProfileField) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
    StaffHrPageDriver page(hill.school.admin);
    ASSERT_EQ(page.open(), QStringLiteral("/staff"));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Staff & HR")));
    // The two accounts are the administrator "Head Hill School" and the teacher "Kofi Boateng",
    // and both count as active before any profile is edited.
    EXPECT_EQ(page.counter(QStringLiteral("Total staff accounts")), QStringLiteral("2"));
    EXPECT_EQ(page.counter(QStringLiteral("Active staff")), QStringLiteral("2"));
    // The entry of a profile nobody has filled in: a placeholder for the code, the role where the
    // job title would stand, and the default employment type.
    EXPECT_TRUE(page.showsExactly(QStringLiteral("No staff code · Teacher · Full-time")));

    // "Cancel" keeps everything as it was.
    ASSERT_TRUE(
        page.clickInEntry(QStringLiteral("Kofi Boateng"), QStringLiteral("Edit HR profile")));
    ASSERT_TRUE(waitUntil(
        [&] { return page.showsExactly(QStringLiteral("Staff profile · Kofi Boateng")); }));
    ASSERT_TRUE(page.type(QStringLiteral("Staff code"), QStringLiteral("DISCARDED")));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Cancel")));
    // The editor counts as closed once its save button is gone. Waiting for that keeps the next
    // "Edit HR profile" click from meeting the old editor.
    ASSERT_TRUE(waitUntil([&] { return !page.showsExactly(QStringLiteral("Save profile")); }));
    // isNull() is true only for a column that is there and holds null, so this also shows that the
    // teacher has a profile row.
    EXPECT_TRUE(storedProfile(hill.teacher.userId).value(QStringLiteral("staff_code")).isNull());

    ASSERT_TRUE(
        page.clickInEntry(QStringLiteral("Kofi Boateng"), QStringLiteral("Edit HR profile")));
    ASSERT_TRUE(waitUntil([&] { return page.showsExactly(QStringLiteral("Save profile")); }));
    for (const TextField& field : profileTexts)
        ASSERT_TRUE(page.type(QString::fromUtf8(field.label), QString::fromUtf8(field.value)))
            << field.label;
    // Drop-downs are worked by their shown labels while the table keeps codes: "Contract" is
    // stored as "contract" and "On leave" as "on_leave", as checked below.
    ASSERT_TRUE(
        page.choose(page.dropDown(QStringLiteral("Employment type")), QStringLiteral("Contract")));
    ASSERT_TRUE(page.choose(page.dropDown(QStringLiteral("Employment status")),
                            QStringLiteral("On leave")));
    ASSERT_TRUE(page.pickDate(QStringLiteral("Date of joining"), QDate(2019, 9, 2)));
    ASSERT_TRUE(page.pickDate(QStringLiteral("Contract start"), QDate(2025, 9, 1)));
    ASSERT_TRUE(page.pickDate(QStringLiteral("Contract end"), QDate(2027, 8, 31)));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Save profile")));
    // The message is read first and closed by that; settled() then waits for the reloaded lists.
    // Without that wait the directory checks below could still see the entry from before the save.
    EXPECT_EQ(page.snack(), QStringLiteral("Staff profile saved."));
    ASSERT_TRUE(page.settled());

    // Read once after the save, so that all the comparisons below look at the same row.
    const QJsonObject stored = storedProfile(hill.teacher.userId);
    for (const TextField& field : profileTexts)
        EXPECT_EQ(stored.value(QString::fromUtf8(field.column)).toString(),
                  QString::fromUtf8(field.value));
    EXPECT_EQ(stored.value(QStringLiteral("employment_type")).toString(),
              QStringLiteral("contract"));
    EXPECT_EQ(stored.value(QStringLiteral("status")).toString(), QStringLiteral("on_leave"));
    EXPECT_EQ(stored.value(QStringLiteral("joined")).toString(), QStringLiteral("2019-09-02"));
    EXPECT_EQ(stored.value(QStringLiteral("contract_start")).toString(),
              QStringLiteral("2025-09-01"));
    EXPECT_EQ(stored.value(QStringLiteral("contract_end")).toString(),
              QStringLiteral("2027-08-31"));

    // The directory and the editor show what was stored.
    EXPECT_TRUE(page.showsExactly(QStringLiteral("KB-014 · Science teacher · Contract")));
    // The directory writes "On Leave" with a capital L, while the editor's option is "On leave".
    // The match is exact, so the two spellings must not be swapped.
    EXPECT_TRUE(page.showsExactly(QStringLiteral("On Leave")));
    // Down from 2, because a staff member on leave does not count as active.
    EXPECT_EQ(page.counter(QStringLiteral("Active staff")), QStringLiteral("1"));
    ASSERT_TRUE(
        page.clickInEntry(QStringLiteral("Kofi Boateng"), QStringLiteral("Edit HR profile")));
    // The editor is opened anew so that the values below come from the stored profile and not from
    // widgets still holding what was typed.
    ASSERT_TRUE(waitUntil([&] { return page.showsExactly(QStringLiteral("Save profile")); }));
    for (const TextField& field : profileTexts)
        EXPECT_EQ(fieldText(page.root(), QString::fromUtf8(field.label)),
                  QString::fromUtf8(field.value));
    EXPECT_EQ(page.dropDown(QStringLiteral("Employment type"))->currentText(),
              QStringLiteral("Contract"));
    EXPECT_EQ(page.dropDown(QStringLiteral("Employment status"))->currentText(),
              QStringLiteral("On leave"));
    // The same three days that were picked above, now in the page's own format rather than the ISO
    // form of the table.
    for (const char* day : {"02 Sep 2019", "01 Sep 2025", "31 Aug 2027"})
        EXPECT_TRUE(page.showsExactly(QString::fromLatin1(day))) << day;

    // Emptied texts are stored as nothing; the directory then shows "No staff code".
    for (const TextField& field : profileTexts)
        ASSERT_TRUE(page.type(QString::fromUtf8(field.label), QStringLiteral("  ")));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Save profile")));
    EXPECT_EQ(page.snack(), QStringLiteral("Staff profile saved."));
    ASSERT_TRUE(page.settled());
    // Each field was given two spaces rather than nothing, so null here shows that a text of
    // blanks alone also counts as empty.
    EXPECT_TRUE(storedProfile(hill.teacher.userId).value(QStringLiteral("staff_code")).isNull());
    EXPECT_TRUE(storedProfile(hill.teacher.userId).value(QStringLiteral("notes")).isNull());
    // Without a job title the entry falls back to the role, "Teacher". The employment type stays
    // "Contract", since only the texts were blanked.
    EXPECT_TRUE(page.showsExactly(QStringLiteral("No staff code · Teacher · Contract")));

    // An administrator cannot deactivate their own account; nothing is stored.
    ASSERT_TRUE(
        page.clickInEntry(QStringLiteral("Head Hill School"), QStringLiteral("Edit HR profile")));
    ASSERT_TRUE(waitUntil([&] { return page.showsExactly(QStringLiteral("Save profile")); }));
    ASSERT_TRUE(page.choose(page.dropDown(QStringLiteral("Employment status")),
                            QStringLiteral("Inactive")));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Save profile")));
    // Told in the editor, which stays open with the choice made.
    EXPECT_TRUE(waitUntil([&] {
        // The refusal appears as a label in the editor and not in the snack bar, so it is waited
        // for on the page.
        return page.showsExactly(QStringLiteral("You cannot deactivate your own staff account."));
    }));
    EXPECT_EQ(page.dropDown(QStringLiteral("Employment status"))->currentText(),
              QStringLiteral("Inactive"));
    // The choice is still shown in the editor while the row keeps its old status, which shows that
    // the refused save changed nothing.
    EXPECT_EQ(storedProfile(hill.school.admin.userId).value(QStringLiteral("status")).toString(),
              QStringLiteral("active"));
    // The refused save left the editor open, so it has to be closed before the page behind it is
    // checked.
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return !page.showsExactly(QStringLiteral("Save profile")); }));

    // The narrow layout labels the search for small screens and keeps every staff member.
    page.window().resize(700, 900);
    // The new layout appears only after the resize has been handled, hence the wait. The window
    // shrinks from the driver's default width of 1280 to 700.
    EXPECT_TRUE(
        waitUntil([&] { return fieldLabelled(page.root(), QStringLiteral("Search staff")); }));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Kofi Boateng")));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Head Hill School")));
}

// Marks five staff one at a time, then marks groups through the filters, and compares the page's
// counters with the stored rows after each stage. The staff are added before the page opens, so
// its first load already lists them all.
TEST(StaffHrPage, AnAdministratorMarksTheDayOneByOneAndForAll) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
    // Kept in a variable because her user id is needed later to make her profile inactive behind
    // the page's back.
    const StaffAccount esi =
        hill.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Esi Owusu"));
    hill.school.addStaff(QStringLiteral("teacher"), QStringLiteral("Yaw Mensah"));
    hill.school.addStaff(QStringLiteral("school_admin"), QStringLiteral("Ama Darko"));
    // Taken once, so that the page checks and the table queries speak of the same day.
    const QDate today = QDate::currentDate();
    StaffHrPageDriver page(hill.school.admin);
    ASSERT_EQ(page.open(), QStringLiteral("/staff"));
    ASSERT_TRUE(page.clickTab(QStringLiteral("Attendance")));
    EXPECT_TRUE(page.showsExactly(shownDay(today)));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Present: 0 · Absent: 0")));

    struct Mark {
        const char* name;
        const char* status;
        const char* stored;
    };
    // Each of the five statuses is used once, so the counters below show which of them count as
    // present or absent.
    constexpr Mark marks[] = {{"Yaw Mensah", "Present", "present"},
                              {"Kofi Boateng", "Late", "late"},
                              {"Head Hill School", "Absent", "absent"},
                              {"Esi Owusu", "Leave", "leave"},
                              {"Ama Darko", "Excused", "excused"}};
    for (const Mark& mark : marks) {
        const QString name = QString::fromUtf8(mark.name);
        const QString status = QString::fromUtf8(mark.status);
        ASSERT_EQ(page.dropDown(QStringLiteral("Status"), name)->currentText(),
                  QStringLiteral("Not marked"));
        ASSERT_TRUE(page.choose(page.dropDown(QStringLiteral("Status"), name), status))
            << mark.name;
        // The box is looked up again on each try and checked for null, so the wait also copes with
        // an entry that is redrawn while its mark is being saved.
        EXPECT_TRUE(waitUntil([&] {
            QComboBox* box = page.dropDown(QStringLiteral("Status"), name);
            return box && box->currentText() == status;
        })) << mark.name;
        // The next round looks for its drop-down in this list, so the reload has to be over first.
        ASSERT_TRUE(page.settled());
    }
    // Of five marks only "Present" and "Absent" are counted; late, leave and excused add to
    // neither number.
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Present: 1 · Absent: 1")));
    EXPECT_EQ(storedAttendance(hill.school.id, today),
              QStringLiteral("Ama Darko:excused,Esi Owusu:leave,Head Hill School:absent,"
                             "Kofi Boateng:late,Yaw Mensah:present"));

    // "Not marked" sends nothing and removes nothing.
    ASSERT_TRUE(page.choose(page.dropDown(QStringLiteral("Status"), QStringLiteral("Yaw Mensah")),
                            QStringLiteral("Not marked")));
    // The box goes back to the stored status instead of showing a choice that was never sent.
    EXPECT_EQ(page.dropDown(QStringLiteral("Status"), QStringLiteral("Yaw Mensah"))->currentText(),
              QStringLiteral("Present"));
    // Yaw Mensah comes last in name order, so looking at the end of the text is enough to check
    // his mark.
    EXPECT_TRUE(
        storedAttendance(hill.school.id, today).endsWith(QStringLiteral("Yaw Mensah:present")));

    // The directory's search applies here; with nobody listed a mark-all writes nothing.
    ASSERT_TRUE(page.clickTab(QStringLiteral("Staff directory")));
    // Typed on the directory tab but in force on the attendance tab too, as the empty list there
    // shows.
    typeInto(page.root(), QStringLiteral("Search by name, staff code or job title"),
             QStringLiteral("nobody"));
    ASSERT_TRUE(page.clickTab(QStringLiteral("Attendance")));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("No staff are available for attendance.")));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("All absent")));
    EXPECT_EQ(page.snack(), QStringLiteral("No staff match the current filters."));
    // The counters cover the whole day's marks and not just the staff listed: nobody is shown, yet
    // they still read 1 and 1.
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Present: 1 · Absent: 1")));
    ASSERT_TRUE(page.clickTab(QStringLiteral("Staff directory")));
    // The search has to be emptied again, or "All present" would also match nobody.
    typeInto(page.root(), QStringLiteral("Search by name, staff code or job title"), QString());

    ASSERT_TRUE(page.clickTab(QStringLiteral("Attendance")));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("All present")));
    EXPECT_EQ(page.snack(), QStringLiteral("Attendance marked present."));
    ASSERT_TRUE(page.settled());
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Present: 5 · Absent: 0")));
    // Marking all overwrites the earlier marks. There is still one row for each person, and Head
    // Hill School goes from absent to present.
    EXPECT_EQ(storedAttendance(hill.school.id, today),
              QStringLiteral("Ama Darko:present,Esi Owusu:present,Head Hill School:present,"
                             "Kofi Boateng:present,Yaw Mensah:present"));

    // With the status filter on "Inactive" only inactive staff are marked; the rest keep theirs.
    TestBackend::get().sql(QStringLiteral("UPDATE public.staff_profiles SET status = 'inactive' "
                                          "WHERE staff_user_id = $1::uuid RETURNING status"),
                           {esi.userId});
    // The status was changed directly in the table, so the page learns of it only by loading its
    // lists again.
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Refresh")));
    ASSERT_TRUE(page.settled());
    ASSERT_TRUE(page.clickTab(QStringLiteral("Staff directory")));
    ASSERT_TRUE(page.choose(page.dropDown(QStringLiteral("Status")), QStringLiteral("Inactive")));
    ASSERT_TRUE(page.clickTab(QStringLiteral("Attendance")));
    // The directory's status filter carries over to this tab, so an active staff member is no
    // longer listed.
    EXPECT_FALSE(page.showsExactly(QStringLiteral("Kofi Boateng")));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("All absent")));
    EXPECT_EQ(page.snack(), QStringLiteral("Attendance marked absent."));
    ASSERT_TRUE(page.settled());
    // Esi Owusu alone moves from present to absent, which turns 5 and 0 into 4 and 1. The four
    // staff hidden by the filter are still counted.
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Present: 4 · Absent: 1")));
    EXPECT_EQ(storedAttendance(hill.school.id, today),
              QStringLiteral("Ama Darko:present,Esi Owusu:absent,Head Hill School:present,"
                             "Kofi Boateng:present,Yaw Mensah:present"));

    // Another day starts unmarked.
    ASSERT_TRUE(page.pickDate(QStringLiteral("Attendance date"), today.addDays(-1)));
    // The tab draws the new day once its rows are read.
    EXPECT_TRUE(waitUntil([&] { return page.showsExactly(shownDay(today.addDays(-1))); },
                          std::chrono::seconds(15)));
    ASSERT_TRUE(page.settled());
    // Marks belong to one date, so those made for today do not show on the day before.
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Present: 0 · Absent: 0")));
}

// Records three leaves, one for each staff member, then approves, rejects and deletes one each.
// The pending count goes 3, 2, 1, 0, and the later checks rely on exactly these three records.
TEST(StaffHrPage, AnAdministratorRecordsReviewsAndDeletesLeave) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
    hill.school.addStaff(QStringLiteral("class_teacher"), QStringLiteral("Esi Owusu"));
    const QDate today = QDate::currentDate();
    StaffHrPageDriver page(hill.school.admin);
    ASSERT_EQ(page.open(), QStringLiteral("/staff"));
    ASSERT_TRUE(page.clickTab(QStringLiteral("Leave")));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Leave register")));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("No leave records yet.")));

    // Opens the dialog and answers whether its title came up. The click is retried until the
    // button can be found. The inner check is an EXPECT because a gtest ASSERT returns without a
    // value, which a lambda answering bool cannot do.
    const auto openRecordDialog = [&] {
        EXPECT_TRUE(
            waitUntil([&] { return clickText(page.root(), QStringLiteral("Record leave")); }));
        return waitUntil([&] { return page.showsExactly(QStringLiteral("Record staff leave")); });
    };

    // An end before the start is refused with the service's sentence; nothing is stored.
    ASSERT_TRUE(openRecordDialog());
    ASSERT_TRUE(
        page.choose(page.dropDown(QStringLiteral("Staff member")), QStringLiteral("Kofi Boateng")));
    // The start date is left as the dialog opens it, on today, so an end date of yesterday lies
    // before it.
    ASSERT_TRUE(page.pickDate(QStringLiteral("End date"), today.addDays(-1)));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Create leave record")));
    EXPECT_TRUE(waitUntil([&] {
        return page.showsExactly(QStringLiteral("Leave end date cannot be before the start date."));
    })) << "told in the dialog, which stays open";
    EXPECT_EQ(leaveCount(hill.school.id), QStringLiteral("0"));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Cancel")));
    ASSERT_TRUE(
        waitUntil([&] { return !page.showsExactly(QStringLiteral("Record staff leave")); }));

    // This leave runs from yesterday to tomorrow. It has to include today, because the "Approved
    // leave now" counter is expected to rise once it is approved.
    ASSERT_TRUE(openRecordDialog());
    ASSERT_TRUE(
        page.choose(page.dropDown(QStringLiteral("Staff member")), QStringLiteral("Kofi Boateng")));
    ASSERT_TRUE(page.choose(page.dropDown(QStringLiteral("Leave type")), QStringLiteral("Sick")));
    ASSERT_TRUE(page.pickDate(QStringLiteral("Start date"), today.addDays(-1)));
    ASSERT_TRUE(page.pickDate(QStringLiteral("End date"), today.addDays(1)));
    ASSERT_TRUE(page.type(QStringLiteral("Reason / notes"), QStringLiteral("Malaria")));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Create leave record")));
    EXPECT_EQ(page.snack(), QStringLiteral("Leave record created."));
    ASSERT_TRUE(page.settled());

    // Left as it opens: the first staff member of the list (Z to A), annual leave for today. From
    // the keyboard alone: the dialog opens on its first drop-down; Return on a date field opens
    // its picker and stores nothing; a letter chooses Esi and one Return records the leave, as
    // "Create leave record" does.
    ASSERT_TRUE(openRecordDialog());
    QComboBox* member = page.dropDown(QStringLiteral("Staff member"));
    // From Z to A the three names are Kofi Boateng, Head Hill School and Esi Owusu.
    EXPECT_EQ(member->currentText(), QStringLiteral("Kofi Boateng"));
    QWidget* dialog = shownDialog(page.root());
    // The focus is checked only after the dialog has finished opening.
    ASSERT_TRUE(waitUntilOpened(dialog));
    ASSERT_EQ(dialog->focusWidget(), member);
    QPushButton* start = nullptr;
    // A date field is a push button here, so it is found by its accessible name and not as a text
    // field.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->accessibleName() == QLatin1String("Start date"))
            start = button;
    }
    ASSERT_NE(start, nullptr);
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page.showsExactly(QStringLiteral("Select date")); }))
        << "Return on the start date opened no picker";
    // The dialog in front is asked for again, because the variable still points to the leave
    // dialog, which must stay open while the picker closes.
    ASSERT_TRUE(keyOnOpened(shownDialog(page.root()), Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return !page.showsExactly(QStringLiteral("Select date")); }));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Record staff leave")));
    // Still only the sick leave: Return on the date button did not submit the dialog.
    EXPECT_EQ(leaveCount(hill.school.id), QStringLiteral("1"));
    // The window in front, as the person's is: the focus moves there as they see it.
    page.window().window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page.window().window));
    member->setFocus(Qt::TabFocusReason);
    // A closed drop-down jumps to an entry starting with the typed letter, and Esi Owusu is the
    // only name here that begins with E.
    QTest::keyClick(member, Qt::Key_E);
    ASSERT_EQ(member->currentText(), QStringLiteral("Esi Owusu"));
    QTest::keyClick(member, Qt::Key_Return);
    EXPECT_EQ(page.snack(), QStringLiteral("Leave record created."));
    ASSERT_TRUE(page.settled());

    // Tab from the reason reaches "Create leave record", not "Cancel"; Ctrl+Return in the reason
    // records the leave with it.
    ASSERT_TRUE(openRecordDialog());
    ASSERT_TRUE(page.choose(page.dropDown(QStringLiteral("Staff member")),
                            QStringLiteral("Head Hill School")));
    ASSERT_TRUE(page.choose(page.dropDown(QStringLiteral("Leave type")), QStringLiteral("Study")));
    // Ten to twelve days ahead, so this leave does not touch today.
    ASSERT_TRUE(page.pickDate(QStringLiteral("Start date"), today.addDays(10)));
    ASSERT_TRUE(page.pickDate(QStringLiteral("End date"), today.addDays(12)));
    ASSERT_TRUE(page.type(QStringLiteral("Reason / notes"), QStringLiteral("Conference")));
    // Fetched anew, since the earlier pointer belongs to a dialog that has been closed.
    dialog = shownDialog(page.root());
    auto* reason = dialog->findChild<QPlainTextEdit*>();
    ASSERT_NE(reason, nullptr);
    reason->setFocus(Qt::TabFocusReason);
    // In a multi-line field Tab could also insert a tab character; here it has to move the focus
    // on.
    QTest::keyClick(reason, Qt::Key_Tab);
    EXPECT_EQ(visibleText(dialog->focusWidget()), QStringLiteral("Create leave record"));
    reason->setFocus(Qt::TabFocusReason);
    QTest::keyClick(reason, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(page.snack(), QStringLiteral("Leave record created."));
    ASSERT_TRUE(page.settled());
    // The reason holds just the typed word, so neither Tab nor Ctrl+Return left a character in the
    // field. This person has a single leave record, so the first row is the right one.
    EXPECT_EQ(firstRow(QStringLiteral("SELECT reason FROM public.staff_leave WHERE staff_user_id = "
                                      "$1::uuid"),
                       {hill.school.admin.userId})
                  .value(QStringLiteral("reason"))
                  .toString(),
              QStringLiteral("Conference"));

    const QString iso = today.toString(Qt::ISODate);
    // A leave of one day shows the same date on both sides of the arrow.
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Annual · ") + iso + QStringLiteral(" → ") + iso));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Sick · ") +
                                  today.addDays(-1).toString(Qt::ISODate) + QStringLiteral(" → ") +
                                  today.addDays(1).toString(Qt::ISODate)));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Pending leave requests: 3")));
    // Two of the pending leaves include today, but only approved ones are counted.
    EXPECT_EQ(page.counter(QStringLiteral("Approved leave now")), QStringLiteral("0"));

    // Approve with a note, from the keyboard: Tab from the note reaches "Approve", not "Reject",
    // and Return presses it. The approver is the signed-in administrator.
    ASSERT_TRUE(page.clickInEntry(QStringLiteral("Kofi Boateng"), QStringLiteral("Review")));
    ASSERT_TRUE(waitUntil([&] { return page.showsExactly(QStringLiteral("Review leave")); }));
    ASSERT_TRUE(page.type(QStringLiteral("Admin note"), QStringLiteral("Cover arranged")));
    dialog = shownDialog(page.root());
    auto* note = dialog->findChild<QPlainTextEdit*>();
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(waitUntilOpened(dialog));
    note->setFocus(Qt::TabFocusReason);
    QTest::keyClick(note, Qt::Key_Tab);
    // An ASSERT, because the next key goes to whatever has the focus; on the wrong button it would
    // reject the leave instead.
    ASSERT_EQ(visibleText(dialog->focusWidget()), QStringLiteral("Approve"));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(page.snack(), QStringLiteral("Leave approved."));
    ASSERT_TRUE(page.settled());
    // Kofi Boateng's sick leave covers today, so approving it raises the counter at once.
    EXPECT_EQ(page.counter(QStringLiteral("Approved leave now")), QStringLiteral("1"));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Pending leave requests: 2")));
    const QJsonObject approved =
        firstRow(QStringLiteral("SELECT status, admin_note, approved_by::text AS approver, reason "
                                "FROM public.staff_leave WHERE staff_user_id = $1::uuid"),
                 {hill.teacher.userId});
    EXPECT_EQ(approved.value(QStringLiteral("status")).toString(), QStringLiteral("approved"));
    EXPECT_EQ(approved.value(QStringLiteral("admin_note")).toString(),
              QStringLiteral("Cover arranged"));
    EXPECT_EQ(approved.value(QStringLiteral("approver")).toString(), hill.school.admin.userId);
    // The administrator's note has its own column and leaves the reason given for the leave
    // untouched.
    EXPECT_EQ(approved.value(QStringLiteral("reason")).toString(), QStringLiteral("Malaria"));

    ASSERT_TRUE(page.clickInEntry(QStringLiteral("Head Hill School"), QStringLiteral("Review")));
    ASSERT_TRUE(waitUntil([&] { return page.showsExactly(QStringLiteral("Review leave")); }));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Reject")));
    EXPECT_EQ(page.snack(), QStringLiteral("Leave rejected."));
    ASSERT_TRUE(page.settled());
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Rejected")));
    // What is left is Esi Owusu's annual leave.
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Pending leave requests: 1")));

    // Deleting asks first; "Cancel" keeps the record.
    ASSERT_TRUE(page.clickInEntry(QStringLiteral("Esi Owusu"), QStringLiteral("Delete")));
    const QString question =
        QStringLiteral("Delete this leave record for Esi Owusu? This cannot be undone.");
    ASSERT_TRUE(waitUntil([&] { return page.showsExactly(question); }));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return !page.showsExactly(question); }));
    EXPECT_EQ(leaveCount(hill.school.id), QStringLiteral("3"));
    ASSERT_TRUE(page.clickInEntry(QStringLiteral("Esi Owusu"), QStringLiteral("Delete")));
    ASSERT_TRUE(waitUntil([&] { return page.showsExactly(question); }));
    ASSERT_TRUE(clickText(page.root(), QStringLiteral("Delete")));
    EXPECT_EQ(page.snack(), QStringLiteral("Leave record deleted."));
    ASSERT_TRUE(page.settled());
    // The approved and the rejected records remain.
    EXPECT_EQ(leaveCount(hill.school.id), QStringLiteral("2"));
    // Her name stood only on the deleted record, so it disappears from the tab altogether.
    EXPECT_FALSE(page.showsExactly(QStringLiteral("Esi Owusu")));
    EXPECT_TRUE(page.showsExactly(QStringLiteral("Pending leave requests: 0")));
}

// Checks the limits on two levels: the page sends a teacher elsewhere, and the same service calls,
// made with the teacher's own client, neither read nor change anything.
TEST(StaffHrPage, ATeacherIsKeptFromStaffRecords) {
    const SchoolWithStaff hill = SchoolWithStaff::create(QStringLiteral("Hill School"));
    const QDate day(2026, 3, 10);
    app::staff::StaffHrService admin(*hill.school.admin.client);
    // The administrator stores one mark and one leave first. Without them the empty lists a
    // teacher gets below would prove nothing.
    runTask(admin.saveAttendance(day, hill.teacher.userId, QStringLiteral("present")));
    runTask(admin.createLeave({hill.teacher.userId, QStringLiteral("sick"), day, day, {}}));

    StaffHrPageDriver page(hill.teacher);
    EXPECT_EQ(page.open(), QStringLiteral("/teacher-workspace"));

    // What the page would read shows nothing to a teacher, and every write is refused.
    app::staff::StaffHrService teacher(*hill.teacher.client);
    // The row does exist, as the administrator's write above shows; the teacher is simply given
    // none of it.
    EXPECT_EQ(runTask(teacher.attendance(day)).size(), 0);
    EXPECT_EQ(runTask(teacher.leaveRecords()).size(), 0);
    const QString refused = QStringLiteral("42501");
    EXPECT_EQ(
        errorCodeOf(teacher.saveAttendance(day, hill.teacher.userId, QStringLiteral("absent"))),
        refused);
    // Marking several people at once is a call of its own, so it is checked apart from the single
    // mark.
    EXPECT_EQ(errorCodeOf(teacher.saveAttendanceForAll(day, {hill.teacher.userId},
                                                       QStringLiteral("absent"))),
              refused);
    EXPECT_EQ(errorCodeOf(teacher.createLeave(
                  {hill.teacher.userId, QStringLiteral("annual"), day, day, {}})),
              refused);
    app::staff::StaffProfileForm promotion;
    promotion.staffUserId = hill.teacher.userId;
    // The form takes the stored codes, such as "full_time", and not the labels shown on the page.
    promotion.status = QStringLiteral("active");
    promotion.employmentType = QStringLiteral("full_time");
    promotion.jobTitle = QStringLiteral("Head of department");
    EXPECT_EQ(errorCodeOf(teacher.saveProfile(promotion)), refused);
    // Read as the administrator, since the teacher cannot see the record or its id. A size of one
    // also shows that the teacher's own createLeave added nothing.
    const QJsonArray leave = runTask(admin.leaveRecords());
    ASSERT_EQ(leave.size(), 1);
    const QString leaveId = leave.first().toObject().value(QStringLiteral("id")).toString();
    // This write fails differently: the teacher cannot see the row, so the update finds nothing to
    // change and reports a missing row instead of the refusal code.
    EXPECT_EQ(failureOf(teacher.updateLeaveStatus({leaveId, QStringLiteral("approved"), {}})),
              app::MySchool::rowNotFound);
    // The call ends without an error even though it removes nothing, so only the administrator's
    // next read can show that the record survived.
    runTask(teacher.deleteLeave(leaveId));
    const QJsonArray after = runTask(admin.leaveRecords());
    ASSERT_EQ(after.size(), 1);
    // The status is the one the leave was created with, so the attempted approval had no effect.
    EXPECT_EQ(after.first().toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("pending"));
    EXPECT_TRUE(storedProfile(hill.teacher.userId).value(QStringLiteral("job_title")).isNull());
    // Exactly one mark with its first status, so neither the single nor the group write got
    // through.
    EXPECT_EQ(storedAttendance(hill.school.id, day), QStringLiteral("Kofi Boateng:present"));
}

} // namespace
} // namespace velmora::test
