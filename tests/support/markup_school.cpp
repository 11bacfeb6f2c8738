/*
 * Fills a school with records that carry names, titles and notes, and puts a tail of HTML markup
 * at the end of those texts. markUpEveryName() works in stages whose order matters: it inserts
 * rows and looks up ids while the names are still plain, lets markUpNamesOf() mark them, and only
 * then publishes the announcement and sets up the election. markUpNamesOf() is driven by the table
 * of tables and columns, so a new text column is covered by adding it there. The election's own
 * texts are not in that table and get the tail separately.
 */
#include "tests/support/markup_school.h"

#include "app/core/elections/election_records.h"
#include "app/core/elections/election_service.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmora::test {

namespace {

// Empty when there are no rows, so a lookup that finds nothing shows only in the statement that
// uses its id.
QString firstId(const QJsonArray& rows) {
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("id")).toString();
}

// The columns that hold a name, title, note or message, by table: each row of the school gets
// the tail at their end. A table without a school of its own names how its rows are reached.
struct Marked {
    const char* table;
    // Separated by a comma and one space exactly, as markUpNamesOf() splits on that.
    const char* columns;
    // $1 is the school's id in every condition, and $2 is the tail, so a condition of its own must
    // keep to $1.
    const char* rowsOfTheSchool = "school_id = $1::uuid";
};

// Announcements are limited to drafts because a published one is not changed. Support messages
// have no school column and are reached through their ticket.
const Marked marked[] = {
    {"public.schools", "name, motto, address", "id = $1::uuid"},
    {"public.school_users", "full_name"},
    {"public.students", "full_name, guardian_name, address"},
    {"public.classes", "name"},
    {"public.subjects", "name"},
    {"public.question_bank", "question_text"},
    {"public.exam_papers", "title, instructions"},
    {"public.exam_sessions", "venue, notes"},
    {"public.portal_access", "full_name"},
    {"public.school_announcements", "title, message", "school_id = $1::uuid AND status = 'draft'"},
    {"public.fee_items", "name"},
    {"public.library_books", "title, author"},
    {"public.library_loans", "notes"},
    {"public.support_tickets", "subject, description"},
    {"public.support_messages", "message",
     "ticket_id IN (SELECT id FROM public.support_tickets WHERE school_id = $1::uuid)"},
    {"public.staff_profiles", "job_title, department"},
    {"public.staff_leave", "reason"},
    {"public.admission_applications", "full_name, guardian_name, previous_school, notes"},
    {"public.payroll_runs", "label"},
    {"public.timetable_entries", "room"},
    {"public.notifications", "title, message"},
    {"public.teacher_invitations", "full_name"},
    {"velmora_private.school_houses", "name"},
};

} // namespace

// Holds a tag pair, an entity, an image and a link. Shown as plain text, every character of it
// stays visible; read as rich text, the tags vanish and the entity turns into a single sign.
QString markupTail() {
    return QStringLiteral(" <b>Bold</b> &amp; <img src=x> <a href=x>link</a>");
}

// Runs one UPDATE for each table, over all its columns at once. The tail is appended to whatever
// stands there, so a second call on the same school adds it a second time.
void markUpNamesOf(const QString& school) {
    const TestBackend& db = TestBackend::get();
    for (const Marked& rows : marked) {
        QStringList changes;
        // For "title, message" this makes two assignments, the first being title = CASE WHEN
        // coalesce(title, '') = '' THEN title ELSE title || $2 END. A null or empty text stays as
        // it was, so an optional field left blank does not begin to show a value.
        for (const QString& column : QString::fromLatin1(rows.columns).split(QStringLiteral(", ")))
            changes.append(column + QStringLiteral(" = CASE WHEN coalesce(") + column +
                           QStringLiteral(", '') = '' THEN ") + column + QStringLiteral(" ELSE ") +
                           column + QStringLiteral(" || $2 END"));
        // Table, columns and condition are put into the statement as text, since a parameter can
        // carry only a value; they come from the constant table above. Returning a constant works
        // whatever the table's key column is called.
        db.sql(QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING 1 AS id")
                   .arg(QString::fromLatin1(rows.table), changes.join(QStringLiteral(", ")),
                        QString::fromLatin1(rows.rowsOfTheSchool)),
               {school, markupTail()});
    }
}

