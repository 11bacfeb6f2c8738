-- The rows of one learner's report card read in one call: what each key holds for the school's
-- administrator (only the periods of active class subjects give results), the dates, and that
-- another school's administrator, an inactive teacher and an anonymous caller read nothing.
-- Runs in a rolled-back transaction.
begin;
select plan(10);
\ir ../../assessment/sample_school.sql

-- Basic 7 offers Mathematics and Science; History was offered, has an approved period and a
-- result, and has since been taken off the class. Term 2 ends before a term of the next year.
update public.terms set start_date = '2026-09-08', end_date = '2026-12-18' where id = :'term';
update public.terms set start_date = '2027-01-12', end_date = '2027-04-09' where id = :'term2';
insert into public.subjects (school_id, name, code) values (:'school', 'History', 'HIST') returning id as history \gset
insert into public.class_subjects (school_id, class_id, subject_id) values (:'school', :'class', :'history');
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status)
  values (:'school', :'term', :'class', :'history', :'scheme', 'approved') returning id as history_period \gset
update public.class_subjects set active = false where subject_id = :'history';
update public.assessment_periods set status = 'approved' where id = :'period';
insert into public.result_records (school_id, assessment_period_id, student_id, total_score, grade, status) values
  (:'school', :'period', :'ama', 60.5, '3', 'approved'), (:'school', :'period', :'kofi', 50, '4', 'approved'),
  (:'school', :'period', :'esi', 40, '5', 'calculated'), (:'school', :'history_period', :'ama', 99, '1', 'approved');
insert into public.attendance_records (school_id, student_id, term_id, present_days, school_days)
  values (:'school', :'ama', :'term', 58, 62);
insert into public.learner_reports (school_id, student_id, term_id, conduct) values (:'school', :'ama', :'term', 'Polite');

select pg_temp.as_user_value(:'admin', format('select public.velmora_report_card_reads(%L, %L)::text', :'ama', :'term'))
  as reads \gset

select is(jsonb_build_object('learner', :'reads'::jsonb #>> '{learner,full_name}', 'term', :'reads'::jsonb #>> '{term,name}',
                             'year', :'reads'::jsonb #>> '{term,academic_years,name}',
                             'class', :'reads'::jsonb #> '{enrolment,classes}',
                             'attendance', :'reads'::jsonb -> 'attendance',
                             'conduct', :'reads'::jsonb #>> '{details,conduct}',
                             'reopening', :'reads'::jsonb -> 'reopening_date'),
          jsonb_build_object('learner', 'Ama Mensah', 'term', 'Term 1', 'year', '2026/2027',
                             'class', jsonb_build_object('id', :'class', 'name', 'Basic 7', 'level', 7, 'active', true),
                             'attendance', jsonb_build_object('present_days', 58, 'school_days', 62),
                             'conduct', 'Polite', 'reopening', '2027-01-12'),
          'the learner, the term with its year, the class, attendance, details and the next term''s start');
select is((select string_agg(s #>> '{subjects,name}', ', ' order by s #>> '{subjects,name}')
           from jsonb_array_elements(:'reads'::jsonb -> 'class_subjects') s),
          'Mathematics, Science', 'the active class subjects with their subject');
select is((select string_agg(p #>> '{subjects,code}' || ' ' || (p ->> 'status'), ', ' order by p #>> '{subjects,code}')
           from jsonb_array_elements(:'reads'::jsonb -> 'periods') p),
          'HIST approved, MATH approved', 'every period of the class in the term');
select is(:'reads'::jsonb -> 'results',
          jsonb_build_array(jsonb_build_object('assessment_period_id', :'period', 'total_score', 60.5, 'grade', '3',
                                               'position', null, 'remark', null, 'status', 'approved',
                                               'internal_score', null, 'exam_score', null)),
          'the learner''s results of the active subjects'' periods only');
select is((select string_agg((r ->> 'student_id') || ' ' || (r ->> 'total_score'), ', ' order by r ->> 'total_score')
           from jsonb_array_elements(:'reads'::jsonb -> 'class_results') r),
          format('%s 50, %s 60.5', :'kofi', :'ama'), 'the class''s approved results of those periods');
select is(jsonb_array_length(:'reads'::jsonb -> 'roll'), 4, 'the roll of the class that year');

-- The last term of the year has no later term of its own year, the next year's term follows;
-- a learner without attendance, details or a class that year reads them as null.
insert into public.academic_years (school_id, name) values (:'school', '2027/2028') returning id as next_year \gset
insert into public.terms (academic_year_id, name, start_date) values (:'next_year', 'Term 1', '2027-09-07') returning id as next_term \gset
select is(pg_temp.as_user_value(:'admin', format('select public.velmora_report_card_reads(%L, %L)::text', :'kofi', :'next_term'))::jsonb
            - array['learner', 'term'],
          jsonb_build_object('attendance', null, 'details', null, 'enrolment', null, 'reopening_date', null,
                             'class_subjects', '[]'::jsonb, 'periods', '[]'::jsonb, 'roll', '[]'::jsonb,
                             'results', '[]'::jsonb, 'class_results', '[]'::jsonb),
          'a learner not enrolled that year, in a term without an end date');

-- Nobody outside the school's active staff reads a thing.
select is(pg_temp.as_user_value(c.account, format('select public.velmora_report_card_reads(%L, %L)::text', :'ama', :'term'))::jsonb,
          jsonb_build_object('learner', null, 'term', null, 'attendance', null, 'details', null, 'enrolment', null,
                             'reopening_date', null, 'class_subjects', '[]'::jsonb, 'periods', '[]'::jsonb,
                             'roll', '[]'::jsonb, 'results', '[]'::jsonb, 'class_results', '[]'::jsonb),
          c.why)
from (values (:'admin_b'::uuid, 'another school''s administrator reads nothing'),
             (:'inactive', 'an inactive teacher reads nothing')) c(account, why);

select test_support.act_as_anon();
select throws_ok(format('select public.velmora_report_card_reads(%L, %L)', :'ama', :'term'), '42501', null,
                 'a caller who is not signed in may not call it');
select set_config('role', 'none', true);

select * from finish();
rollback;
