-- Timetable periods and lesson reminder settings: who reads and writes periods, the rules of a
-- period with their sentences, another school's references, and saving the reminder settings.
-- Runs in a rolled-back transaction.
begin;
select plan(43);
select * from test_support.two_schools() \gset

-- A second teacher of Mathematics in Basic 7, and the first teacher also in Basic 8.
insert into auth.users (email) values ('second-' || gen_random_uuid() || '@t.test') returning id as second_teacher \gset
insert into public.school_users (id, school_id, role, full_name) values (:'second_teacher', :'school_a', 'teacher', 'Second Teacher');
insert into public.classes (school_id, name, level) values (:'school_a', 'Basic 8', 8) returning id as basic8 \gset
insert into public.class_subjects (school_id, class_id, subject_id) values (:'school_a', :'basic8', :'subject_a');
insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id)
  values (:'school_a', :'second_teacher', :'class_a', :'subject_a', :'year_a'),
         (:'school_a', :'teacher_a', :'basic8', :'subject_a', :'year_a');

-- insert of one period of school A as the current caller: teacher, class, weekday, times, term, status.
create function pg_temp.add(p_teacher uuid, p_class uuid, p_weekday integer, p_start text, p_end text, p_term uuid,
                            p_status text default 'published', p_school uuid default null, p_subject uuid default null,
                            p_year uuid default null) returns text
language sql as $$
  select test_support.outcome(format(
    'insert into public.timetable_entries (school_id, academic_year_id, term_id, class_id, subject_id, teacher_user_id,
                                           weekday, start_time, end_time, room, status)
     values (%L, %L, %L, %L, %L, %L, %s, %L, %L, %L, %L)',
    coalesce(p_school, current_setting('tt.school')::uuid), coalesce(p_year, current_setting('tt.year')::uuid), p_term,
    p_class, coalesce(p_subject, current_setting('tt.subject')::uuid), p_teacher, p_weekday, p_start, p_end, 'Room 4', p_status))
$$;
select set_config('tt.school', :'school_a', true), set_config('tt.year', :'year_a', true),
       set_config('tt.subject', :'subject_a', true) \g /dev/null

select test_support.act_as(:'admin_a');
select is(pg_temp.add(:'teacher_a', :'class_a', 1, '08:00', '08:45', null), 'done',
          'an administrator adds a whole-year period');
select is(pg_temp.add(teacher, class, weekday, start_time, end_time, term), outcome, description)
from (values
  (:'teacher_a'::uuid, :'class_a'::uuid, 1, '09:00', '09:00', null::uuid,
   'P0001: Timetable end time must be after start time', 'an end equal to the start'),
  (:'teacher_a', :'class_a', 1, '10:00', '09:00', null, 'P0001: Timetable end time must be after start time',
   'an end before the start, checked before the assignment'),
  (:'class_teacher_a', :'class_a', 2, '08:00', '08:45', null,
   'P0001: Teacher must be assigned to this class and subject for the selected academic year',
   'a teacher without the assignment'),
  (:'second_teacher', :'class_a', 1, '08:30', '09:15', null, 'P0001: This class already has an overlapping period',
   'the class is taught at that time'),
  (:'second_teacher', :'class_a', 1, '07:30', '08:01', :'term_a2', 'P0001: This class already has an overlapping period',
   'a whole-year period overlaps every term'),
  (:'teacher_a', :'basic8', 1, '08:44', '09:30', :'term_a1', 'P0001: This teacher already has an overlapping period',
   'the teacher teaches elsewhere at that time'),
  (:'second_teacher', :'class_a', 1, '08:45', '09:30', null, 'done', 'a period that starts when another ends'),
  (:'second_teacher', :'class_a', 2, '08:00', '08:45', :'term_a1', 'done', 'a period of term 1'),
  (:'teacher_a', :'class_a', 2, '08:00', '08:45', :'term_a2', 'done', 'the same time in term 2 does not overlap term 1'),
  (:'teacher_a', :'class_a', 2, '08:30', '09:00', null, 'P0001: This class already has an overlapping period',
   'a whole-year period overlaps a term''s periods'),
  (:'teacher_a', :'class_b', 3, '08:00', '08:45', null, '42501: You do not have permission to use another school''s data.',
   'another school''s class'),
  (:'teacher_b', :'class_a', 3, '08:00', '08:45', null, '42501: You do not have permission to use another school''s data.',
   'another school''s teacher'),
  (:'teacher_a', :'class_a', 3, '08:00', '08:45', :'term_b1', '42501: You do not have permission to use another school''s data.',
   'another school''s term')
) cases(teacher, class, weekday, start_time, end_time, term, outcome, description);
select is(test_support.outcome(format(
            'insert into public.timetable_entries (school_id, academic_year_id, class_id, subject_id, teacher_user_id,
                                                   weekday, start_time, end_time)
             values (%L, %L, %L, %L, %L, 3, %L, %L)', :'school_b', :'year_b', :'class_b', :'subject_b', :'teacher_b',
            '08:00', '08:45')),
          '42501: new row violates row-level security policy for table "timetable_entries"',
          'an administrator cannot write a period for another school');
select is(pg_temp.add(:'teacher_a', :'class_a', 3, '08:00', '08:45', null, 'draft', null, :'subject_a', :'year_b'),
          '42501: You do not have permission to use another school''s data.', 'nor use another school''s year');
insert into public.academic_years (school_id, name) values (:'school_a', '2027/2028') returning id as next_year \gset
select is(pg_temp.add(:'teacher_a', :'class_a', 3, '08:00', '08:45', :'term_a1', 'draft', null, :'subject_a', :'next_year'),
          'P0001: Choose a term of the selected academic year.', 'a term of another year of the school');
