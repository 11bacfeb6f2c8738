-- Promotion plans: the preview's state of every learner and its counts, the refusals, applying a
-- plan (once, twice, and with a conflict). Runs in a rolled-back transaction.
begin;
select plan(34);
\ir ../../assessment/sample_school.sql

-- Source year 2026/2027: Basic 7 (Ama, Kofi, Esi, Yaw from the sample school) and Basic 9 (Abena,
-- Kwame). Target year 2027/2028 already holds Kofi in Basic 8 and Yaw in Basic 7. Basic 8 Old is
-- archived.
insert into public.academic_years (school_id, name) values (:'school', '2027 / 2028') returning id as next_year \gset
insert into public.academic_years (school_id, name) values (:'school', '2025-2026') returning id as past_year \gset
insert into public.academic_years (school_id, name) values (:'school', 'Transition year') returning id as odd_year \gset
insert into public.academic_years (school_id, name) values (:'school_b', '2027/2028') returning id as year_b \gset
insert into public.classes (school_id, name, level) values (:'school', 'Basic 8', 8) returning id as basic8 \gset
insert into public.classes (school_id, name, level, active) values (:'school', 'Basic 8 Old', 8, false)
  returning id as basic8_old \gset
insert into public.classes (school_id, name, level) values (:'school', 'Basic 9', 9) returning id as basic9 \gset
insert into public.students (school_id, full_name) values (:'school', 'Abena Asare') returning id as abena \gset
insert into public.students (school_id, full_name) values (:'school', 'Kwame Nti') returning id as kwame \gset
insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id) values
  (:'school', :'abena', :'basic9', :'year'), (:'school', :'kwame', :'basic9', :'year'),
  (:'school', :'kofi', :'basic8', :'next_year'), (:'school', :'yaw', :'class', :'next_year');

-- A plan written as "learner: decision from-class -> to-class; …" with class names ("-" for none).
create function pg_temp.plan(p_plan text) returns jsonb
language sql as $$
  select coalesce(jsonb_agg(jsonb_build_object(
           'student_id', st.id,
           'from_class_id', (select id from public.classes c where c.name = m[3] and c.school_id = st.school_id),
           'to_class_id', (select id from public.classes c where c.name = m[4] and c.school_id = st.school_id),
           'decision', m[2]) order by n), '[]')
  from unnest(string_to_array(p_plan, ';')) with ordinality d(item, n)
  cross join regexp_match(btrim(d.item, E' \n\t'), '^(.+): (\w+) (.+) -> (.+)$') m
  join public.students st on st.full_name = m[1]
$$;

-- The procedure's reply as the user for a plan from 2026/2027 into the target year, or the refusal.
create function pg_temp.call(p_user uuid, p_procedure text, p_target uuid, p_plan jsonb) returns text
language sql as $$
  select pg_temp.value_or_error(p_user, format('select public.%I(%L, %L, %L)', p_procedure,
    (select id from public.academic_years where name = '2026/2027' and school_id = (
       select school_id from public.academic_years where id = p_target)), p_target, p_plan))
$$;

create function pg_temp.preview(p_plan text) returns text
language sql as $$
  select string_agg(r ->> 'full_name' || ' ' || (r ->> 'state') || coalesce(' (' || (r ->> 'reason') || ')', ''), '; ' order by n)
  from jsonb_array_elements(pg_temp.call(
         (select id from public.school_users where full_name = 'Admin'), 'velmora_preview_student_promotion',
         (select id from public.academic_years where name = '2027 / 2028'), pg_temp.plan(p_plan))::jsonb -> 'rows')
       with ordinality e(r, n)
$$;

select is(pg_temp.preview(c.plan), c.states, c.why)
from (values
  ('Ama Mensah: promote Basic 7 -> Basic 8', 'Ama Mensah ready', 'a Basic 7 learner promoted to Basic 8'),
  ('Esi Owusu: repeat Basic 7 -> Basic 7', 'Esi Owusu ready', 'a learner repeating the own class'),
  ('Abena Asare: complete Basic 9 -> -', 'Abena Asare ready', 'a Basic 9 learner completing'),
  ('Kofi Boateng: promote Basic 7 -> Basic 8', 'Kofi Boateng already_enrolled',
   'a learner already in the destination class'),
  ('Yaw Darko: promote Basic 7 -> Basic 8',
   'Yaw Darko conflict (This learner is already enrolled in Basic 7 in the target year.)',
   'a learner already enrolled elsewhere in the target year'),
  ('Ama Mensah: promote Basic 7 -> -', 'Ama Mensah conflict (Choose the next class for this learner.)',
   'a promotion without a destination'),
  ('Ama Mensah: promote Basic 7 -> Basic 9',
   'Ama Mensah conflict (The next class must be an active class of the next level.)', 'a destination two levels up'),
  ('Ama Mensah: promote Basic 7 -> Basic 8 Old',
   'Ama Mensah conflict (The next class must be an active class of the next level.)', 'an archived destination'),
  ('Esi Owusu: repeat Basic 7 -> Basic 8',
   'Esi Owusu conflict (A repeating learner stays in the own class, which must be active.)', 'repeating into another class'),
  ('Ama Mensah: complete Basic 7 -> -',
   'Ama Mensah conflict (Only Basic 9 learners can complete basic school.)', 'completing below Basic 9'),
  ('Abena Asare: complete Basic 9 -> Basic 8', 'Abena Asare conflict (A completing learner gets no next class.)',
   'completing with a destination'),
  ('Abena Asare: promote Basic 9 -> -', 'Abena Asare conflict (Choose the next class for this learner.)',
   'promoting out of Basic 9'),
  ('Ama Mensah: promote Basic 9 -> Basic 8',
   'Ama Mensah conflict (This learner is not enrolled in this class in the source year.)', 'the wrong source class'),
  ('Ama Mensah: advance Basic 7 -> Basic 8', 'Ama Mensah conflict (Choose promote, repeat or complete.)',
   'an unknown decision'),
  ('Ama Mensah: promote Basic 7 -> Basic 8; Ama Mensah: repeat Basic 7 -> Basic 7',
   'Ama Mensah conflict (This learner appears more than once in the plan.); Ama Mensah conflict (This learner appears more than once in the plan.)',
   'a learner planned twice')
) c(plan, states, why);

