-- The school activity history: who may add audit rows, and what velmora_school_audit answers.
begin;
select plan(14);
\ir ../../learners/fixture/schools.sql

-- Audit rows from the client: an administrator of the school, named as the actor whatever the row
-- says; nobody else.
select test_support.act_as(:'admin_a');
select lives_ok(format('insert into public.audit_log (school_id, actor_user_id, action, entity_type) '
                       'values (%L, %L, %L, %L)', :'school_a', :'admin_b', 'school.updated', 'schools'),
                'the administrator adds an audit row for its school');
reset role;
select is((select actor_user_id from public.audit_log where school_id = :'school_a' and action = 'school.updated'),
          :'admin_a'::uuid, 'the row names the caller, not the actor it claimed');
select test_support.act_as(:'teacher_a');
select throws_ok(format('insert into public.audit_log (school_id, action, entity_type) values (%L, %L, %L)',
                        :'school_a', 'term.updated', 'terms'), '42501', null, 'a class teacher adds no audit row');
select test_support.act_as(:'teacher_a2');
select throws_ok(format('insert into public.audit_log (school_id, action, entity_type) values (%L, %L, %L)',
                        :'school_a', 'term.updated', 'terms'), '42501', null, 'nor does a teacher');
select test_support.act_as(:'admin_b');
select throws_ok(format('insert into public.audit_log (school_id, action, entity_type) values (%L, %L, %L)',
                        :'school_a', 'term.updated', 'terms'), '42501', null,
                 'nor another school''s administrator');
reset role;
update public.schools set platform_status = 'suspended' where id = :'school_a';
select test_support.act_as(:'admin_a');
select throws_ok(format('insert into public.audit_log (school_id, action, entity_type) values (%L, %L, %L)',
                        :'school_a', 'school.updated', 'schools'), '42501', null,
                 'nothing is added to a suspended school''s history');
reset role;
update public.schools set platform_status = 'active' where id = :'school_a';

-- A procedure writes its row in its own transaction; it shows in the history with the rest.
select test_support.act_as(:'admin_a');
select public.set_current_academic_year(:'school_a', :'past_year');
reset role;
-- Older rows, one by an account that is gone, and more than the history keeps.
insert into public.audit_log (school_id, actor_user_id, action, entity_type, created_at)
select :'school_a', null, 'old.action', 'terms', now() - make_interval(days => n)
  from generate_series(1, 120) n;
insert into public.audit_log (school_id, actor_user_id, action, entity_type, created_at)
  values (:'school_b', :'admin_b', 'b.only', 'schools', now() + interval '1 hour');
update public.audit_log set created_at = now() - interval '1 minute'
 where school_id = :'school_a' and action = 'school.updated';

select test_support.act_as(:'admin_a');
select is(jsonb_array_length(public.velmora_school_audit()), 100, 'the history holds the latest 100 rows');
select is((select jsonb_agg(e - 'created_at' order by i)
             from jsonb_array_elements(public.velmora_school_audit()) with ordinality as r(e, i)
             where i <= 3),
          jsonb_build_array(
            jsonb_build_object('action', 'academic_year.current_changed', 'actor_name', 'Admin A',
                               'entity_type', 'academic_years'),
            jsonb_build_object('action', 'school.updated', 'actor_name', 'Admin A', 'entity_type', 'schools'),
            jsonb_build_object('action', 'old.action', 'actor_name', null, 'entity_type', 'terms')),
          'newest first, each with its actor''s name, null for an account that is gone');
select ok(not exists (select from jsonb_array_elements(public.velmora_school_audit()) e
                      where e ->> 'action' = 'b.only'), 'another school''s rows never show');
select ok((select bool_and((e ->> 'created_at')::timestamptz is not null)
             from jsonb_array_elements(public.velmora_school_audit()) e),
          'every entry carries its time');
select test_support.act_as(:'admin_b');
select is(public.velmora_school_audit() -> 0 ->> 'action', 'b.only', 'B''s administrator reads B''s history');
select test_support.act_as(:'teacher_a');
select throws_ok('select public.velmora_school_audit()', null,
                 'Only a school administrator can view the school activity history.',
                 'a class teacher cannot read the history');
select test_support.act_as(:'teacher_a2');
select throws_ok('select public.velmora_school_audit()', null,
                 'Only a school administrator can view the school activity history.', 'nor can a teacher');
reset role;
update public.schools set platform_status = 'suspended' where id = :'school_a';
select test_support.act_as(:'admin_a');
select is(jsonb_array_length(public.velmora_school_audit()), 100,
          'a suspended school''s administrator still reads its history');
reset role;

select * from finish();
rollback;
