-- A term's report readiness counts as the school's staff read them: periods to create, missing
-- mark cells, periods awaiting approval, ready and published reports; refused to anyone else.
-- Runs in a rolled-back transaction.
begin;
select plan(8);
\ir ../../assessment/sample_school.sql

create function pg_temp.progress(p_user uuid, p_term uuid) returns text
language sql as $$
  select pg_temp.value_or_error(p_user, format('select public.velmora_term_progress(%L)::text', p_term))
$$;

-- An archived class offering a subject is no period to create.
insert into public.classes (school_id, name, level, active) values (:'school', 'Basic 8', 8, false)
  returning id as old_class \gset
insert into public.class_subjects (school_id, class_id, subject_id) values (:'school', :'old_class', :'math');

select is(pg_temp.progress(:'admin', :'term')::jsonb,
          '{"ready_reports": 0, "missing_marks": 8, "published_reports": 0, "submitted_periods": 0, "uncreated_periods": 1}'::jsonb,
          'Science has no period; four learners miss both marks of the open Mathematics period');

-- Marks stored for two learners; a mark of a learner no longer enrolled counts nowhere.
select pg_temp.marks(:'period', '{"Ama Mensah": {"1": 25, "2": 60}, "Kofi Boateng": {"1": 20}}') \g /dev/null
insert into public.students (school_id, full_name) values (:'school', 'Left School') returning id as gone \gset
insert into public.scores (school_id, assessment_period_id, student_id, component_id, raw_score)
  values (:'school', :'period', :'gone', :'class_score', 10);
select is(pg_temp.progress(:'teacher', :'term')::jsonb,
          '{"ready_reports": 0, "missing_marks": 5, "published_reports": 0, "submitted_periods": 0, "uncreated_periods": 1}'::jsonb,
          'three of eight mark cells are filled, and a teacher of the school reads the counts');

-- Science submitted: nothing left to create, and its cells no longer count as missing.
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status)
  values (:'school', :'term', :'class', :'science', :'scheme', 'submitted') returning id as science_period \gset
select is(pg_temp.progress(:'admin', :'term')::jsonb,
          '{"ready_reports": 0, "missing_marks": 5, "published_reports": 0, "submitted_periods": 1, "uncreated_periods": 0}'::jsonb,
          'a submitted period awaits approval and is not open for marks');

-- Ama holds approved results in both subjects, Kofi in Mathematics only; Ama's report is published
-- and Kofi's is only drafted.
insert into public.result_records (school_id, assessment_period_id, student_id, status) values
  (:'school', :'period', :'ama', 'approved'), (:'school', :'science_period', :'ama', 'approved'),
  (:'school', :'period', :'kofi', 'approved'), (:'school', :'science_period', :'kofi', 'calculated');
insert into public.learner_reports (school_id, student_id, term_id, published_at) values
  (:'school', :'ama', :'term', now()), (:'school', :'kofi', :'term', null);
select is(pg_temp.progress(:'admin', :'term')::jsonb,
          '{"ready_reports": 1, "missing_marks": 5, "published_reports": 1, "submitted_periods": 1, "uncreated_periods": 0}'::jsonb,
          'a report is ready only when every active subject is approved; only published reports count');

-- A subject no longer offered does not hold a report back.
update public.class_subjects set active = false where class_id = :'class' and subject_id = :'science';
select is((pg_temp.progress(:'admin', :'term')::jsonb ->> 'ready_reports'), '2',
          'with Science inactive, Kofi''s report is ready too');

select is(pg_temp.progress(:'admin', :'term2')::jsonb,
          '{"ready_reports": 0, "missing_marks": 0, "published_reports": 0, "submitted_periods": 0, "uncreated_periods": 1}'::jsonb,
          'another term of the year has its own counts');

-- Who may not read them.
select is(pg_temp.progress(c.account, :'term'), c.refusal, c.why)
from (values
  (:'admin_b'::uuid, 'You do not have permission to use another school''s data.', 'another school''s administrator'),
  (:'inactive', 'This staff account is inactive. Ask your school administrator to reactivate it.', 'an inactive teacher')
) c(account, refusal, why);

select * from finish();
rollback;
