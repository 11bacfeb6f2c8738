-- The SBA activity register: who may use it, the revision every change names, activities and
-- their marks, the SBA /30 totals, excluding an activity, and transferring the totals into the
-- period's class component. Runs in a rolled-back transaction.
begin;
select plan(39);
\ir ../sample_school.sql

-- The register as the user reads it, or the refusal.
create function pg_temp.register(p_user uuid, p_period uuid) returns text
language sql as $$ select pg_temp.value_or_error(p_user, format('select public.velmora_sba_register(%L)', p_period)) $$;

-- One change of the period's register as the user; the register it answers, or the refusal.
create function pg_temp.change(p_user uuid, p_period uuid, p_action text, p_values jsonb, p_revision integer)
returns text
language sql as $$
  select pg_temp.value_or_error(p_user, format('select public.velmora_save_sba_register(%L, %L, %L, %s)', p_period,
                                               p_action, p_values, coalesce(p_revision::text, 'null')))
$$;

-- Each learner's line as the register page prints it.
create function pg_temp.lines(p_register jsonb) returns text
language sql as $$
  select string_agg(l ->> 'full_name' || ' ' || (l ->> 'earned') || '/' || (l ->> 'possible') || ' missing '
                    || (l ->> 'missing') || ' sba ' || coalesce(l ->> 'sba', '-'), '; ' order by n)
  from jsonb_array_elements(p_register -> 'learners') with ordinality e(l, n)
$$;

create function pg_temp.activity(p_register jsonb, p_title text) returns uuid
language sql as $$
  select (a ->> 'id')::uuid from jsonb_array_elements(p_register -> 'activities') a where a ->> 'title' = p_title
$$;

create function pg_temp.sba_rows(p_activity uuid, p_marks jsonb) returns jsonb
language sql as $$
  select jsonb_build_object('activity_id', p_activity, 'rows', jsonb_agg(jsonb_build_object('student_id', s.id, 'score', m.value)))
  from jsonb_each(p_marks) m join public.students s on s.full_name = m.key
$$;

-- Who may use the register.
select is(pg_temp.register(c.account, :'period'), c.refusal, c.why)
from (values
  (:'other_teacher'::uuid, 'SBA: You are not assigned to this assessment.', 'a teacher without the scope reads nothing'),
  (:'admin_b', 'SBA: You are not assigned to this assessment.', 'nor does another school''s administrator'),
  (:'inactive', 'This staff account is inactive. Ask your school administrator to reactivate it.', 'nor an inactive teacher')
) c(account, refusal, why);
select is(pg_temp.change(:'other_teacher', :'period', 'add', '{"title": "Quiz", "kind": "test", "max_score": 10}', 1),
          'SBA: You are not assigned to this assessment.', 'and a teacher without the scope changes nothing');

select pg_temp.register(:'teacher', :'period') as first \gset
select is(:'first'::jsonb - 'learners',
          '{"supported": true, "status": "open", "revision": 1, "applied_revision": null, "activities": [], "scores": []}',
          'the first read makes an empty register at revision 1');
select is(pg_temp.lines(:'first'),
          'Ama Mensah 0/0 missing 0 sba -; Esi Owusu 0/0 missing 0 sba -; Kofi Boateng 0/0 missing 0 sba -; Yaw Darko 0/0 missing 0 sba -',
          'it lists the enrolled learners by name, without an SBA while there is no activity');

-- Adding activities; every change names the revision it was made on.
select is(pg_temp.change(:'teacher', :'period', 'add', a.value, 1), a.refusal, a.why)
from (values
  ('{"title": "  ", "kind": "test", "max_score": 10}'::jsonb, 'SBA: Enter a title.', 'a blank title'),
  (jsonb_build_object('title', repeat('x', 121), 'kind', 'test', 'max_score', 10),
   'SBA: Enter a title of up to 120 characters.', 'a title over 120 characters'),
  ('{"title": "Quiz", "kind": "exam", "max_score": 10}', 'SBA: Choose assignment, classwork or test.', 'an unknown kind'),
  ('{"title": "Quiz", "kind": "test", "max_score": 0}', 'SBA: Enter a positive maximum with up to two decimals.', 'a maximum of 0'),
  ('{"title": "Quiz", "kind": "test", "max_score": 10000.01}', 'SBA: Enter a positive maximum with up to two decimals.',
   'a maximum over 10,000'),
  ('{"title": "Quiz", "kind": "test", "max_score": 12.345}', 'SBA: Enter a positive maximum with up to two decimals.',
   'a maximum with three decimals'),
  ('{"title": "Quiz", "kind": "test", "max_score": "10"}', 'SBA: Enter a positive maximum with up to two decimals.',
   'a maximum sent as text')
) a(value, refusal, why);
select is(pg_temp.change(:'teacher', :'period', 'add', '{"title": " Homework 1 ", "kind": "assignment", "max_score": 20}', 1)::jsonb
            -> 'activities' #- '{0,id}', '[{"title": "Homework 1", "max_score": 20}]',
          'an activity is added with its title trimmed');
