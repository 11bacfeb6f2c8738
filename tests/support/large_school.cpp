/*
 * Fills a DashboardSchool with enough rows to measure pages against, mostly by bulk statements
 * that number their rows with generate_series and derive names, codes and links from that number.
 * Later statements find earlier rows by those names and codes, so the order of the statements and
 * the text patterns in them belong together. Table statistics are refreshed after the bulk rows,
 * and the election is then made through the application's own service as the school's
 * administrator.
 */
#include "tests/support/large_school.h"

#include "app/core/elections/election_service.h"
#include "tests/support/run_task.h"
#include "tests/support/test_backend.h"

#include <QStringList>

namespace velmora::test {

DashboardSchool largeSchool(const QString& name, int learners) {
    const DashboardSchool made = DashboardSchool::create(name);
    const TestBackend& db = TestBackend::get();
    const QString& id = made.school.id;
    // The position in this list is the placeholder number: $1 is the school, $2 the year, $3 the
    // administrator, $4 the class teacher and $5 the number of learners. Add new values at the
    // end, or every statement below changes meaning.
    const QStringList ids{id, made.year, made.school.admin.userId, made.classTeacher.userId,
                          QString::number(learners)};
    // $1 to $5 in a statement stand for these values, made here.
    const auto run = [&](const char* statement) {
        QString text = QString::fromUtf8(statement);
        // Values go in as quoted text, which is why the statements cast them: with 500 learners,
        // $5::int becomes '500'::int. Counting down keeps $1 from matching the start of $10,
        // should the list grow that far.
        for (qsizetype n = ids.size(); n >= 1; --n)
            text.replace(QLatin1Char('$') + QString::number(n),
                         QLatin1Char('\'') + ids.at(n - 1) + QLatin1Char('\''));
        db.sql(text);
    };
    run("INSERT INTO public.classes (school_id, name, level, active) SELECT $1::uuid, 'Basic ' || "
        "n, n, true FROM generate_series(2, 6) n RETURNING id");
    // Multiples of 50 are even too, so their test has to come first: learner 50 is "Zuri Learner
    // 0050", learner 2 "Kofi Learner 0002" and learner 1 "Learner 0001". lpad also cuts longer
    // numbers, so names are distinct only up to 9999 learners.
    run("INSERT INTO public.students (school_id, full_name, gender, student_code) SELECT $1::uuid, "
        "CASE WHEN n % 50 = 0 THEN 'Zuri ' WHEN n % 2 = 0 THEN 'Kofi ' ELSE '' END || 'Learner ' "
        "|| "
        "lpad(n::text, 4, '0'), "
        "CASE WHEN n % 2 = 0 THEN 'Female' ELSE 'Male' END, 'STU' || lpad(n::text, 5, '0') FROM "
        "generate_series(1, $5::int) n RETURNING id");
    // Classes are ranked from 0 by level and name, and the learner's number modulo 7 picks the
    // rank: STU00009 gives 9 % 7 = 2, the third class. A learner whose rank has no class is not
    // enrolled.
    run("INSERT INTO public.student_enrolments (school_id, student_id, class_id, academic_year_id) "
        "SELECT $1::uuid, s.id, c.id, $2::uuid FROM public.students s JOIN (SELECT id, "
        "row_number() OVER (ORDER BY level, name) - 1 AS k FROM public.classes WHERE school_id = "
        "$1::uuid AND active) c ON c.k = substr(s.student_code, 4)::int % 7 WHERE s.school_id = "
        "$1::uuid AND s.full_name LIKE '%Learner %' RETURNING student_id AS id");
    // If Basic 7 already has a class teacher for the year, only the teacher is replaced; the
    // existing can_register_learners value stays.
    run("INSERT INTO public.class_teacher_assignments (school_id, class_id, academic_year_id, "
        "teacher_user_id, can_register_learners) SELECT $1::uuid, c.id, $2::uuid, $4::uuid, true "
        "FROM public.classes c WHERE c.school_id = $1::uuid AND c.name = 'Basic 7' ON CONFLICT "
        "(class_id, academic_year_id) DO UPDATE SET teacher_user_id = excluded.teacher_user_id "
        "RETURNING id");
    // The school id is part of each address, so two large schools in one database do not share
    // addresses.
    run("INSERT INTO public.portal_access (school_id, email, full_name, role, status, phone) "
        "SELECT $1::uuid, 'guardian' || n || '.' || $1::text || '@example.com', 'Guardian ' || "
        "lpad(n::text, 4, '0'), 'guardian', 'active', '0244' || lpad(n::text, 6, '0') FROM "
        "generate_series(1, 5000) n RETURNING id");
    // The number is read from position 10 of "Guardian 0501" and wraps round the learners: with
    // 500 of them, guardian 501 gives (501 - 1) % 500 + 1 = 1, so STU00001. Above 5000 learners,
    // the later ones get no guardian here.
    run("INSERT INTO public.portal_access_students (portal_access_id, student_id) SELECT p.id, "
        "s.id FROM public.portal_access p JOIN public.students s ON s.school_id = p.school_id AND "
        "s.student_code = 'STU' || lpad(((substr(p.full_name, 10)::int - 1) % $5::int + "
        "1)::text, 5, '0') WHERE p.school_id = $1::uuid RETURNING student_id");
    run("INSERT INTO auth.users (email, email_confirmed_at) SELECT 'bench' || lpad(n::text, 3, "
        "'0') || '.' || $1::text || '@example.com', now() FROM generate_series(1, 120) n "
        "RETURNING id");
    // Finds the accounts just made by address, where each underscore matches one digit, and takes
    // the three digits after "bench": bench007 becomes "Bench Staff 007". The statements below
    // read the number back from the end of that name.
    run("INSERT INTO public.school_users (id, school_id, role, full_name) SELECT id, $1::uuid, "
        "'teacher', 'Bench Staff ' || substr(email, 6, 3) FROM auth.users WHERE email LIKE "
        "'bench___.' || $1::text || '@example.com' RETURNING id");
    // SQL arrays count from 1, hence the 1 + before the remainder: staff 007 gives 1 + 7 % 3 = 2,
    // Science.
    run("INSERT INTO public.staff_profiles (staff_user_id, school_id, job_title) SELECT id, "
        "$1::uuid, 'Teacher of ' || (ARRAY['Mathematics', 'Science', 'English'])[1 + "
        "right(full_name, 3)::int % 3] FROM public.school_users WHERE school_id = $1::uuid AND "
        "full_name LIKE 'Bench Staff %' RETURNING staff_user_id");
    // Only even numbers get a salary row, 60 of the 120, so both kinds of staff appear. Staff 010
    // has a basic salary of 2000 + 10 * 10 = 2100.
    run("INSERT INTO public.staff_compensation (staff_user_id, school_id, basic_salary, "
        "housing_allowance) SELECT id, $1::uuid, 2000 + right(full_name, 3)::int * 10, 300 FROM "
        "public.school_users WHERE school_id = $1::uuid AND full_name LIKE 'Bench Staff %' AND "
        "right(full_name, 3)::int % 2 = 0 RETURNING staff_user_id");
    // Remainders 0 to 2 of n % 14 have expired, 3 expires at the moment of insertion, and 4 to 13
    // run one to ten days ahead. Invitation 20 has 20 % 14 - 3 = 3 days left, is for a class
    // teacher and has its e-mail unsent.
    run("INSERT INTO public.teacher_invitations (school_id, email, full_name, role, expires_at, "
        "email_sent, created_by) SELECT $1::uuid, 'invited' || n || '.' || $1::text || "
        "'@example.com', 'Invited Teacher ' || lpad(n::text, 3, '0'), CASE WHEN n % 4 = 0 THEN "
        "'class_teacher' ELSE 'teacher' END, now() + (n % 14 - 3) * interval '1 day', n % 5 <> 0, "
        "$3::uuid FROM generate_series(1, 200) n RETURNING id");
    // The teacher assignments below join on these rows, so this has to run before them.
    run("INSERT INTO public.class_subjects (school_id, class_id, subject_id) SELECT $1::uuid, "
        "c.id, "
        "s.id FROM public.classes c JOIN public.subjects s ON s.school_id = c.school_id AND "
        "s.active WHERE c.school_id = $1::uuid AND c.active AND c.level < 7 RETURNING id");
    // A class goes to the staff whose number plus its level divides by 12: for level 2 that is
    // 010, 022 and so on to 118, ten people, each given every active subject of the class.
    run("INSERT INTO public.teacher_assignments (school_id, teacher_user_id, class_id, "
        "subject_id, academic_year_id) SELECT $1::uuid, u.id, c.id, s.id, $2::uuid FROM "
        "public.school_users u JOIN public.classes c ON c.school_id = u.school_id AND c.active "
        "JOIN public.class_subjects cs ON cs.class_id = c.id JOIN public.subjects s ON s.id = "
        "cs.subject_id AND s.active WHERE u.school_id = "
        "$1::uuid AND u.full_name LIKE 'Bench Staff %' AND (right(u.full_name, 3)::int + c.level) "
        "% 12 = 0 RETURNING id");
    run("INSERT INTO public.library_books (school_id, title, author, isbn, category, shelf, "
        "total_copies, available_copies) SELECT $1::uuid, 'Bench Title ' || lpad(n::text, 4, "
        "'0'), 'Author ' || (n % 300), '978' || lpad(n::text, 10, '0'), (ARRAY['Fiction', "
        "'Science', 'History'])[1 + n % 3], 'Shelf ' || (n % 60), 3, 3 FROM generate_series(1, "
        "5000) n RETURNING id");
    // Pairs the first 500 books by title with the first 500 students by name, one loan each; with
    // fewer students there are fewer loans.
    run("INSERT INTO public.library_loans (school_id, book_id, student_id, due_date) SELECT "
        "$1::uuid, b.id, s.id, current_date + 7 FROM (SELECT id, row_number() OVER (ORDER BY "
        "title) AS n FROM public.library_books WHERE school_id = $1::uuid) b JOIN (SELECT id, "
        "row_number() OVER (ORDER BY full_name) AS n FROM public.students WHERE school_id = "
        "$1::uuid) s ON s.n = b.n WHERE b.n <= 500 RETURNING id");
    run("INSERT INTO public.admission_applications (school_id, academic_year_id, full_name, "
        "guardian_name, status) SELECT $1::uuid, $2::uuid, 'Applicant ' || lpad(n::text, 4, "
        "'0'), 'Guardian of ' || n, 'submitted' FROM generate_series(1, 2000) n RETURNING id");
    // The next statement picks from these houses, so they have to be seeded first.
    run("SELECT velmora_private.seed_school_houses($1::uuid) IS NULL AS id");
    // Only even-numbered learners get a house, which leaves the odd ones without. The remainder by
    // 4 is the offset in sort order: learner 0004 takes the first house, learner 0002 the third.
    run("INSERT INTO velmora_private.student_houses (student_id, school_id, house_id) SELECT "
        "s.id, $1::uuid, (SELECT h.id FROM velmora_private.school_houses h WHERE h.school_id = "
        "$1::uuid ORDER BY h.sort_order OFFSET right(s.full_name, 4)::int % 4 LIMIT 1) FROM "
        "public.students s WHERE s.school_id = $1::uuid AND s.full_name LIKE '%Learner %' AND "
        "right(s.full_name, 4)::int % 2 = 0 "
        "RETURNING student_id");
    run("INSERT INTO public.support_tickets (school_id, created_by, subject, description, "
        "priority, school_name_snapshot) SELECT $1::uuid, (SELECT u.id FROM public.school_users u "
        "WHERE u.school_id = $1::uuid AND u.role = 'school_admin' LIMIT 1), 'Bench ticket ' || n, "
        "'Something to look at, number ' || n, CASE WHEN n % 9 = 0 THEN 'urgent' ELSE 'normal' "
        "END, 'Large school' FROM generate_series(1, 1000) n RETURNING id");
    run("INSERT INTO velmora_private.sms_outbox (school_id, kind, to_phone, message, encoding, "
        "units, status, sender_id) SELECT $1::uuid, 'guardian', '+23324' || lpad(n::text, 7, "
        "'0'), 'Bench notice', 'GSM-7', 1, 'submitted', 'VELMORA' FROM generate_series(1, 500) n "
        "RETURNING id");
    // Announcements start as drafts; two in three are published, and one in three archived then.
    run("INSERT INTO public.school_announcements (school_id, title, message, audience_type, "
        "created_by, created_at) SELECT $1::uuid, 'Bench notice ' || lpad(n::text, 4, '0'), 'A "
        "notice to every family of the school, number ' || n || ', with what to bring and when.', "
        "'all', $3::uuid, now() - n * interval '1 hour' FROM generate_series(1, 1000) n "
        "RETURNING id");
    run("UPDATE public.school_announcements SET status = 'published', published_at = now() "
        "WHERE school_id = $1::uuid AND right(title, 4)::int % 3 <> 0 RETURNING id");
    // Has to follow the publishing above. Of the 1000 notices, 333 stay drafts, 334 stay published
    // and 333 end up archived.
    run("UPDATE public.school_announcements SET status = 'archived' WHERE school_id = $1::uuid "
        "AND right(title, 4)::int % 3 = 2 RETURNING id");
    // The correct answer is the first option: question 4 offers 5, 4, 6 and 0. Creation times lie
    // a minute apart, so sorting by newest first gives the questions in number order.
    run("INSERT INTO public.question_bank (school_id, subject_id, class_id, question_text, "
        "question_type, options, correct_answer, explanation, source, approved, created_by, "
        "created_at) SELECT $1::uuid, (SELECT id FROM public.subjects WHERE school_id = $1::uuid "
        "AND active ORDER BY name LIMIT 1), (SELECT id FROM public.classes WHERE school_id = "
        "$1::uuid AND name = 'Basic 7'), 'Bench question ' || lpad(n::text, 4, '0') || ': what "
        "is ' || n || ' and one?', 'multiple_choice', jsonb_build_array((n + 1)::text, n::text, "
        "(n + 2)::text, '0'), (n + 1)::text, CASE WHEN n % 3 = 0 THEN 'Count on by one.' ELSE '' "
        "END, 'ai', false, $3::uuid, now() - n * interval '1 minute' FROM generate_series(1, "
        "1000) n RETURNING id");
    // Refreshes the planner's statistics, so that queries afterwards are planned for the rows just
    // added rather than for the earlier, smaller tables.
    db.execute(QStringLiteral("ANALYZE"));
    // The election's codes are issued: each voter offers the replacement of a lost code.
    app::elections::ElectionService elections(*made.school.admin.client);
    const QString election = runTask(elections.create(made.year, QStringLiteral("Bench election")));
    runTask(elections.issue(election, std::nullopt));
    return made;
}

} // namespace velmora::test
