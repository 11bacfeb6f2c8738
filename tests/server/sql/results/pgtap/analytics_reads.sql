-- The rows of one analytics snapshot read in two calls: what each key holds for the school's
-- administrator, whole and for one class, the year's approved results, and that another school's
-- administrator, an inactive teacher and an anonymous caller read nothing. Runs in a rolled-back
-- transaction.
begin;
select plan(9);
\ir ../../assessment/sample_school.sql

-- Basic 8 has Kofi; Term 2's Mathematics period of Basic 7 is approved with two approved results
-- and one only calculated; Term 1 has none; Ama and Kofi have attendance in Term 2.
insert into public.classes (school_id, name, level) values (:'school', 'Basic 8', 8) returning id as basic8 \gset
update public.student_enrolments set class_id = :'basic8' where student_id = :'kofi';
update public.terms set start_date = '2027-01-12' where id = :'term2';
update public.terms set start_date = '2026-09-08' where id = :'term';
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status)
  values (:'school', :'term2', :'class', :'math', :'scheme', 'approved') returning id as math2 \gset
insert into public.result_records (school_id, assessment_period_id, student_id, total_score, grade, status) values
  (:'school', :'math2', :'ama', 70, '2', 'approved'), (:'school', :'math2', :'esi', 55, '4', 'approved'),
  (:'school', :'math2', :'yaw', 40, '6', 'calculated');
insert into public.attendance_records (school_id, student_id, term_id, present_days, school_days) values
  (:'school', :'ama', :'term2', 50, 60), (:'school', :'kofi', :'term2', 45, 60);

select pg_temp.as_user_value(:'admin', format('select public.velmora_analytics_reads(%L, %L, null)::text',
                                              :'year', :'term2')) as whole \gset
select pg_temp.as_user_value(:'admin', format('select public.velmora_analytics_reads(%L, %L, %L)::text',
                                              :'year', :'term2', :'class')) as basic7 \gset

-- Each key as a short line: how many rows, and what tells them apart.
create function pg_temp.summary(p_reads jsonb) returns jsonb
language sql as $$
  select jsonb_build_object(
    'enrolments', jsonb_array_length(p_reads -> 'enrolments'),
    'term_periods', (select string_agg((p #>> '{subjects,code}') || ' ' || (p #>> '{terms,name}'), ', ')
                     from jsonb_array_elements(p_reads -> 'term_periods') p),
    'term_results', (select string_agg(r ->> 'total_score', ', ' order by r ->> 'total_score')
                     from jsonb_array_elements(p_reads -> 'term_results') r),
    'year_terms', (select string_agg(t ->> 'name', ', ') from jsonb_array_elements(p_reads -> 'year_terms') t),
    'year_periods', jsonb_array_length(p_reads -> 'year_periods'),
    'attendance', (select string_agg(a ->> 'present_days', ', ' order by a ->> 'present_days')
                   from jsonb_array_elements(p_reads -> 'attendance') a),
    'assignments', jsonb_array_length(p_reads -> 'assignments'),
    'active_classes', p_reads -> 'active_classes')
$$;

select is(pg_temp.summary(:'whole'::jsonb),
          jsonb_build_object('enrolments', 4, 'term_periods', 'MATH Term 2', 'term_results', '55, 70',
                             'year_terms', 'Term 2, Term 1', 'year_periods', 2,
                             'attendance', '45, 50', 'assignments', 1, 'active_classes', 2),
          'the whole school: approved results only, the latest term first, every enrolled learner''s attendance');
select is(pg_temp.summary(:'basic7'::jsonb),
          jsonb_build_object('enrolments', 3, 'term_periods', 'MATH Term 2', 'term_results', '55, 70',
                             'year_terms', 'Term 2, Term 1', 'year_periods', 2,
                             'attendance', '50', 'assignments', 1, 'active_classes', null),
          'one class: its learners and their attendance, no count of classes');

select is(pg_temp.as_user_value(c.account, format('select public.velmora_analytics_reads(%L, %L, null)::text',
                                                  :'year', :'term2'))::jsonb,
          jsonb_build_object('enrolments', '[]'::jsonb, 'term_periods', '[]'::jsonb, 'term_results', '[]'::jsonb,
                             'year_terms', '[]'::jsonb, 'year_periods', '[]'::jsonb,
                             'attendance', '[]'::jsonb, 'assignments', '[]'::jsonb, 'active_classes', 0),
          c.why)
from (values (:'admin_b'::uuid, 'another school''s administrator reads nothing'),
             (:'inactive', 'an inactive teacher reads nothing')) c(account, why);

select is((select string_agg((r ->> 'total_score') || ' ' || (r ->> 'status'), ', ' order by r ->> 'total_score')
           from json_array_elements(pg_temp.as_user_value(:'admin', format(
                  'select public.velmora_analytics_year_results(%L)::text', :'year'))::json) r),
          '55 approved, 70 approved', 'the year''s approved results, of every class');
select is(pg_temp.as_user_value(c.account, format('select public.velmora_analytics_year_results(%L)::text', :'year')),
          '[]', c.why || ' of the year''s results')
from (values (:'admin_b'::uuid, 'another school''s administrator reads nothing'),
             (:'inactive', 'an inactive teacher reads nothing')) c(account, why);

select test_support.act_as_anon();
select throws_ok(format('select public.velmora_analytics_reads(%L, %L, null)', :'year', :'term2'),
                 '42501', null, 'a caller who is not signed in may not call it');
select throws_ok(format('select public.velmora_analytics_year_results(%L)', :'year'),
                 '42501', null, 'nor the year''s results');
select set_config('role', 'none', true);

select * from finish();
rollback;
