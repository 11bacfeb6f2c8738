-- The platform console's procedures: operators only, suspension with a reason and an audit row,
-- a suspended school's staff kept to reading, and one school's details.
begin;
select plan(15);
select * from test_support.two_schools() \gset
insert into auth.users (email) values ('operator-' || gen_random_uuid() || '@t.test') returning id as operator \gset
insert into public.school_users (id, school_id, role, full_name) values (:'operator', null, 'platform_admin', 'Ops One');

create temporary table console_calls (statement text) on commit drop;
insert into console_calls values ('select public.platform_analytics()'), ('select public.platform_school_overview()'),
  (format('select public.platform_set_school_status(%L, ''suspended'', ''Unpaid fees'')', :'school_a')),
  (format('select public.platform_school_details(%L)', :'school_a'));
grant select on console_calls to authenticated;
select test_support.act_as(:'admin_a');
select is(array(select test_support.outcome(statement) from console_calls),
          array_fill('42501: Only the platform operator can use the platform console.'::text, array[4]),
          'an administrator is refused every console procedure');
select test_support.act_as(:'teacher_a');
select is(array(select test_support.outcome(statement) from console_calls),
          array_fill('42501: Only the platform operator can use the platform console.'::text, array[4]),
          'so is a teacher');

reset role;
select jsonb_agg(jsonb_build_object('full_name', u.full_name, 'role', u.role, 'email', a.email) order by u.full_name)
       as staff_a
  from public.school_users u join auth.users a on a.id = u.id where u.school_id = :'school_a' \gset

select test_support.act_as(:'operator');
select is(test_support.outcome(format('select public.platform_set_school_status(%L, %L, %L)', :'school_a', status, reason)),
          outcome, why)
from (values ('suspended', ' abcd ', 'P0001: Enter a suspension reason of at least 5 characters.', 'four characters of reason'),
             ('suspended', null, 'P0001: Enter a suspension reason of at least 5 characters.', 'no reason'),
             ('closed', 'Unpaid fees', 'P0001: A school''s platform status must be active or suspended.', 'an unknown status'))
  as t(status, reason, outcome, why);
select lives_ok(format('select public.platform_set_school_status(%L, ''suspended'', ''  Unpaid fees  '')', :'school_a'),
                'the operator suspends a school');
select results_eq(format('select platform_status, suspension_reason, suspended_at is not null from public.schools where id = %L', :'school_a'),
                  $$values ('suspended', 'Unpaid fees', true)$$, 'the school is suspended with the trimmed reason');
select is((public.platform_school_details(:'school_a') -> 'audit' -> 0 ->> 'action'), 'platform.school_suspended',
          'the suspension is the newest line of the school''s history');
select is((select array_agg(k order by k) from jsonb_object_keys(public.platform_analytics()) k),
          array['open_support', 'schools_active', 'schools_suspended', 'schools_total', 'urgent_support'],
          'the figures name what they count');
select is((select e ->> 'platform_status' from jsonb_array_elements(public.platform_school_overview()) e
           where e ->> 'school_id' = :'school_a'), 'suspended', 'the registry shows the suspension');
select is(public.platform_school_details(:'school_a') - 'audit',
          jsonb_build_object('school', jsonb_build_object('name', 'Asante Basic', 'school_code',
                               (select school_code from public.schools where id = :'school_a'),
                               'platform_status', 'suspended', 'suspension_reason', 'Unpaid fees', 'email', null,
                               'phone', null, 'region', null, 'district', null, 'address', null),
                             'student_count', 1, 'portal_accounts', 0,
                             'staff', :'staff_a'::jsonb),
          'the details hold the school, its counts and its staff with their e-mail addresses');

-- The suspended school's administrator reads but cannot write.
select test_support.act_as(:'admin_a');
select is((select name from public.schools where id = :'school_a'), 'Asante Basic', 'the administrator still reads its school');
select is(test_support.outcome(format('update public.classes set name = ''Basic 7 Gold'' where id = %L', :'class_a')), 'done',
          'an update of a suspended school''s row is not refused outright');
select is((select name from public.classes where id = :'class_a'), 'Basic 7', 'but changes nothing');

select test_support.act_as(:'operator');
select public.platform_set_school_status(:'school_a', 'active', null);
select results_eq(format('select platform_status, suspension_reason is null, suspended_at is null from public.schools where id = %L', :'school_a'),
                  $$values ('active', true, true)$$, 'restoring clears the reason');

select * from finish();
rollback;