select pg_temp.plan('Ama Mensah: promote Basic 7 -> Basic 8; Kofi Boateng: promote Basic 7 -> Basic 8;
                     Esi Owusu: repeat Basic 7 -> Basic 7; Abena Asare: complete Basic 9 -> -;
                     Kwame Nti: repeat Basic 9 -> Basic 9') as good_plan \gset
select (:'good_plan'::jsonb || pg_temp.plan('Yaw Darko: promote Basic 7 -> Basic 8'))::text as conflicting_plan \gset
select count(*) as enrolments from public.student_enrolments \gset

select is(pg_temp.call(:'admin', 'velmora_preview_student_promotion', :'next_year', :'good_plan')::jsonb - 'rows',
          '{"source_year": "2026/2027", "target_year": "2027 / 2028", "total": 5, "promoted": 2, "repeated": 2,
            "completed": 1, "ready": 4, "already_enrolled": 1, "conflicts": 0, "can_apply": true}',
          'the preview counts the plan''s decisions and states');
select is(pg_temp.call(:'admin', 'velmora_preview_student_promotion', :'next_year', :'conflicting_plan')::jsonb #>> '{conflicts}',
          '1', 'a conflict is counted');
select is(pg_temp.call(:'admin', 'velmora_preview_student_promotion', :'next_year', :'conflicting_plan')::jsonb #>> '{can_apply}',
          'false', 'and forbids applying');
select is(pg_temp.call(:'admin', 'velmora_preview_student_promotion', :'next_year', '[]')::jsonb #>> '{can_apply}', 'false',
          'an empty plan cannot be applied');
select is((select count(*) from public.student_enrolments), :'enrolments'::bigint, 'previews change nothing');

select is(pg_temp.call(c.account, c.procedure, c.target, c.plan::jsonb), c.refusal, c.why)
from (values
  (:'teacher'::uuid, 'velmora_preview_student_promotion', :'next_year'::uuid, :'good_plan',
   'Promotion: Only a school administrator can preview promotion.', 'a teacher previews nothing'),
  (:'teacher', 'promote_students', :'next_year', :'good_plan',
   'Promotion: Only a school administrator can apply promotion.', 'nor applies'),
  (:'admin', 'promote_students', :'past_year', :'good_plan',
   'Promotion: Choose a target academic year that comes after the source year.', 'an earlier target year'),
  (:'admin', 'promote_students', :'odd_year', :'good_plan',
   'Promotion: Choose a target academic year that comes after the source year.', 'a target year without a year number'),
  (:'admin', 'promote_students', :'next_year', '[{"student_id": "x"}]',
   'Promotion: Send the plan as a list of learner decisions.', 'a malformed plan'),
  (:'admin', 'promote_students', :'next_year', '[]', 'Promotion: Add at least one learner to the plan.', 'an empty plan'),
  (:'admin', 'promote_students', :'next_year', :'conflicting_plan',
   'Promotion: 1 learner cannot be processed as planned. Preview the plan again.', 'a plan with a conflict')
) c(account, procedure, target, plan, refusal, why);
select is(pg_temp.call(:'admin_b', 'velmora_preview_student_promotion', :'year_b', :'good_plan'),
          'You do not have permission to use another school''s data.', 'another school''s years are not this school''s');
select is((select count(*) from public.student_enrolments), :'enrolments'::bigint, 'the refused plans changed nothing');

select is(pg_temp.call(:'admin', 'promote_students', :'next_year', :'good_plan')::jsonb,
          '{"processed": 5, "promoted": 1, "repeated": 2, "completed": 1, "already_enrolled": 1}',
          'applying enrols the ready learners and counts the rest');
select results_eq(format('select s.full_name, c.name from public.student_enrolments e join public.students s on s.id = e.student_id
                          join public.classes c on c.id = e.class_id where e.academic_year_id = %L order by 1', :'next_year'),
                  $$values ('Ama Mensah', 'Basic 8'), ('Esi Owusu', 'Basic 7'), ('Kofi Boateng', 'Basic 8'),
                           ('Kwame Nti', 'Basic 9'), ('Yaw Darko', 'Basic 7')$$,
                  'the target year holds the new enrolments beside the earlier ones');
select is((select count(*) from public.student_enrolments where academic_year_id = :'year'), 6::bigint,
          'the source year''s enrolments stay');
select is(pg_temp.call(:'admin', 'promote_students', :'next_year', :'good_plan')::jsonb,
          '{"processed": 5, "promoted": 0, "repeated": 0, "completed": 1, "already_enrolled": 4}',
          'applying the same plan again enrols nobody');
select is((select count(*)::integer from public.audit_log where action = 'promotion.applied' and entity_id = :'next_year'), 2,
          'each application is audited');

select * from finish();
rollback;
