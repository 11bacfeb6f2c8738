-- The Guardian Contacts read, row by row and in its order: one row per active learner of the
-- school (of the class when one is asked for), by name in any case and then by learner; the number
-- on the learner's record as written or, without one, the oldest active guardian account linked to
-- the learner with a mobile number; and the decision that holds for the number. Runs in a
-- rolled-back transaction.
begin;
select plan(7);
\ir ../../assessment/sample_school.sql
\ir ../guardian_numbers.sql

-- This year's Basic 8 holds two learners both named Abena Asare (written in two cases), one on a
-- number that is no mobile, one on a number withdrawn through her; an inactive learner and a
-- learner of the other school are on Ama's number.
insert into public.academic_years (school_id, name, is_current) values (:'school', '2027/2028', true)
  returning id as this_year \gset
insert into public.classes (school_id, name, level) values (:'school', 'Basic 8', 8) returning id as basic8 \gset
insert into public.students (school_id, full_name, guardian_phone) values (:'school', 'abena Asare', 'not a number')
  returning id as abena_lower \gset
insert into public.students (school_id, full_name, guardian_name, guardian_phone)
  values (:'school', 'Abena Asare', 'Mr Asare', '020 777 7777') returning id as abena_upper \gset
insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
  select :'school', s, :'basic8', :'this_year' from unnest(array[:'abena_lower', :'abena_upper']::uuid[]) s;
insert into public.students (school_id, full_name, guardian_phone, status)
  values (:'school', 'Adjoa Inactive', '0244123456', 'inactive');
insert into public.students (school_id, full_name, guardian_phone) values (:'school_b', 'Akosua Other', '0244123456');
select is(array[pg_temp.consent(:'ama', true), pg_temp.consent(:'abena_upper', false)],
          array_fill('{"success": true}'::jsonb, array[2]),
          'permission is recorded through Ama and withdrawn through one Abena');

-- Esi has no number of her own: of the accounts linked to her, the oldest is the other school's,
-- then a suspended one, one on a number that is no mobile and a learner's account; then Mr Owusu's
-- and a newer one. Yaw has neither a number nor an account.
update public.students set guardian_phone = null where id = :'esi';
delete from public.portal_access_students where portal_access_id = :'esi_account';
create function pg_temp.linked_account(p_school uuid, p_name text, p_phone text, p_role text, p_status text,
                                       p_age interval, p_learner uuid) returns void
language sql as $$
  with account as (
    insert into public.portal_access (school_id, email, phone, full_name, role, status, created_at)
    values (p_school, 'g-' || gen_random_uuid() || '@t.test', p_phone, p_name, p_role, p_status, now() - p_age)
    returning id)
  insert into public.portal_access_students (portal_access_id, student_id) select id, p_learner from account
$$;
select pg_temp.linked_account(school, name, phone, role, status, age, :'esi')
from (values (:'school_b'::uuid, 'Other school', '0501111111', 'guardian', 'active', interval '5 days'),
             (:'school', 'Suspended', '0501111112', 'guardian', 'suspended', interval '4 days'),
             (:'school', 'No mobile', '0123', 'guardian', 'active', interval '3 days'),
             (:'school', 'Learner', '0501111113', 'learner', 'active', interval '3 days'),
             (:'school', 'Mr Owusu', '050 333 3333', 'guardian', 'active', interval '2 days'),
             (:'school', 'Newer', '0501111114', 'guardian', 'active', interval '1 day')) accounts(school, name, phone,
                                                                                               role, status, age) \g /dev/null

create function pg_temp.row(p_student uuid, p_name text, p_class text, p_guardian text, p_phone text, p_valid boolean,
                            p_opted_in boolean, p_source text, p_withdrawn boolean) returns jsonb
language sql as $$
  select jsonb_build_object('studentId', p_student, 'studentName', p_name, 'className', p_class,
                            'guardianName', p_guardian, 'phone', p_phone, 'phoneValid', p_valid,
                            'optedIn', p_opted_in, 'consentSource', p_source)
         || case when p_withdrawn then '{"withdrawn": true}'::jsonb else '{}' end