select is(pg_temp.change(:'teacher', :'period', 'add', '{"title": "Class test", "kind": "test", "max_score": 10}', 1),
          'SBA: The register changed. Refresh it and try again.', 'a second window on revision 1 is refused');
select pg_temp.change(:'admin', :'period', 'add', '{"title": "Class test", "kind": "test", "max_score": 10000}', 2) as reg \gset
select is((:'reg'::jsonb ->> 'revision')::integer, 3, 'the administrator adds on revision 2 and gets revision 3');
update velmora_private.sba_activities set max_score = 10 where title = 'Class test';

-- Marks: checked against the activity's maximum; a null clears one.
select pg_temp.activity(:'reg', 'Homework 1') as homework, pg_temp.activity(:'reg', 'Class test') as class_test \gset
select is(pg_temp.change(:'teacher', :'period', 'save_scores', m.value, 3), m.refusal, m.why)
from (values
  (pg_temp.sba_rows(:'homework', '{"Ama Mensah": 20.01}'),
   'SBA: Enter a mark between 0 and the activity maximum with up to two decimals.', 'a mark above the maximum'),
  (pg_temp.sba_rows(:'homework', '{"Ama Mensah": 12.345}'),
   'SBA: Enter a mark between 0 and the activity maximum with up to two decimals.', 'a mark with three decimals'),
  (pg_temp.sba_rows(:'homework', '{"Ama Mensah": -1}'),
   'SBA: Enter a mark between 0 and the activity maximum with up to two decimals.', 'a negative mark'),
  (jsonb_build_object('activity_id', :'homework', 'rows', jsonb_build_array(
     jsonb_build_object('student_id', :'ama', 'score', 1), jsonb_build_object('student_id', :'ama', 'score', 2))),
   'SBA: Enter a mark between 0 and the activity maximum with up to two decimals.', 'one learner twice'),
  (jsonb_build_object('activity_id', :'homework', 'rows', jsonb_build_array(
     jsonb_build_object('student_id', gen_random_uuid(), 'score', 1))),
   'SBA: The register changed. Refresh it and try again.', 'a learner not enrolled in the class'),
  (jsonb_build_object('activity_id', gen_random_uuid(), 'rows', '[]'::jsonb),
   'SBA: The register changed. Refresh it and try again.', 'an activity not in the register')
) m(value, refusal, why);
select is(pg_temp.change(:'teacher', :'period', 'save_scores',
                         pg_temp.sba_rows(:'homework', '{"Ama Mensah": 12.5, "Esi Owusu": 0, "Kofi Boateng": 20, "Yaw Darko": 7}'), 3)::jsonb
            ->> 'revision', '4', 'a valid set of marks is saved');
select pg_temp.change(:'teacher', :'period', 'save_scores',
                      pg_temp.sba_rows(:'class_test', '{"Ama Mensah": 7.5, "Esi Owusu": 10, "Yaw Darko": 3}'), 4) as reg \gset
select is(pg_temp.lines(:'reg'),
          'Ama Mensah 20/30 missing 0 sba 20; Esi Owusu 10/30 missing 0 sba 10; Kofi Boateng 20/20 missing 1 sba -; Yaw Darko 10/30 missing 0 sba 10',
          'totals: earned over possible, missing activities, and SBA = earned ÷ every maximum × 30');

-- Transfer into Mark Entry: refused while a mark is missing; writes the class component only.
select pg_temp.marks(:'period', '{"Ama Mensah": {"2": 50}}') \g /dev/null
select updated_at as exam_stamp from public.scores where student_id = :'ama' and component_id = :'exam' \gset
select is(pg_temp.change(:'teacher', :'period', 'apply', '{}', 5),
          'SBA: Every learner needs all activity marks before SBA totals can be applied.',
          'a learner with a missing mark stops the transfer');
