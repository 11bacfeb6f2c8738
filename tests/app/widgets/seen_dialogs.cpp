/*
 * Keeps a fixed table of the dialogs met on each visit and answers two questions from it: which
 * dialogs a role meets on a path, and which one there bears a given title. The second lookup
 * narrows the rows through the first and then compares titles, so both follow the same rule for
 * matching a visit. Nothing is changed at run time, so the calls need no order. The rows hold
 * pointers to string literals, so the copies handed out stay valid for the whole run.
 */
#include "tests/app/widgets/seen_dialogs.h"

namespace velmora::test {

namespace {

using enum OnReturn;

// Where the focus opens: the first field at the top of the form, or a question's safe answer, or
// the main action of a dialog of toggles and confirmations. Return there presses the main action
// (a disabled one, waiting for the form, presses nothing), opens a date field's picker, gives a
// question's safe answer, or is the control's own: a new line in a note, a day in a calendar.
constexpr SeenDialog seen[] = {
    {"admin /admin", "New academic year", "Academic year", Presses, "Create"},
    {"admin /admissions", "New admission", "Full name *", Presses, "Save application"},
    {"admin /assessments", "Prepare term assessments", "Term", Presses, "Review"},
    {"admin /assessments", "Create assessment period", "Teaching assignment", Presses,
     "Create period"},
    {"admin /assessments", "NaCCA assessment blueprint", "Assessment purpose", Presses,
     "Save blueprint"},
    {"admin /assignments", "Assignments · Kofi Boateng", "Save assignments", Presses,
     "Save assignments"},
    {"admin /assignments", "Remove assignment?", "Cancel", Answers, "Cancel"},
    {"admin /attendance", "Select date", "calendar", Own, "OK"},
    {"admin /classes", "Add class", "Class name", Presses, "Add class"},
    {"admin /classes", "Set up Basic 2–9?", "Cancel", Answers, "Cancel"},
    {"admin /classes", "Subjects · Basic 7", "Science", Presses, "Done"},
    {"admin /classes", "Subjects · Basic 8", "Science", Presses, "Done"},
    {"admin /classes", "Edit class", "Class name", Presses, "Save changes"},
    {"admin /classes", "Class teacher — Basic 7", "Academic year", Presses, "Save assignment"},
    {"admin /classes", "Class teacher — Basic 8", "Academic year", Presses, "Save assignment"},
    {"admin /classes", "Archive class?", "Archive", Presses, "Archive"},
    {"admin /classes", "Delete class permanently?", "Cancel", Answers, "Cancel"},
    {"admin /classes", "Class cannot be deleted", "Close", Answers, "Close"},
    {"admin /communications", "New school announcement", "Title", Presses, "Save draft"},
    {"admin /communications", "Bulk SMS to guardians", "Recipients", Presses, "Preview recipients"},
    {"admin /elections", "Create election", "Election title", Presses, "Create draft"},
    {"admin /exam-schedule", "Schedule examination", "Academic year", Presses, "Save schedule"},
    {"admin /exams", "Create examination paper", "Assessment period", Presses, "Create paper"},
    {"admin /fees", "Record payment", "Learner", Presses, "Record"},
    {"admin /fees", "Create fee item", "Fee name", Presses, "Create"},
    {"admin /ges-statistics", "Select date", "calendar", Own, "OK"},
    {"admin /library", "Issue library book", "Book *", Presses, "Issue book"},
    {"admin /library", "Add library title", "Title *", Presses, "Save"},
    {"admin /library", "Edit library title", "Title *", Presses, "Save"},
    {"admin /payroll", "Create payroll period", "Payroll label", Presses, "Create"},
    {"admin /payroll", "Salary setup • Kofi Boateng", "Basic salary", Presses, "Save"},
    {"admin /payroll", "Salary setup • Head Hurried Hill School", "Basic salary", Presses, "Save"},
    {"admin /payroll", "Salary setup • Efua Owusu", "Basic salary", Presses, "Save"},
    {"admin /portal-access", "Create portal access", "Parent / learner name", Presses, "Create"},
    {"admin /portal-access", "Guardian SMS contact", "Mobile number (Ghana)", Presses, "Save"},
    {"admin /portal-access", "Manage Akosua Mensah", "Access status", Presses, "Save access"},
    {"admin /portal-access", "Revoke portal access?", "Cancel", Answers, "Cancel"},
    {"admin /question-bank", "Review AI question", "Question", Own, "Save review"},
    {"admin /results", "Reopen assessment?", "Reopen", Presses, "Reopen"},
    {"admin /settings", "Term 1 dates", "Start date", Picks, "Save dates"},
    {"admin /settings", "Term 2 dates", "Start date", Picks, "Save dates"},
    {"admin /settings", "Term 3 dates", "Start date", Picks, "Save dates"},
    {"admin /staff", "Staff profile · Kofi Boateng", "Staff code", Presses, "Save profile"},
    {"admin /staff", "Staff profile · Head Hurried Hill School", "Staff code", Presses,
     "Save profile"},
    {"admin /staff", "Staff profile · Efua Owusu", "Staff code", Presses, "Save profile"},
    {"admin /students", "Add learner", "Full name (surname first) *", Presses, "Save learner"},
    {"admin /subjects", "Add subject", "Subject name", Presses, "Add subject"},
    {"admin /subjects", "Edit subject", "Subject name", Presses, "Save changes"},
    {"admin /subjects", "Archive subject?", "Archive", Presses, "Archive"},
    {"admin /subjects", "Delete subject?", "Cancel", Answers, "Cancel"},
    {"admin /teacher-workspace", "School teaching context",
     "Curriculum, school values, templates, rules and local context", Own, "Save context"},
    {"admin /teachers", "Invite teacher", "Teacher name", Presses, "Send invitation"},
    {"admin /teachers", "Teaching assignments", "Academic year", Presses, "Save assignments"},
    {"admin /teachers", "Remove teacher?", "Cancel", Answers, "Cancel"},
    {"admin /timetable", "Add timetable period", "Term", Presses, "Create"},
    {"admin /timetable", "Lesson reminders", "Remind assigned teachers", Presses, "Save reminders"},
    {"teacher /assessments", "NaCCA assessment blueprint", "Assessment purpose", Presses,
     "Save blueprint"},
    {"teacher /attendance", "Select date", "calendar", Own, "OK"},
    {"teacher /exams", "Create examination paper", "Assessment period", Presses, "Create paper"},
    {"teacher /question-bank", "Review AI question", "Question", Own, "Save review"},
    {"teacher /teacher-workspace", "School teaching context",
     "Curriculum, school values, templates, rules and local context", Own, "Save context"},
};

} // namespace

// Joins role and path with one space, the form of the table's first column, and copies the
// matching rows in table order. For "admin" and "/fees" the key is "admin /fees", which gives
// "Record payment" and then "Create fee item". The path needs its leading slash, as in the rows. A
// visit without rows gives an empty list, not an error.
QList<SeenDialog> seenDialogsOf(const QString& role, const QString& path) {
    const QString visit = role + QLatin1Char(' ') + path;
    QList<SeenDialog> dialogs;
    for (const SeenDialog& dialog : seen) {
        // The whole key must be equal, case included, so "teacher /attendance" never picks up the
        // row of "admin /attendance".
        if (QString::fromUtf8(dialog.visit) == visit)
            dialogs.append(dialog);
    }
    return dialogs;
}

// The title alone is not enough: "Select date" stands in three rows, under "admin /attendance",
// "admin /ges-statistics" and "teacher /attendance", so the visit is settled first. Within one
// visit the first row with the title is returned, so titles there must stay unique: a second row
// with the same title would never be reached from here.
std::optional<SeenDialog> seenDialog(const QString& role, const QString& path,
                                     const QString& title) {
    // The loop keeps the returned list alive until it ends, and the return below copies the row
    // out before the list goes.
    for (const SeenDialog& dialog : seenDialogsOf(role, path)) {
        // Titles hold characters outside ASCII, such as the middle dot in "Subjects · Basic 7",
        // and must be decoded as UTF-8: read as Latin-1, that dot's two bytes would become two
        // characters and the row would never match. The names in a title count too, so "Basic 7"
        // and "Basic 8" need a row each.
        if (QString::fromUtf8(dialog.title) == title)
            return dialog;
    }
    // Reached both for a visit without rows and for a title its rows do not name; the caller
    // cannot tell the two apart from this result.
    return std::nullopt;
}

} // namespace velmora::test