$$;
select case when :'abena_lower' < :'abena_upper' then 1 else 2 end as lower_first \gset
select pg_temp.row(:'abena_lower', 'abena Asare', 'Basic 8', '', 'not a number', false, false, null, false)
         as abena_lower_row,
       pg_temp.row(:'abena_upper', 'Abena Asare', 'Basic 8', 'Mr Asare', '020 777 7777', true, false, null, true)
         as abena_upper_row \gset

select is(pg_temp.sms('{"kind": "guardian_contacts"}') -> 'contacts',
          (case when :lower_first = 1 then jsonb_build_array(:'abena_lower_row'::jsonb, :'abena_upper_row'::jsonb)
                else jsonb_build_array(:'abena_upper_row'::jsonb, :'abena_lower_row'::jsonb) end)
          || jsonb_build_array(
               pg_temp.row(:'ama', 'Ama Mensah', '', '', '0244123456', true, true, 'written', false),
               pg_temp.row(:'esi', 'Esi Owusu', '', 'Mr Owusu', '050 333 3333', true, false, null, false),
               pg_temp.row(:'kofi', 'Kofi Boateng', '', '', '0244123456', true, true, 'written', false),
               pg_temp.row(:'yaw', 'Yaw Darko', '', '', '', false, false, null, false)),
          'every active learner of the school in order, each on its own number or its account''s, with the number''s decision');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_contacts', 'classId', :'basic8')) -> 'contacts',
          case when :lower_first = 1 then jsonb_build_array(:'abena_lower_row'::jsonb, :'abena_upper_row'::jsonb)
               else jsonb_build_array(:'abena_upper_row'::jsonb, :'abena_lower_row'::jsonb) end,
          'a class holds only its learners of this year');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_contacts', 'classId', gen_random_uuid())),
          '{"success": false, "error": "Choose a class of your school."}',
          'a class of no school is refused');

-- A number is read in +233 form whichever way it was written (any kind of blank, an em space too),
-- and a number that is no Ghana mobile number is none.
select is(array_agg(velmora_private.sms_phone(written) is not distinct from read order by n),
          array_fill(true, array[count(*)::integer]), 'numbers are read in +233 form as written')
from (values (1, '0244123456', '+233244123456'), (2, '024 412 3456', '+233244123456'),
             (3, '(024) 412-3456', '+233244123456'), (4, '024.412.3456', '+233244123456'),
             (5, '+233 24 412 3456', '+233244123456'), (6, '00233244123456', '+233244123456'),
             (7, '233244123456', '+233244123456'), (8, E'\t0544123456\n', '+233544123456'),
             (9, '0344123456', '+233344123456'), (10, '+2330244123456', null), (11, '0144123456', null),
             (12, '0644123456', null), (13, '024412345', null), (14, '02441234567', null), (15, '', null),
             (16, null, null), (17, '0244l23456', null), (18, '+233+244123456', null),
             (19, '0024412345678', null), (20, '244123456', null), (21, U&'024\2003412\20033456', '+233244123456'),
             (22, E'024\013412\f3456\r', '+233244123456'), (23, U&'024\2003412 345', null)) numbers(n, written, read);

-- The +233 form of each number is kept beside it as the number is written, by a client too, and
-- nobody writes the kept form.
select test_support.act_as(:'admin') \g /dev/null
insert into public.students (school_id, full_name, guardian_phone) values (:'school', 'Kwame New', '020 888 8888');
update public.students set guardian_phone = '(024) 555 0000' where id = :'yaw';
update public.portal_access set phone = '050 444 4444' where id = :'esi_account';
select throws_ok($$update public.students set guardian_phone_e164 = '+233200000000' where id = '$$ || :'yaw' || $$'$$,
                 '428C9', null, 'nobody writes a number''s kept form');
select set_config('role', 'none', true) \g /dev/null
select is((select count(*) from public.students
           where guardian_phone_e164 is distinct from velmora_private.sms_phone(guardian_phone))
          + (select count(*) from public.portal_access where phone_e164 is distinct from velmora_private.sms_phone(phone)),
          0::bigint, 'every number''s kept form is the number in +233 form');

select * from finish();
rollback;
