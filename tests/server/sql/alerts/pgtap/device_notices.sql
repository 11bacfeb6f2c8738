-- The device notice feed: lesson reminders computed from published periods in the school's
-- timezone, stored school updates for staff and for targeted portal accounts, the cursor, and who
-- may read. Runs in a rolled-back transaction.
begin;
select plan(21);
select * from test_support.two_schools() \gset
insert into public.lesson_reminder_settings (school_id) values (:'school_a'), (:'school_b');

insert into auth.users (email) values ('second-' || gen_random_uuid() || '@t.test') returning id as second_teacher \gset
insert into public.school_users (id, school_id, role, full_name) values (:'second_teacher', :'school_a', 'teacher', 'Second Teacher');
insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id)
  values (:'school_a', :'second_teacher', :'class_a', :'subject_a', :'year_a');

-- Periods: Monday 08:00 for the whole year (Room 4), Tuesday 09:30 of term 2, whose dates are
-- not set, a Wednesday draft, and the second teacher's Thursday.
update public.terms set start_date = null where id = :'term_a2';
insert into public.timetable_entries (school_id, academic_year_id, term_id, class_id, subject_id, teacher_user_id,
                                      weekday, start_time, end_time, room, status)
values (:'school_a', :'year_a', null, :'class_a', :'subject_a', :'teacher_a', 1, '08:00', '08:45', ' Room 4 ', 'published'),
       (:'school_a', :'year_a', :'term_a2', :'class_a', :'subject_a', :'teacher_a', 2, '09:30', '10:15', null, 'published'),
       (:'school_a', :'year_a', :'term_a1', :'class_a', :'subject_a', :'teacher_a', 3, '08:00', '08:45', null, 'draft'),
       (:'school_a', :'year_a', null, :'class_a', :'subject_a', :'second_teacher', 4, '08:00', '08:45', null, 'published');
select id as monday from public.timetable_entries where weekday = 1 \gset

create function pg_temp.reminders(p_teacher uuid, p_from text, p_to text) returns text
language sql as $$
  select coalesce(string_agg(id || ' ' || to_char(available_at at time zone 'UTC', 'YYYY-MM-DD HH24:MI') || ' ' || message,
                             ' | ' order by available_at), '')
  from velmora_private.lesson_reminders(current_setting('dn.school')::uuid, p_teacher, p_from::timestamptz, p_to::timestamptz)
$$;
select set_config('dn.school', :'school_a', true) \g /dev/null

-- Monday 14 September 2026, the first Monday of term 1.
select is(pg_temp.reminders(:'teacher_a', '2026-09-13 00:00Z', '2026-09-15 00:00Z'),
          'lesson:' || :'monday' || ':2026-09-14 2026-09-14 07:50 Mathematics with Basic 7 at 08:00 in Room 4',
          'a reminder 10 minutes before the lesson in Accra time, which is UTC');
select is(pg_temp.reminders(:'teacher_a', '2026-09-14 07:00Z', '2026-09-14 07:49:59Z'), '',
          'it is not due before its time');
select is(pg_temp.reminders(:'teacher_a', '2026-09-14 07:50Z', '2026-09-14 08:00Z'), '',
          'and a read that starts at its time has it already');
update public.lesson_reminder_settings set timezone = 'Pacific/Auckland', minutes_before = 15 where school_id = :'school_a';
select is(pg_temp.reminders(:'teacher_a', '2026-09-13 00:00Z', '2026-09-15 00:00Z'),
          'lesson:' || :'monday' || ':2026-09-14 2026-09-13 19:45 Mathematics with Basic 7 at 08:00 in Room 4',
          'in the school''s timezone the lesson starts on the Sunday evening UTC');
update public.lesson_reminder_settings set timezone = 'Africa/Accra', minutes_before = 10 where school_id = :'school_a';
select is(pg_temp.reminders(:'teacher_a', '2027-01-04 00:00Z', '2027-01-13 00:00Z'), '',
          'nothing between terms, nor in a term without dates');
