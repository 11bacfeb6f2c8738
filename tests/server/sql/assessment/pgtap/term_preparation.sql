-- Preparing a term's periods: the preview changes nothing, a run creates only what is missing,
-- a second run creates nothing, and the refusals. Runs in a rolled-back transaction.
begin;
select plan(16);
\ir ../sample_school.sql

-- Basic 7 offers Mathematics (period exists, teacher assigned) and Science (neither); Basic 8
-- offers Mathematics. An archived class and a withdrawn subject link count for nothing.
insert into public.classes (school_id, name, level) values (:'school', 'Basic 8', 8) returning id as basic8 \gset
insert into public.classes (school_id, name, level, active) values (:'school', 'Basic 9', 9, false) returning id as archived \gset
insert into public.class_subjects (school_id, class_id, subject_id, active) values
  (:'school', :'basic8', :'math', true), (:'school', :'basic8', :'science', false), (:'school', :'archived', :'math', true);
insert into public.scores (school_id, assessment_period_id, student_id, component_id, raw_score)
  values (:'school', :'period', :'ama', :'exam', 61);

create function pg_temp.prepare(p_user uuid, p_term uuid, p_scheme uuid, p_preview boolean) returns jsonb
language sql as $$
  select pg_temp.as_user_value(p_user, format('select public.velmora_prepare_term_assessments(%L, %L, %L)',
                                              p_term, p_scheme, p_preview))::jsonb
$$;

create function pg_temp.periods(p_term uuid) returns text
language sql as $$
  select string_agg(c.name || ' ' || s.code || ' ' || p.status, ', ' order by c.name, s.code)
  from public.assessment_periods p join public.classes c on c.id = p.class_id join public.subjects s on s.id = p.subject_id
  where p.term_id = p_term
$$;

select is(pg_temp.prepare(:'admin', :'term', null, true), '{"missing": 2, "existing": 1, "unassigned": 2}'::jsonb,
          'the preview counts missing and existing periods and class subjects without a teacher');
select is(pg_temp.periods(:'term'), 'Basic 7 MATH open', 'the preview created nothing');
select is(pg_temp.prepare(:'admin', :'term', null, false), '{"created": 2, "existing": 1}'::jsonb, 'the run creates the missing periods');
select is(pg_temp.periods(:'term'), 'Basic 7 MATH open, Basic 7 SCI open, Basic 8 MATH open',
          'one open period for each active class subject');
select is((select count(*)::int from public.assessment_periods where term_id = :'term' and scheme_id <> :'scheme'), 0,
          'a null scheme means the school''s standard scheme');
select is((select raw_score from public.scores where assessment_period_id = :'period'), 61::numeric,
          'the existing period keeps its marks');
select is(pg_temp.prepare(:'admin', :'term', null, false), '{"created": 0, "existing": 3}'::jsonb,
          'a second run creates nothing');
select is((select count(*)::int from public.audit_log where entity_id = :'term' and action = 'assessment_periods.prepared'), 1,
          'only the run that created periods is audited');

-- Refusals.
insert into public.assessment_schemes (school_id, name, kind) values (:'school', 'Uneven', 'custom') returning id as uneven \gset
insert into public.assessment_components (scheme_id, name, max_score, weight_percent, sequence_no)
  values (:'uneven', 'Class Score', 40, 40, 1), (:'uneven', 'Exam', 50, 50, 2);
insert into public.assessment_schemes (school_id, name, active) values (:'school', 'Retired', false) returning id as retired \gset
insert into public.academic_years (school_id, name) values (:'school_b', '2026/2027') returning id as year_b \gset
insert into public.terms (academic_year_id, name) values (:'year_b', 'Term 1') returning id as term_b \gset
select id as scheme_b from public.assessment_schemes where school_id = :'school_b' \gset
insert into public.term_closures (term_id, status) values (:'term2', 'closed');
select throws_ok(format('select pg_temp.prepare(%L, %L, %L, true)', c.who, c.term, c.scheme), c.code, c.message, c.description)
from (values
  (:'teacher'::uuid, :'term'::uuid, null::uuid, 'P0001', 'Only an active school administrator can prepare term assessments.',
   'a teacher cannot prepare a term'),
  (:'admin', :'term_b', null, 'P0001', 'Choose a term belonging to your school.', 'another school''s term'),
  (:'admin', null, null, 'P0001', 'Choose a term belonging to your school.', 'no term'),
  (:'admin', :'term', :'scheme_b', 'P0001', 'Choose an active assessment scheme belonging to your school.',
   'another school''s scheme'),
  (:'admin', :'term', :'retired', 'P0001', 'Choose an active assessment scheme belonging to your school.',
   'a retired scheme'),
  (:'admin', :'term', :'uneven', 'P0001', 'Assessment component weights must total 100 percent.',
   'a scheme whose weights do not total 100'),
  (:'admin', :'term2', null, 'P0001', 'Approved results are locked because this term has been finalized.',
   'a finalized term'),
  (:'inactive', :'term', null, 'P0001', 'This staff account is inactive. Ask your school administrator to reactivate it.',
   'an inactive account')
) c(who, term, scheme, code, message, description);

select * from finish();
rollback;