select is(pg_temp.add(:'teacher_a', :'class_a', 4, '13:00', '13:40', null, 'draft'), 'done', 'a draft period');

-- An update is checked like an insert, against the other periods only.
select id as monday_first from public.timetable_entries where weekday = 1 and start_time = '08:00' \gset
select is(test_support.outcome(format('update public.timetable_entries set end_time = %L where id = %L', '08:50', :'monday_first')),
          'P0001: This class already has an overlapping period', 'an update into the next period is refused');
select is(test_support.outcome(format('update public.timetable_entries set room = null, start_time = %L where id = %L',
                                      '07:50', :'monday_first')),
          'done', 'a period may move within its own time');

-- Who reads which periods.
select results_eq(format($q$select count(*)::int from public.timetable_entries where school_id = %L$q$, :'school_a'),
                  array[5], 'an administrator reads every period of the school, drafts included');
select test_support.act_as(:'teacher_a');
select results_eq('select weekday, start_time::text, status from public.timetable_entries order by weekday, start_time',
                  $$values (1, '07:50:00', 'published'), (2, '08:00:00', 'published')$$,
                  'a teacher reads only their own published periods');
select is(pg_temp.add(:'teacher_a', :'class_a', 5, '08:00', '08:45', null),
          '42501: new row violates row-level security policy for table "timetable_entries"', 'a teacher cannot add a period');
select is(test_support.outcome(format('update public.timetable_entries set room = %L where id = %L', 'Lab', :'monday_first')),
          'done', 'a teacher''s update of a period');
select test_support.act_as(:'admin_a');
select is((select room from public.timetable_entries where id = :'monday_first'), null, 'changes nothing');
select test_support.act_as(:'class_teacher_a');
select is((select count(*)::int from public.timetable_entries), 0, 'a class teacher without periods reads none');
select test_support.act_as(:'admin_b');
select is((select count(*)::int from public.timetable_entries), 0, 'another school''s administrator reads none');
select is(test_support.outcome(format('update public.timetable_entries set room = %L where id = %L', 'Hall', :'monday_first')),
          'done', 'and its update of the period by id');
select is(test_support.outcome(format('delete from public.timetable_entries where id = %L', :'monday_first')), 'done',
          'and its delete');
select test_support.act_as(:'admin_a');
select is((select coalesce(room, '-') from public.timetable_entries where id = :'monday_first'), '-',
          'leave the period as it was');
select is(test_support.outcome(format('delete from public.timetable_entries where id = %L', :'monday_first')), 'done',
          'the administrator deletes a period');
select is((select count(*)::int from public.timetable_entries where id = :'monday_first'), 0, 'which is gone');
select is(test_support.outcome(format('select public.remove_school_teacher(%L)', :'second_teacher')),
          'P0001: Teacher removal is not possible while the teacher has timetable periods, library loans or payroll entries.',
          'a teacher with periods cannot be removed');
reset role;

-- Lesson reminder settings: read by staff, saved by an administrator through the procedure.
insert into public.lesson_reminder_settings (school_id) values (:'school_a'), (:'school_b');
select test_support.act_as(:'admin_a');
select is(test_support.outcome(format('select public.velmora_save_lesson_reminder_settings(%s, %s, %L)', enabled, minutes, zone)),
          outcome, description)
from (values
  ('true', '61', 'Africa/Accra', 'P0001: Choose a valid timezone and reminder time from 0 to 60 minutes.', 'more than 60 minutes'),
  ('true', '-1', 'Africa/Accra', 'P0001: Choose a valid timezone and reminder time from 0 to 60 minutes.', 'fewer than 0 minutes'),
  ('true', '10', 'Mars/Olympus', 'P0001: Choose a valid timezone and reminder time from 0 to 60 minutes.', 'an unknown timezone'),
  ('true', '10', '', 'P0001: Choose a valid timezone and reminder time from 0 to 60 minutes.', 'an empty timezone'),
  ('false', '0', 'Europe/London', 'done', 'no minutes and another timezone')
) cases(enabled, minutes, zone, outcome, description);
select test_support.act_as(:'teacher_a');
select results_eq(format($q$select enabled, minutes_before, timezone from public.lesson_reminder_settings$q$),
                  $$values (false, 0, 'Europe/London')$$, 'staff read their school''s settings only');
select is(test_support.outcome('select public.velmora_save_lesson_reminder_settings(true, 10, ''Africa/Accra'')'),
          'P0001: Only a school administrator can change lesson reminders.', 'a teacher cannot change them');
select is(test_support.outcome('insert into public.lesson_reminder_settings (school_id) values (gen_random_uuid())'),
          '42501: permission denied for table lesson_reminder_settings', 'nobody writes the table directly');
reset role;
select is((select minutes_before from public.lesson_reminder_settings where school_id = :'school_b'), 10,
          'the other school keeps its settings');

-- Registration seeds the settings of a new school.
insert into auth.users (email, email_confirmed_at) values ('founder-' || gen_random_uuid() || '@t.test', now())
  returning id as founder \gset
select test_support.act_as(:'founder');
select public.register_school('Cedar Basic', 'CED' || left(gen_random_uuid()::text, 6), 'Ashanti', 'Kumasi', '',
                              '0244123456', 'Ama Founder') as cedar \gset
reset role;
select results_eq(format('select enabled, minutes_before, timezone from public.lesson_reminder_settings where school_id = %L',
                         :'cedar'),
                  $$values (true, 10, 'Africa/Accra')$$, 'a new school reminds 10 minutes ahead in Accra time');

select * from finish();
rollback;