select is(pg_temp.reminders(:'teacher_a', '2026-12-14 00:00Z', '2026-12-16 00:00Z'),
          'lesson:' || :'monday' || ':2026-12-14 2026-12-14 07:50 Mathematics with Basic 7 at 08:00 in Room 4',
          'a whole-year period reminds in any dated term; drafts never');
update public.terms set start_date = '2027-01-11' where id = :'term_a2';
select is(pg_temp.reminders(:'teacher_a', '2027-01-11 00:00Z', '2027-01-13 00:00Z'),
          'lesson:' || :'monday' || ':2027-01-11 2027-01-11 07:50 Mathematics with Basic 7 at 08:00 in Room 4 | '
          || 'lesson:' || (select id from public.timetable_entries where weekday = 2) || ':2027-01-12 2027-01-12 09:20 '
          || 'Mathematics with Basic 7 at 09:30',
          'once its term is dated, a term''s period reminds too');
select is(pg_temp.reminders(:'second_teacher', '2026-09-14 00:00Z', '2026-09-18 00:00Z'),
          'lesson:' || (select id from public.timetable_entries where weekday = 4) || ':2026-09-17 2026-09-17 07:50 '
          || 'Mathematics with Basic 7 at 08:00', 'each teacher has their own lessons');
update public.lesson_reminder_settings set enabled = false where school_id = :'school_a';
select is(pg_temp.reminders(:'teacher_a', '2026-09-13 00:00Z', '2026-09-15 00:00Z'), '', 'a school that turned reminders off has none');
update public.lesson_reminder_settings set enabled = true where school_id = :'school_a';

-- The feed now: the Monday period alone moves to the weekday two days ago, in a term dated around
-- today. The others go first: on a Friday or a Saturday it would meet the Wednesday draft or the
-- Thursday period of the same class at the same hour.
update public.terms set start_date = current_date - 9, end_date = current_date + 10 where id = :'term_a1';
update public.terms set start_date = null where id = :'term_a2';
update public.terms set start_date = null where id = :'term_a3';
delete from public.timetable_entries where id <> :'monday';
update public.timetable_entries set weekday = extract(isodow from current_date - 2) where id = :'monday';

-- Stored notices of school A: for everyone, for staff (too old), for portal accounts, for one
-- account, expired, not yet available, for Basic 7 and for one learner; and one of school B.
insert into public.students (school_id, full_name) values (:'school_a', 'Esi Owusu') returning id as esi \gset
insert into velmora_private.device_notices (school_id, audience, user_id, target_class_id, target_student_id, title,
                                            message, available_at, expires_at)
values (:'school_a', 'all', null, null, null, 'Open day', 'Saturday.', now() - interval '2 hours', null),
       (:'school_a', 'staff', null, null, null, 'Old', 'Long ago.', now() - interval '31 days', null),
       (:'school_a', 'portal', null, null, null, 'Parents', 'For parents.', now() - interval '90 minutes', null),
       (:'school_a', 'staff', :'admin_a', null, null, 'Admin only', 'For one.', now() - interval '80 minutes', null),
       (:'school_a', 'all', null, null, null, 'Expired', 'Gone.', now() - interval '70 minutes', now() - interval '1 minute'),
       (:'school_a', 'all', null, null, null, 'Later', 'Not yet.', now() + interval '1 hour', null),
       (:'school_a', 'all', null, :'class_a', null, 'Basic 7', 'For Basic 7.', now() - interval '60 minutes', null),
       (:'school_a', 'all', null, null, :'esi', 'For Esi', 'Esi only.', now() - interval '50 minutes', null),
       (:'school_b', 'all', null, null, null, 'B news', 'Other school.', now() - interval '40 minutes', null);

create function pg_temp.titles(p_user uuid, p_after timestamptz) returns text
language plpgsql as $$
declare
  v_feed jsonb;
begin
  perform test_support.act_as(p_user);
  v_feed := public.velmora_device_notices(p_after);
  perform set_config('role', 'none', true);
  return (select string_agg(n.value ->> 'title', ', ' order by n.ordinality) from jsonb_array_elements(v_feed) with ordinality n);
