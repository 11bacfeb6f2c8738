-- The daily register: who reads it, who writes which class's rows, the upsert on the learner and
-- date, the enrolment and term checks, the finalized term, and the term summaries that only
-- administrators write. Runs in a rolled-back transaction.
begin;
select plan(33);
select * from test_support.two_schools() \gset

-- Beside the fixture: a second class of school A with its own teacher and learner, a teacher who
-- taught class A only last year, and an inactive teacher of class A.
insert into public.classes (school_id, name, level) values (:'school_a', 'Basic 8', 8) returning id as class_x \gset
insert into public.class_subjects (school_id, class_id, subject_id) values (:'school_a', :'class_x', :'subject_a');
insert into public.academic_years (school_id, name) values (:'school_a', '2025/2026') returning id as past_year \gset
insert into public.terms (academic_year_id, name, start_date, end_date)
  values (:'past_year', 'Term 1', '2025-09-08', '2025-12-18') returning id as past_term \gset
insert into auth.users (email) values ('x-' || gen_random_uuid() || '@t.test') returning id as teacher_x \gset
insert into auth.users (email) values ('past-' || gen_random_uuid() || '@t.test') returning id as past_teacher \gset
insert into auth.users (email) values ('gone-' || gen_random_uuid() || '@t.test') returning id as gone_teacher \gset
insert into public.school_users (id, school_id, role, full_name) values
  (:'teacher_x', :'school_a', 'teacher', 'Teacher X'),
  (:'past_teacher', :'school_a', 'teacher', 'Past Teacher'),
  (:'gone_teacher', :'school_a', 'teacher', 'Gone Teacher');
insert into public.staff_profiles (staff_user_id, school_id, status) values (:'gone_teacher', :'school_a', 'inactive');
insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id) values
  (:'school_a', :'teacher_x', :'class_x', :'subject_a', :'year_a'),
  (:'school_a', :'past_teacher', :'class_a', :'subject_a', :'past_year'),
  (:'school_a', :'gone_teacher', :'class_a', :'subject_a', :'year_a');
insert into public.students (school_id, full_name) values (:'school_a', 'Esi Owusu') returning id as learner_x \gset
insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
  values (:'school_a', :'learner_x', :'class_x', :'year_a');

-- One day's row as a client sends it: an upsert on the learner and date.
create function pg_temp.mark(p_school uuid, p_class uuid, p_year uuid, p_term uuid, p_learner uuid, p_day date,
                             p_status text) returns text
language sql as $$
  select format('insert into public.attendance_daily (school_id, class_id, academic_year_id, term_id, student_id,
                                                      attendance_date, status, note)
                 values (%L, %L, %L, %L, %L, %L, %L, null)
                 on conflict (student_id, attendance_date) do update
                 set class_id = excluded.class_id, academic_year_id = excluded.academic_year_id,
                     term_id = excluded.term_id, status = excluded.status, note = excluded.note',
                p_school, p_class, p_year, p_term, p_learner, p_day, p_status)
$$;
create function pg_temp.outcome(p_account uuid, p_statement text) returns text
language plpgsql as $$
declare
  v_outcome text;
begin
  perform test_support.act_as(p_account);
  v_outcome := test_support.outcome(p_statement);
  reset role;
  return v_outcome;
end $$;
create function pg_temp.status_of(p_learner uuid, p_day date) returns text
language sql as $$
  select status from public.attendance_daily where student_id = p_learner and attendance_date = p_day
$$;
\set refused '42501: new row violates row-level security policy for table "attendance_daily"'
\set other_school '42501: You do not have permission to use another school''s data.'

-- Who writes which register.
select is(pg_temp.outcome(w.account, pg_temp.mark(w.school, w.class, w.year, w.term, w.learner, w.day, 'present')),
          w.outcome, w.why)