// Expects a class named Basic 7, a subject named Mathematics, a published exam paper and a
// submitted period for that class and subject. The rows inserted here fill the columns listed in
// the table above, since a blank one would get no tail. Meant for one call on a school: the
// inserts without a conflict clause would add their rows again.
void markUpEveryName(const DashboardSchool& made) {
    const TestBackend& db = TestBackend::get();
    const QString& id = made.school.id;
    const QString& admin = made.school.admin.userId;
    const QString& teacher = made.teacher.userId;

    // The learners in Basic 7 of the current year, the voters of its election.
    db.sql(QStringLiteral("INSERT INTO public.student_enrolments (school_id, student_id, class_id, "
                          "academic_year_id) SELECT $1::uuid, s.id, c.id, $2::uuid FROM "
                          "public.students s JOIN public.classes c ON c.school_id = s.school_id "
                          "AND c.name = 'Basic 7' WHERE s.school_id = $1::uuid AND s.status <> "
                          "'withdrawn' ON CONFLICT DO NOTHING RETURNING id"),
           {id, made.year});
    // The first by name among the learners not withdrawn, the same group the enrolment above takes
    // in. This learner becomes the election's candidate at the end.
    const QString learner = firstId(
        db.sql(QStringLiteral("SELECT id FROM public.students WHERE school_id = $1::uuid AND "
                              "status <> 'withdrawn' ORDER BY full_name LIMIT 1"),
               {id}));
    // Looked up by its plain name, so it has to happen before the marking: afterwards the name is
    // "Basic 7" with the tail and no longer matches. The same holds for Mathematics below.
    const QString basic7 = firstId(
        db.sql(QStringLiteral("SELECT id FROM public.classes WHERE school_id = $1::uuid AND name = "
                              "'Basic 7'"),
               {id}));
    const QString mathematics = firstId(db.sql(
        QStringLiteral("SELECT id FROM public.subjects WHERE school_id = $1::uuid AND name = "
                       "'Mathematics'"),
        {id}));

    // A new school has its houses already.
    const QString house = firstId(
        db.sql(QStringLiteral("SELECT id FROM velmora_private.school_houses WHERE school_id = "
                              "$1::uuid ORDER BY sort_order LIMIT 1"),
               {id}));
    // Puts the learners not withdrawn into that one house; one whose row conflicts with an
    // existing row keeps the house it has.
    db.sql(QStringLiteral("INSERT INTO velmora_private.student_houses (student_id, school_id, "
                          "house_id) SELECT id, school_id, $2::uuid FROM public.students WHERE "
                          "school_id = $1::uuid AND status <> 'withdrawn' ON CONFLICT DO NOTHING "
                          "RETURNING student_id"),
           {id, house});
    // The id is kept because the message below belongs to the ticket, and through it to the
    // school.
    const QString ticket = firstId(
        db.sql(QStringLiteral("INSERT INTO public.support_tickets (school_id, created_by, "
                              "subject, description) VALUES ($1::uuid, $2::uuid, 'Printer', "
                              "'The report cards do not print.') RETURNING id"),
               {id, admin}));
    db.sql(QStringLiteral("INSERT INTO public.support_messages (ticket_id, sender_user_id, "
                          "sender_role, message) VALUES ($1::uuid, $2::uuid, 'school_admin', "
                          "'It says the file is busy.') RETURNING id"),
           {ticket, admin});
    // The teacher may have a profile already. The update then replaces both texts, so neither is
    // left blank and passed over by the marking.
    db.sql(QStringLiteral("INSERT INTO public.staff_profiles (staff_user_id, school_id, job_title, "
                          "department) VALUES ($2::uuid, $1::uuid, 'Teacher', 'Sciences') ON "
                          "CONFLICT (staff_user_id) DO UPDATE SET job_title = excluded.job_title, "
                          "department = excluded.department RETURNING staff_user_id"),
           {id, teacher});
    // Counted from today, so the leave lies ahead on whatever day the tests run.
    db.sql(QStringLiteral("INSERT INTO public.staff_leave (school_id, staff_user_id, leave_type, "
                          "start_date, end_date, reason) VALUES ($1::uuid, $2::uuid, 'annual', "
                          "current_date + 3, current_date + 5, 'Family visit') RETURNING id"),
           {id, teacher});
    db.sql(QStringLiteral("INSERT INTO public.admission_applications (school_id, "
                          "academic_year_id, application_no, full_name, guardian_name, "
                          "previous_school, notes, requested_class_id) VALUES ($1::uuid, "
                          "$2::uuid, 'ADM-001', 'Esi Badu', 'Kwaku Badu', 'Town School', 'Came "
                          "in person', $3::uuid) RETURNING id"),
           {id, made.year, basic7});
    db.sql(QStringLiteral("INSERT INTO public.payroll_runs (school_id, label, period_start, "
                          "period_end) VALUES ($1::uuid, 'September pay', '2026-09-01', "
                          "'2026-09-30') RETURNING id"),
           {id});
    db.sql(QStringLiteral("INSERT INTO public.timetable_entries (school_id, academic_year_id, "
                          "class_id, subject_id, teacher_user_id, weekday, start_time, end_time, "
                          "room) VALUES ($1::uuid, $2::uuid, $3::uuid, $4::uuid, $5::uuid, 1, "
                          "'08:00', '09:00', 'Room 4') RETURNING id"),
           {id, made.year, basic7, mathematics, teacher});
    // Any published paper of the school will do for the session below, so no order is given.
    const QString paper = firstId(db.sql(
        QStringLiteral("SELECT id FROM public.exam_papers WHERE school_id = $1::uuid AND status = "
                       "'published' LIMIT 1"),
        {id}));
    db.sql(QStringLiteral("INSERT INTO public.exam_sessions (school_id, academic_year_id, "
                          "exam_paper_id, exam_date, start_time, end_time, venue, notes, "
                          "created_by) VALUES ($1::uuid, $2::uuid, $3::uuid, current_date + 10, "
                          "'09:00', '11:00', 'Main hall', 'Bring a pencil', $4::uuid) RETURNING "
                          "id"),
           {id, made.year, paper, admin});
    // One notification for each user of the school, so the admin and the teacher both have one to
    // see.
    db.sql(QStringLiteral("INSERT INTO public.notifications (school_id, user_id, title, message) "
                          "SELECT $1::uuid, id, 'Marks due', 'Enter the marks by Friday.' FROM "
                          "public.school_users WHERE school_id = $1::uuid RETURNING id"),
           {id});
    db.sql(QStringLiteral("INSERT INTO public.teacher_invitations (school_id, email, full_name, "
                          "role, created_by) VALUES ($1::uuid, $2, 'Adjoa Nyarko', 'teacher', "
                          "$3::uuid) RETURNING id"),
           {id, TestBackend::uniqueEmail(QStringLiteral("invited")), admin});
    // Comes before the results, which are taken only from approved periods.
    db.sql(QStringLiteral("UPDATE public.assessment_periods SET status = 'approved' WHERE "
                          "school_id = $1::uuid AND class_id = $2::uuid AND subject_id = $3::uuid "
                          "AND status = 'submitted' RETURNING id"),
           {id, basic7, mathematics});
    // Gives each learner enrolled in the class one result for each approved period: with one
    // period and 20 enrolments, 20 rows. The scores agree with each other, 30 + 40 = 70, and are
    // the same for all of them.
    db.sql(QStringLiteral("INSERT INTO public.result_records (school_id, assessment_period_id, "
                          "student_id, internal_score, exam_score, total_score, grade, position, "
                          "status) SELECT p.school_id, p.id, e.student_id, 30, 40, 70, '2', 1, "
                          "'approved' FROM public.assessment_periods p JOIN "
                          "public.student_enrolments e ON e.class_id = p.class_id WHERE "
                          "p.school_id = $1::uuid AND p.class_id = $2::uuid AND p.subject_id = "
                          "$3::uuid AND p.status = 'approved' RETURNING id"),
           {id, basic7, mathematics});
    // Inserted without a status and published only further down: the marking takes drafts alone,
    // so an announcement published here would keep its plain title and message.
    const QString announcement = firstId(
        db.sql(QStringLiteral("INSERT INTO public.school_announcements (school_id, title, message, "
                              "audience_type) VALUES ($1::uuid, 'Exam week', 'From Monday.', "
                              "'all') RETURNING id"),
               {id}));

    // From here on the texts carry the tail. A row inserted after this call would stay plain, and
    // a lookup by plain name would find nothing.
    markUpNamesOf(id);

    // Published once written: a published announcement is not changed.
    db.sql(QStringLiteral("UPDATE public.school_announcements SET status = 'published' WHERE id = "
                          "$1::uuid RETURNING id"),
           {announcement});
    // The election copies the learners' names as they stand now, markup and all.
    app::elections::ElectionService officer{*made.school.admin.client};
    // Made through the service as the school's admin, not by SQL. The title gets its tail here
    // because the marking has already run and does not cover elections.
    const QString election =
        runTask(officer.create(made.year, QStringLiteral("Prefects 2026") + markupTail()));
    // The positions are there once the election is created, with plain titles, so the tail is
    // added to them directly.
    db.sql(QStringLiteral("UPDATE velmora_private.election_positions SET title = title || $2 "
                          "WHERE election_id = $1::uuid RETURNING id"),
           {election, markupTail()});
    // Takes for granted that the election has at least one position, as the first is used without
    // a check.
    const QList<QJsonObject> positions =
        app::elections::electionRows(runTask(officer.detail(election)).value("positions"));
    // Puts the learner chosen above up for the first position, so the election has a candidate
    // whose name carries the tail.
    runTask(officer.saveLinkedCandidate(std::nullopt, election, std::nullopt,
                                        positions.first().value("id").toString(), learner));
}

} // namespace velmora::test