end $$;

select is(pg_temp.titles(:'teacher_a', null),
          'Lesson reminder, Lesson reminder, Open day, Basic 7, For Esi',
          'a teacher: the school''s updates of the last 30 days and their lesson reminders, oldest first');
select is(pg_temp.titles(:'admin_a', null), 'Open day, Admin only, Basic 7, For Esi',
          'an administrator also gets the notices meant for them alone');
select is(pg_temp.titles(:'teacher_a', (select available_at from velmora_private.device_notices where title = 'Open day')),
          'Basic 7, For Esi', 'only notices after the cursor');
select test_support.act_as(:'teacher_a');
select ok((select bool_and(n ? 'id' and n ? 'type' and n ? 'lesson_key' and n ? 'available_at' and n ? 'title' and n ? 'message'
                           and jsonb_typeof(n -> 'id') = 'string')
           from jsonb_array_elements(public.velmora_device_notices(null)) n),
          'every notice has its six fields and a text id');
select is((select string_agg((n ->> 'type') || ':' || coalesce(n ->> 'lesson_key', '-'), ', ' order by n ->> 'available_at')
           from jsonb_array_elements(public.velmora_device_notices(null)) n where n ->> 'type' = 'lesson-reminder'),
          format('lesson-reminder:%s:%s, lesson-reminder:%s:%s', :'monday', current_date - 9, :'monday', current_date - 2),
          'lesson reminders carry their lesson key');
reset role;

-- Portal accounts: the notices of their school meant for portal accounts, targeted at every
-- account, at a linked learner's current class or at a linked learner.
insert into auth.users (email) values ('parent-' || gen_random_uuid() || '@t.test') returning id as parent \gset
insert into public.portal_access (school_id, email, full_name, role, status, user_id)
  values (:'school_a', 'parent-' || gen_random_uuid() || '@t.test', 'Parent', 'guardian', 'active', :'parent')
  returning id as parent_access \gset
-- Claimed by the parent's account (an insert made with a session clears the claim).
update public.portal_access set user_id = :'parent' where id = :'parent_access';
insert into public.portal_access_students (portal_access_id, student_id) values (:'parent_access', :'learner_a');
select is(pg_temp.titles(:'parent', null), 'Open day, Parents, Basic 7',
          'a parent: every account''s notices, the portal''s and their learner''s class''s, not another learner''s');
insert into public.portal_access_students (portal_access_id, student_id) values (:'parent_access', :'esi');
select is(pg_temp.titles(:'parent', null), 'Open day, Parents, Basic 7, For Esi', 'but one for a linked learner');
update public.portal_access set status = 'suspended' where id = :'parent_access';
select is(pg_temp.titles(:'parent', null), null, 'a suspended portal account gets nothing');

-- Who may read.
insert into auth.users (email) values ('operator-' || gen_random_uuid() || '@t.test') returning id as operator \gset
insert into public.school_users (id, school_id, role, full_name) values (:'operator', null, 'platform_admin', 'Operator');
select test_support.act_as(:'operator');
select is(public.velmora_device_notices(null), '[]'::jsonb, 'the platform operator has no school notices');
select test_support.act_as_anon();
select is(test_support.outcome('select public.velmora_device_notices(null)'),
          '42501: permission denied for function velmora_device_notices', 'a signed-out caller cannot read notices');
reset role;
insert into public.staff_profiles (staff_user_id, school_id, status) values (:'teacher_a', :'school_a', 'inactive');
select test_support.act_as(:'teacher_a');
select is(test_support.outcome('select public.velmora_device_notices(null)'),
          'P0001: This staff account is inactive. Ask your school administrator to reactivate it.',
          'an inactive member of staff is refused');
select test_support.act_as(:'admin_b');
select is(pg_temp.titles(:'admin_b', null), 'B news', 'another school reads only its own');

select * from finish();
rollback;