from (values
  (:'admin_a'::uuid, :'school_a'::uuid, :'class_a'::uuid, :'year_a'::uuid, :'term_a1'::uuid, :'learner_a'::uuid,
   date '2026-09-14', 'done', 'the administrator marks any class of the school'),
  (:'teacher_a', :'school_a', :'class_a', :'year_a', :'term_a1', :'learner_a', date '2026-09-15', 'done',
   'a teacher of a subject in the class marks it'),
  (:'class_teacher_a', :'school_a', :'class_a', :'year_a', :'term_a1', :'learner_a', date '2026-09-16', 'done',
   'the class teacher marks it'),
  (:'teacher_x', :'school_a', :'class_a', :'year_a', :'term_a1', :'learner_a', date '2026-09-17', :'refused',
   'a teacher of another class does not'),
  (:'past_teacher', :'school_a', :'class_a', :'year_a', :'term_a1', :'learner_a', date '2026-09-17', :'refused',
   'nor a teacher who had the class only in an earlier year'),
  (:'gone_teacher', :'school_a', :'class_a', :'year_a', :'term_a1', :'learner_a', date '2026-09-17', :'refused',
   'nor an inactive teacher'),
  (:'teacher_b', :'school_a', :'class_a', :'year_a', :'term_a1', :'learner_a', date '2026-09-17', :'refused',
   'nor another school''s teacher'),
  (:'admin_b', :'school_b', :'class_b', :'year_b', :'term_b1', :'learner_a', date '2026-09-17', :'other_school',
   'another school''s administrator cannot mark the school''s learner in its own class'),
  (:'admin_a', :'school_a', :'class_a', :'year_a', :'term_a1', :'learner_x', date '2026-09-17',
   'P0001: Learner does not belong to this class in the selected academic year.',
   'a learner not enrolled in the class is refused'),
  (:'admin_a', :'school_a', :'class_a', :'year_a', :'past_term', :'learner_a', date '2026-09-17',
   'P0001: Select an academic year and one of its terms.', 'a term of another year is refused')
) w(account, school, class, year, term, learner, day, outcome, why);

select is(pg_temp.outcome(:'teacher_x', pg_temp.mark(:'school_a', :'class_x', :'year_a', :'term_a1', :'learner_x',
                                                     '2026-09-14', 'absent')),
          'done', 'the other class''s teacher marks their own class');
select is((select recorded_by from public.attendance_daily where student_id = :'learner_x'), :'teacher_x'::uuid,
          'the row names the teacher who recorded it');

-- A later save of the same learner and date replaces the row, status, class and term included.
select is(pg_temp.outcome(:'class_teacher_a', pg_temp.mark(:'school_a', :'class_a', :'year_a', :'term_a1', :'learner_a',
                                                           '2026-09-14', 'late')), 'done', 'the class teacher saves again');
select is((select count(*)::integer from public.attendance_daily where student_id = :'learner_a' and attendance_date = '2026-09-14'),
          1, 'one row per learner and date');
select is(pg_temp.status_of(:'learner_a', '2026-09-14'), 'late', 'holding the later status');
select is((select recorded_by from public.attendance_daily where student_id = :'learner_a' and attendance_date = '2026-09-14'),
          :'class_teacher_a'::uuid, 'and the later writer');

-- Marking everyone present: one statement of many rows without the note, which stays.
update public.attendance_daily set note = 'Came with a letter' where student_id = :'learner_a' and attendance_date = '2026-09-14';
select is(pg_temp.outcome(:'admin_a', format(
  'insert into public.attendance_daily (school_id, class_id, academic_year_id, term_id, student_id, attendance_date, status)
   values (%L, %L, %L, %L, %L, %L, ''present''), (%L, %L, %L, %L, %L, %L, ''present'')
   on conflict (student_id, attendance_date) do update
   set class_id = excluded.class_id, academic_year_id = excluded.academic_year_id, term_id = excluded.term_id,
       status = excluded.status',
  :'school_a', :'class_a', :'year_a', :'term_a1', :'learner_a', '2026-09-14',
  :'school_a', :'class_x', :'year_a', :'term_a1', :'learner_x', '2026-09-14')), 'done',
  'the administrator marks two learners present at once');
select is((select status || ' / ' || note from public.attendance_daily where student_id = :'learner_a' and attendance_date = '2026-09-14'),
          'present / Came with a letter', 'a batch save keeps the note');
select is(pg_temp.outcome(:'teacher_x', format(
  'insert into public.attendance_daily (school_id, class_id, academic_year_id, term_id, student_id, attendance_date, status)
   values (%L, %L, %L, %L, %L, %L, ''absent''), (%L, %L, %L, %L, %L, %L, ''absent'')
   on conflict (student_id, attendance_date) do update set status = excluded.status',
  :'school_a', :'class_x', :'year_a', :'term_a1', :'learner_x', '2026-09-21',
  :'school_a', :'class_a', :'year_a', :'term_a1', :'learner_a', '2026-09-21')), :'refused',
  'a batch with one row of a class the teacher does not teach is refused whole');
