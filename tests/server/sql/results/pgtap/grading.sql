-- Calculation of a period's results from its marks, as tables of (marks -> internal, exam, total,
-- grade, position, status). Runs in a rolled-back transaction.
begin;
select plan(6);
\ir ../../assessment/sample_school.sql

create function pg_temp.enrol(p_school uuid, p_class uuid, p_year uuid, p_name text) returns uuid
language sql as $$
  with learner as (insert into public.students (school_id, full_name) values (p_school, p_name) returning id)
  insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
  select p_school, id, p_class, p_year from learner returning student_id
$$;

create function pg_temp.results(p_period uuid) returns setof text
language sql as $$
  select concat_ws(' ', st.full_name, coalesce(r.internal_score::text, '-'), coalesce(r.exam_score::text, '-'),
                   coalesce(r.total_score::text, '-'), coalesce(r.grade, '-'), coalesce(r.position::text, '-'), r.status)
  from public.result_records r join public.students st on st.id = r.student_id
  where r.assessment_period_id = p_period order by st.full_name
$$;

select pg_temp.enrol(:'school', :'class', :'year', n) from unnest(array['Abena Asare', 'Kwame Addo', 'Akua Sarpong']) n \g /dev/null
select pg_temp.marks(:'period', '{
  "Ama Mensah": {"1": 25, "2": 60}, "Kofi Boateng": {"1": 20, "2": 55}, "Esi Owusu": {"1": 15, "2": 60},
  "Yaw Darko": {"1": 19.995, "2": 30}, "Abena Asare": {"1": 19.994, "2": 30}, "Kwame Addo": {"1": 28}}') \g /dev/null

select lives_ok(format('select pg_temp.as_user(%L, %L)', :'teacher', format('select public.recalculate_assessment_period(%L)', :'period')),
                'the scope teacher calculates the period');
select results_eq(format('select * from pg_temp.results(%L)', :'period'), $$values
  ('Abena Asare 19.99 30 49.99 7 5 calculated'),
  ('Akua Sarpong - - - - - incomplete'),
  ('Ama Mensah 25 60 85 2 1 calculated'),
  ('Esi Owusu 15 60 75 3 2 calculated'),
  ('Kofi Boateng 20 55 75 3 2 calculated'),
  ('Kwame Addo 28 - - - - incomplete'),
  ('Yaw Darko 20 30 50 6 4 calculated')$$,
  'totals, grades banded on the total rounded to two decimals (49.995 is 50, 49.994 is 49.99), '
  'shared places for ties and no total for learners with a missing mark');
select is((select proficiency || ' / ' || remark from public.result_records where student_id = :'yaw'), 'Low average / Credit',
          'proficiency and remark come with the grade');

-- Weights other than the maxima: raw ÷ max × weight. The total is the weighted sum rounded once,
-- so it can differ by 0.01 from the rounded parts added up.
insert into public.assessment_schemes (school_id, name) values (:'school', 'Class /40') returning id as scheme40 \gset
insert into public.assessment_components (scheme_id, name, max_score, weight_percent, sequence_no)
  values (:'scheme40', 'Internal assessment', 40, 30, 1), (:'scheme40', 'Exams', 70, 70, 2);
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school', :'term', :'class', :'science', :'scheme40') returning id as science \gset
select pg_temp.marks(:'science', '{"Ama Mensah": {"1": 24, "2": 56}, "Kofi Boateng": {"1": 13.34, "2": 39.985},
                                   "Esi Owusu": {"1": 40, "2": 70}}') \g /dev/null
select pg_temp.as_user(:'admin', format('select public.recalculate_assessment_period(%L)', :'science')) \g /dev/null
select results_eq(format('select * from pg_temp.results(%L) where %L', :'science', true), $$values
  ('Abena Asare - - - - - incomplete'),
  ('Akua Sarpong - - - - - incomplete'),
  ('Ama Mensah 18 56 74 3 2 calculated'),
  ('Esi Owusu 30 70 100 1 1 calculated'),
  ('Kofi Boateng 10.01 39.99 49.99 7 3 calculated'),
  ('Kwame Addo - - - - - incomplete'),
  ('Yaw Darko - - - - - incomplete')$$,
  'components are weighted by their maximum and weight');

-- A scale the school changed replaces the default one for that school.
insert into velmora_private.grading_scales (school_id, min_total, grade, proficiency, remark) values
  (:'school', 80, 'A', 'Advanced', 'Distinction'), (:'school', 50, 'B', 'Proficient', 'Pass'),
  (:'school', 0, 'F', 'Beginning', 'Fail');
select pg_temp.as_user(:'admin', format('select public.recalculate_assessment_period(%L)', :'period')) \g /dev/null
select results_eq(format('select * from pg_temp.results(%L) where %L', :'period', true), $$values
  ('Abena Asare 19.99 30 49.99 F 5 calculated'),
  ('Akua Sarpong - - - - - incomplete'),
  ('Ama Mensah 25 60 85 A 1 calculated'),
  ('Esi Owusu 15 60 75 B 2 calculated'),
  ('Kofi Boateng 20 55 75 B 2 calculated'),
  ('Kwame Addo 28 - - - - incomplete'),
  ('Yaw Darko 20 30 50 B 4 calculated')$$,
  'the school''s own scale grades its results');
select throws_ok(format('select pg_temp.as_user(%L, %L)', :'other_teacher', format('select public.recalculate_assessment_period(%L)', :'period')),
                 'P0001', 'You are not assigned to this assessment.', 'a teacher outside the scope cannot calculate');

select * from finish();
rollback;
