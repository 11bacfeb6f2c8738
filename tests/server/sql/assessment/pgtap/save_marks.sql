-- Saving and submitting marks: who may, the refusals, the optimistic check and all-or-nothing
-- batches. Runs in a rolled-back transaction.
begin;
select plan(37);
\ir ../sample_school.sql

create function pg_temp.save(p_user uuid, p_rows jsonb) returns jsonb
language sql as $$
  select pg_temp.as_user_value(p_user, format('select public.velmora_save_marks_batch(%L, %L)',
                                              p_rows -> 0 ->> 'assessment_period_id', p_rows))::jsonb
$$;

create function pg_temp.stored(p_period uuid) returns text
language sql as $$
  select coalesce(string_agg(st.full_name || ':' || c.sequence_no || '=' || s.raw_score, ' '
                             order by st.full_name, c.sequence_no), '')
  from public.scores s join public.students st on st.id = s.student_id
  join public.assessment_components c on c.id = s.component_id
  where s.assessment_period_id = p_period
$$;

-- The teacher saves two new marks; the reply carries the stored rows.
select pg_temp.save(:'teacher', jsonb_build_array(pg_temp.mark(:'period', :'ama', :'class_score', 24.5),
                                                  pg_temp.mark(:'period', :'ama', :'exam', 56))) as first \gset
select is(pg_temp.stored(:'period'), 'Ama Mensah:1=24.5 Ama Mensah:2=56', 'the teacher''s marks are stored');
select is((select jsonb_agg(jsonb_build_object('id', id, 'student_id', student_id, 'component_id', component_id,
                                               'raw_score', raw_score, 'updated_at', updated_at)
                            order by component_id)
           from public.scores where assessment_period_id = :'period'),
          (select jsonb_agg(s order by s ->> 'component_id') from jsonb_array_elements(:'first'::jsonb -> 'scores') s),
          'the reply holds each stored row with its updated_at as a read gives it');
select is(:'first'::jsonb -> 'cleared', '[]'::jsonb, 'nothing was cleared');