select is(pg_temp.status_of(:'learner_x', '2026-09-21'), null, 'and leaves nothing behind');

-- A learner who moved class: the new class's teacher may not overwrite the old class's row.
update public.student_enrolments set class_id = :'class_x' where student_id = :'learner_a' and academic_year_id = :'year_a';
select is(pg_temp.outcome(:'teacher_x', pg_temp.mark(:'school_a', :'class_x', :'year_a', :'term_a1', :'learner_a',
                                                     '2026-09-15', 'absent')),
          '42501: new row violates row-level security policy (USING expression) for table "attendance_daily"',
          'the row of the class the learner left stays its teachers''');
select is(pg_temp.outcome(:'admin_a', pg_temp.mark(:'school_a', :'class_x', :'year_a', :'term_a1', :'learner_a',
                                                   '2026-09-15', 'absent')), 'done', 'the administrator may move it');
update public.student_enrolments set class_id = :'class_a' where student_id = :'learner_a' and academic_year_id = :'year_a';

-- Reading.
create function pg_temp.visible(p_account uuid) returns integer
language plpgsql as $$
declare
  v_count integer;
begin
  perform test_support.act_as(p_account);
  select count(*) into v_count from public.attendance_daily;
  reset role;
  return v_count;
end $$;
select is(pg_temp.visible(r.account), r.rows, r.why)
from (values (:'teacher_x'::uuid, 4, 'every member of staff reads the school''s register'),
             (:'gone_teacher', 0, 'an inactive teacher reads nothing'),
             (:'admin_b', 0, 'another school reads nothing')) r(account, rows, why);
select test_support.act_as_anon();
select is(test_support.outcome('select count(*) from public.attendance_daily'),
          '42501: permission denied for table attendance_daily', 'a caller without a session reads nothing');
reset role;

-- A finalized term refuses every change of its register, also moving a row out of it.
insert into public.term_closures (term_id, status) values (:'term_a1', 'closed');
select is(pg_temp.outcome(c.account, c.statement),
          'P0001: Attendance changes are not allowed for a finalized term. Ask your school administrator to reopen the term.',
          c.why)
from (values
  (:'class_teacher_a'::uuid, pg_temp.mark(:'school_a', :'class_a', :'year_a', :'term_a1', :'learner_a', '2026-10-01', 'present'),
   'a new day of the finalized term is refused'),
  (:'admin_a', pg_temp.mark(:'school_a', :'class_a', :'year_a', :'term_a2', :'learner_a', '2026-09-14', 'present'),
   'moving a day out of the finalized term is refused')
) c(account, statement, why);
select is(pg_temp.outcome(:'admin_a', pg_temp.mark(:'school_a', :'class_a', :'year_a', :'term_a2', :'learner_a',
                                                   '2027-01-12', 'present')), 'done', 'the next term stays open');

-- Term summaries: administrators write them, teachers do not.
update public.term_closures set status = 'reopened' where term_id = :'term_a1';
select is(pg_temp.outcome(s.account, format(
  'insert into public.attendance_records (school_id, student_id, term_id, present_days, school_days)
   values (%L, %L, %L, 3, 4) on conflict (student_id, term_id) do update
   set present_days = excluded.present_days, school_days = excluded.school_days', :'school_a', :'learner_a', :'term_a1')),
  s.outcome, s.why)
from (values (:'class_teacher_a'::uuid, '42501: new row violates row-level security policy for table "attendance_records"',
              'a class teacher cannot write the term summary'),
             (:'admin_a', 'done', 'the administrator writes it')) s(account, outcome, why);

-- A suspended school's register is read-only.
update public.schools set platform_status = 'suspended' where id = :'school_a';
select is(pg_temp.outcome(c.account, pg_temp.mark(:'school_a', :'class_a', :'year_a', :'term_a2', :'learner_a',
                                                  '2027-01-13', 'present')), :'refused', c.why)
from (values (:'admin_a'::uuid, 'a suspended school''s administrator cannot mark'),
             (:'class_teacher_a', 'nor its class teacher')) c(account, why);

select * from finish();
rollback;