select is(pg_temp.change(:'teacher', :'period', 'save_scores', pg_temp.sba_rows(:'class_test', '{"Kofi Boateng": 4.25, "Yaw Darko": null}'), 5)::jsonb
            -> 'scores' @> jsonb_build_array(jsonb_build_object('student_id', :'yaw', 'activity_id', :'class_test')),
          false, 'a null mark clears it');
select is(pg_temp.change(:'teacher', :'period', 'save_scores', pg_temp.sba_rows(:'class_test', '{"Yaw Darko": 3}'), 6)::jsonb ->> 'revision', '7',
          'and it can be entered again');
select pg_temp.change(:'teacher', :'period', 'apply', null, 7) as reg \gset
select is((:'reg'::jsonb ->> 'revision') || ' ' || (:'reg'::jsonb ->> 'applied_revision'), '8 8',
          'the transfer is a change of its own and records the revision it transferred');
select results_eq(format('select s.full_name, c.raw_score from public.scores c join public.students s on s.id = c.student_id
                          where c.assessment_period_id = %L and c.component_id = %L order by s.full_name', :'period', :'class_score'),
                  $$values ('Ama Mensah', 20::numeric), ('Esi Owusu', 10), ('Kofi Boateng', 24.25), ('Yaw Darko', 10)$$,
                  'every learner''s SBA /30 is its class score');
select results_eq(format('select raw_score, updated_at from public.scores where component_id = %L', :'exam'),
                  format('values (50::numeric, %L::timestamptz)', :'exam_stamp'), 'the examination mark is untouched');

-- Excluding an activity keeps its marks but takes it out of every total.
select pg_temp.change(:'teacher', :'period', 'archive', jsonb_build_object('activity_id', :'class_test'), 8) as reg \gset
select is(:'reg'::jsonb -> 'activities', jsonb_build_array(jsonb_build_object('id', :'homework', 'title', 'Homework 1',
                                                                             'max_score', 20)),
          'an excluded activity leaves the register');
select is(pg_temp.lines(:'reg'),
          'Ama Mensah 12.5/20 missing 0 sba 18.75; Esi Owusu 0/20 missing 0 sba 0; Kofi Boateng 20/20 missing 0 sba 30; Yaw Darko 7/20 missing 0 sba 10.5',
          'the totals count the remaining activity only');
select is((select count(*)::integer from velmora_private.sba_activity_scores where activity_id = :'class_test'), 4,
          'the excluded activity''s marks are kept');
select is(:'reg'::jsonb ->> 'applied_revision' <> :'reg'::jsonb ->> 'revision', true,
          'the transferred totals are now out of date');
select is(pg_temp.change(:'teacher', :'period', 'archive', jsonb_build_object('activity_id', :'class_test'), 9),
          'SBA: The register changed. Refresh it and try again.', 'an excluded activity cannot be excluded again');

-- Only an open period of the SBA /30 + Exams /70 scheme can change.
update public.assessment_periods set status = 'submitted' where id = :'period';
select is(pg_temp.change(:'teacher', :'period', 'add', '{"title": "Quiz", "kind": "test", "max_score": 10}', 9),
          'SBA: This assessment is not open for editing.', 'a submitted period refuses changes');
select is(pg_temp.register(:'teacher', :'period')::jsonb ->> 'status', 'submitted', 'but its register is still read');
insert into public.assessment_schemes (school_id, name) values (:'school', 'Custom') returning id as custom \gset
insert into public.assessment_components (scheme_id, name, max_score, weight_percent) values (:'custom', 'Exam', 100, 100);
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school', :'term', :'class', :'science', :'custom') returning id as custom_period \gset
select is((pg_temp.register(:'admin', :'custom_period')::jsonb ->> 'supported')::boolean, false,
          'a register of another scheme is read as unsupported');
select is(pg_temp.change(:'admin', :'custom_period', 'add', '{"title": "Quiz", "kind": "test", "max_score": 10}', 1),
          'SBA: Activity registers are available only for the SBA /30 + Exams /70 scheme.', 'and refuses changes');

select * from finish();
rollback;