-- The next save takes its expected timestamps from that reply, without reading the marks again.
select (:'first'::jsonb #>> '{scores,0,updated_at}') as class_stamp \gset
select (s ->> 'updated_at') as exam_stamp from jsonb_array_elements(:'first'::jsonb -> 'scores') s
  where s ->> 'component_id' = :'exam' \gset
select (s ->> 'updated_at') as class_stamp from jsonb_array_elements(:'first'::jsonb -> 'scores') s
  where s ->> 'component_id' = :'class_score' \gset
select lives_ok(format('select pg_temp.save(%L, %L)', :'teacher',
                       jsonb_build_array(pg_temp.mark(:'period', :'ama', :'class_score', 25, :'class_stamp'))),
                'a save with the returned timestamp is accepted');
select isnt((select updated_at from public.scores where student_id = :'ama' and component_id = :'class_score'),
            :'class_stamp'::timestamptz, 'each write gives the mark a new updated_at');

-- A second writer still holding the first timestamp loses its whole batch.
select throws_ok(format('select pg_temp.save(%L, %L)', :'admin',
                        jsonb_build_array(pg_temp.mark(:'period', :'kofi', :'class_score', 10),
                                          pg_temp.mark(:'period', :'ama', :'class_score', 20, :'class_stamp'))),
                 'P0001', 'Marks changed since you opened them. Reload the marks and review them before saving.',
                 'a mark changed since it was read refuses the batch');
select throws_ok(format('select pg_temp.save(%L, %L)', :'admin',
                        jsonb_build_array(pg_temp.mark(:'period', :'ama', :'exam', 50))),
                 'P0001', 'Marks changed since you opened them. Reload the marks and review them before saving.',
                 'a mark stored since the page opened (no timestamp sent) refuses the batch');
select throws_ok(format('select pg_temp.save(%L, %L)', :'admin',
                        jsonb_build_array(pg_temp.mark(:'period', :'kofi', :'exam', 50, now()))),
                 'P0001', 'Marks changed since you opened them. Reload the marks and review them before saving.',
                 'a timestamp for a mark that is not stored refuses the batch');
select is(pg_temp.stored(:'period'), 'Ama Mensah:1=25 Ama Mensah:2=56', 'refused batches stored nothing');

-- Clearing a mark deletes its row.
select pg_temp.save(:'admin', jsonb_build_array(pg_temp.mark(:'period', :'ama', :'exam', null, :'exam_stamp'))) as cleared \gset
select is(pg_temp.stored(:'period'), 'Ama Mensah:1=25', 'a null mark clears the stored one');
select is(:'cleared'::jsonb, jsonb_build_object('scores', '[]'::jsonb, 'cleared',
                                                jsonb_build_array(jsonb_build_object('student_id', :'ama', 'component_id', :'exam'))),
          'the reply names the cleared cell');

-- Refusals of the caller and of the rows; every one leaves the marks as they were.
insert into public.students (school_id, full_name) values (:'school', 'Not Enrolled') returning id as stranger \gset
select c.id as foreign_component from public.assessment_components c join public.assessment_schemes s on s.id = c.scheme_id
  where s.school_id = :'school_b' limit 1 \gset
select throws_ok(format('select pg_temp.as_user(%L, %L)', :'teacher',
                        format('select public.velmora_save_marks_batch(%L, %L)', :'period', c.rows)),
                 c.code, c.message, c.description)
from (values
  ('P0001', 'Complete all required marks with values from 0 to the component maximum.',
   jsonb_build_array(pg_temp.mark(:'period', :'kofi', :'class_score', 30.01)), 'a mark above the component maximum'),
  ('P0001', 'Complete all required marks with values from 0 to the component maximum.',
   jsonb_build_array(pg_temp.mark(:'period', :'kofi', :'exam', -1)), 'a negative mark'),
  ('P0001', 'Complete all required marks with values from 0 to the component maximum.',
   jsonb_build_array(pg_temp.mark(:'period', :'kofi', :'exam', 1) || '{"raw_score": "12"}'), 'a mark sent as text'),
  ('P0001', 'Complete all required marks with values from 0 to the component maximum.',
   jsonb_build_array(pg_temp.mark(:'period', :'kofi', :'exam', 1) - 'raw_score'), 'a row without its mark'),
  ('P0001', 'Complete all required marks with values from 0 to the component maximum.',
   jsonb_build_array(pg_temp.mark(:'period', :'kofi', :'exam', 1) || '{"expected_updated_at": "yesterday noon"}'),
   'an expected time that is not a timestamp'),
  ('P0001', 'Complete all required marks with values from 0 to the component maximum.',
   jsonb_build_array(pg_temp.mark(:'period', :'kofi', :'exam', 1) || '{"student_id": "kofi"}'), 'a learner id that is not a UUID'),
  ('P0001', 'Complete all required marks with values from 0 to the component maximum.',
   jsonb_build_array(pg_temp.mark(:'period', :'kofi', :'exam', 1), pg_temp.mark(:'period', :'kofi', :'exam', 2)),
   'the same cell twice'),
  ('P0001', 'Complete all required marks with values from 0 to the component maximum.',
   jsonb_build_array(pg_temp.mark(gen_random_uuid(), :'kofi', :'exam', 1)), 'a row of another period'),
  ('P0001', 'Complete all required marks with values from 0 to the component maximum.',
   '{"rows": []}'::jsonb, 'rows that are not a list'),
  ('P0001', 'Marks changed since you opened them. Reload the marks and review them before saving.',
   jsonb_build_array(pg_temp.mark(:'period', :'stranger', :'exam', 1)), 'a learner not enrolled in the class'),
  ('P0001', 'Marks changed since you opened them. Reload the marks and review them before saving.',
   jsonb_build_array(pg_temp.mark(:'period', :'kofi', :'foreign_component', 1)), 'a component of another scheme')
) c(code, message, rows, description);

select throws_ok(format('select pg_temp.save(%L, %L)', c.who,
                        jsonb_build_array(pg_temp.mark(:'period', :'kofi', :'exam', 40))), c.code, c.message, c.description)
from (values
  (:'other_teacher'::uuid, 'P0001', 'You are not assigned to this assessment.', 'a teacher outside the scope'),
  (:'admin_b'::uuid, 'P0001', 'You are not assigned to this assessment.', 'another school''s administrator'),
  (:'inactive'::uuid, 'P0001', 'This staff account is inactive. Ask your school administrator to reactivate it.',
   'an inactive teacher')
) c(who, code, message, description);
select is(pg_temp.stored(:'period'), 'Ama Mensah:1=25', 'no refused save changed a mark');

-- Submitting.
select throws_ok(format('select pg_temp.as_user(%L, %L)', :'teacher',
                        format('select public.submit_assessment_period(%L)', :'period')),
                 'P0001', 'Complete all required marks before submitting.', 'an incomplete period is not submitted');
select pg_temp.save(:'admin', (select jsonb_agg(pg_temp.mark(:'period', s, c, 20,
                                                 (select updated_at from public.scores x
                                                  where x.student_id = s and x.component_id = c)))
                               from unnest(array[:'ama', :'kofi', :'esi', :'yaw']::uuid[]) s,
                                    unnest(array[:'class_score', :'exam']::uuid[]) c)) is not null as filled \gset
select throws_ok(format('select pg_temp.as_user(%L, %L)', :'other_teacher',
                        format('select public.submit_assessment_period(%L)', :'period')),
                 'P0001', 'You are not assigned to this assessment.', 'a teacher outside the scope cannot submit');
select lives_ok(format('select pg_temp.as_user(%L, %L)', :'teacher', format('select public.submit_assessment_period(%L)', :'period')),
                'the teacher submits a complete period');
select is((select status || ' ' || (submitted_by = :'teacher') || ' ' || (submitted_at is not null)
           from public.assessment_periods where id = :'period'), 'submitted true true', 'the period is submitted by the teacher');
select is((select count(*)::int from public.audit_log where entity_id = :'period' and action = 'assessment_period.submitted'
             and actor_user_id = :'teacher'), 1, 'the submission is audited');

-- Locked periods, a finalized term, a suspended school and a class without learners.
insert into public.classes (school_id, name, level) values (:'school', 'Basic 8', 8) returning id as empty_class \gset
insert into public.class_subjects (school_id, class_id, subject_id) values (:'school', :'empty_class', :'math');
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school', :'term', :'empty_class', :'math', :'scheme') returning id as empty_period \gset
-- What a save and a submission by the administrator answer, joined by " | ".
create function pg_temp.refusals(p_admin uuid, p_period uuid, p_student uuid, p_component uuid) returns text
language plpgsql as $$
declare
  v_answers text;
begin
  begin
    perform pg_temp.save(p_admin, jsonb_build_array(pg_temp.mark(p_period, p_student, p_component, 1)));
    v_answers := 'saved';
  exception when others then
    v_answers := sqlerrm;
  end;
  begin
    perform pg_temp.as_user(p_admin, format('select public.submit_assessment_period(%L)', p_period));
    return v_answers || ' | submitted';
  exception when others then
    return v_answers || ' | ' || sqlerrm;
  end;
end $$;

select is(pg_temp.refusals(:'admin', :'period', :'kofi', :'exam'),
          'Marks changed: this assessment was submitted and is locked. Ask your school administrator to reopen it. | '
          'Marks changed: this assessment was submitted and is locked. Ask your school administrator to reopen it.',
          'a submitted period refuses marks and a second submission');
update public.assessment_periods set status = 'approved' where id = :'period';
select is(pg_temp.refusals(:'admin', :'period', :'kofi', :'exam'),
          'Approved results are locked. Ask your school administrator to reopen the assessment. | '
          'Approved results are locked. Ask your school administrator to reopen the assessment.',
          'an approved period refuses both');
update public.assessment_periods set status = 'open' where id = :'period';
insert into public.term_closures (term_id, status) values (:'term', 'closed');
select is(pg_temp.refusals(:'admin', :'period', :'kofi', :'exam'),
          'Approved results are locked because this term has been finalized. | '
          'Approved results are locked because this term has been finalized.',
          'a finalized term refuses both');
update public.term_closures set status = 'reopened' where term_id = :'term';
update public.schools set platform_status = 'suspended' where id = :'school';
select is(pg_temp.refusals(:'admin', :'period', :'kofi', :'exam'),
          'This school workspace is suspended. Changes are not allowed. | '
          'This school workspace is suspended. Changes are not allowed.',
          'a suspended school refuses both');
update public.schools set platform_status = 'active' where id = :'school';
select is(pg_temp.refusals(:'admin', :'empty_period', :'kofi', :'exam'),
          'No learners are enrolled in this class for the assessment year. | '
          'No learners are enrolled in this class for the assessment year.',
          'a class without learners refuses both');
delete from public.scores where student_id = :'kofi' and component_id = :'exam';
select is(pg_temp.refusals(:'admin', :'period', :'kofi', :'exam'), 'saved | submitted',
          'the reopened term and the active school take marks again');

select * from finish();
rollback;
