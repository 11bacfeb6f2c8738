-- Report maps and the class batch: the figures of a report card on a small class (totals,
-- average, position with ties, roll, vacation and reopening dates), a subject that is no longer
-- active left out of the rows, the total and the divisor, readiness, and who may ask for a batch.
-- Runs in a rolled-back transaction.
begin;
select plan(17);
\ir ../../assessment/sample_school.sql

-- Basic 7 offers Mathematics, Science and English Language; History was offered, has an approved
-- period, and has since been taken off the class.
update public.terms set start_date = '2026-09-08', end_date = '2026-12-18' where id = :'term';
update public.terms set start_date = '2027-01-12', end_date = '2027-04-09' where id = :'term2';
insert into public.academic_years (school_id, name) values (:'school', '2027/2028') returning id as next_year \gset
insert into public.terms (academic_year_id, name, start_date) values (:'next_year', 'Term 1', '2027-09-07');
insert into public.subjects (school_id, name, code) values (:'school', 'English Language', 'ENG') returning id as english \gset
insert into public.subjects (school_id, name, code) values (:'school', 'History', 'HIST') returning id as history \gset
insert into public.class_subjects (school_id, class_id, subject_id) values
  (:'school', :'class', :'english'), (:'school', :'class', :'history');
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status)
  select :'school', :'term', :'class', s, :'scheme', 'approved' from unnest(array[:'science', :'english', :'history']::uuid[]) s;
update public.class_subjects set active = false where subject_id = :'history';
update public.assessment_periods set status = 'approved' where id = :'period';

-- Results as {learner: {subject code: total}}; a total ending in "c" is calculated, not approved.
create function pg_temp.results(p_results jsonb) returns void
language sql as $$
  insert into public.result_records (school_id, assessment_period_id, student_id, total_score, grade, status)
  select p.school_id, p.id, st.id, rtrim(r.value #>> '{}', 'c')::numeric, '5',
         case when r.value #>> '{}' like '%c' then 'calculated' else 'approved' end
  from jsonb_each(p_results) l(name, m)
  cross join jsonb_each(l.m) r
  join public.students st on st.full_name = l.name
  join public.subjects sj on sj.code = r.key and sj.school_id = st.school_id
  join public.assessment_periods p on p.subject_id = sj.id and p.term_id = (
    select t.id from public.terms t where t.name = 'Term 1' and t.start_date = '2026-09-08')
$$;
select pg_temp.results('{
  "Ama Mensah":   {"MATH": 60, "SCI": 60, "ENG": 50},
  "Kofi Boateng": {"MATH": 50, "SCI": 60, "ENG": 60},
  "Esi Owusu":    {"MATH": 55, "SCI": 55, "ENG": 50, "HIST": 99},
  "Yaw Darko":    {"MATH": 95, "SCI": 90, "ENG": "70c"}}') \g /dev/null

-- Each learner's figures as the report card prints them.
create function pg_temp.figures(p_term uuid, p_class uuid) returns table (
  learner text, subjects integer, approved integer, total numeric, average text, "position" integer, on_roll integer,
  vacation date, reopening date, ready boolean)
language sql as $$
  select m.report #>> '{student,full_name}', (m.report #>> '{summary,subjects}')::integer,
         (m.report #>> '{summary,approved}')::integer, (m.report #>> '{report_context,total_score}')::numeric,
         m.report #>> '{report_context,average_score}', (m.report #>> '{report_context,position_in_class}')::integer,
         (m.report #>> '{report_context,no_on_roll}')::integer, (m.report #>> '{report_context,vacation_date}')::date,
         (m.report #>> '{report_context,reopening_date}')::date, m.ready
  from velmora_private.report_maps(p_term, p_class,
                                   (select array_agg(student_id) from public.student_enrolments where class_id = p_class)) m
  order by 1
$$;

select results_eq(format('select * from pg_temp.figures(%L, %L)', :'term', :'class'),
  $$values
    ('Ama Mensah',   3, 3, 170::numeric, '56.6666666666666667', 1, 4, '2026-12-18'::date, '2027-01-12'::date, true),
    ('Esi Owusu',    3, 3, 160,          '53.3333333333333333', 3, 4, '2026-12-18',       '2027-01-12',       true),
    ('Kofi Boateng', 3, 3, 170,          '56.6666666666666667', 1, 4, '2026-12-18',       '2027-01-12',       true),
    ('Yaw Darko',    3, 2, 185,          '61.6666666666666667', null, 4, '2026-12-18',    '2027-01-12',       false)$$,
  'totals over the active subjects, average over their number, tied positions, roll and dates');

select pg_temp.as_user_value(:'admin', format('select public.velmora_report_batch(%L, %L, %L)::text', :'term', :'class',
                                              jsonb_build_array(:'kofi', :'yaw', :'ama', :'kofi'))) as batch \gset
select is(:'batch'::jsonb -> 'reports' -> 1, (select report from velmora_private.report_maps(:'term', :'class', array[:'ama'::uuid])),
          'the batch holds the same report map');
select is((select string_agg(r #>> '{student,full_name}', ', ') from jsonb_array_elements(:'batch'::jsonb -> 'reports') r),
          'Kofi Boateng, Ama Mensah', 'ready reports come in the order asked, each learner once');
select is(:'batch'::jsonb -> 'skipped', jsonb_build_array(jsonb_build_object('student_id', :'yaw', 'full_name', 'Yaw Darko',
                                                                         'reason', 'Results are not approved for every subject.')),
          'a learner whose report is not ready is skipped');

select is((select string_agg(s #>> '{subject,name}' || ': ' || (s ->> 'status'), ', ' order by n)
           from jsonb_array_elements(:'batch'::jsonb #> '{reports,0,subjects}') with ordinality e(s, n)),
          'English Language: approved, Mathematics: approved, Science: approved',
          'one subject row per active class subject, by name; the inactive subject has none');
select is((select report #> '{subjects,0}' from velmora_private.report_maps(:'term', :'class', array[:'yaw'::uuid])),
          jsonb_build_object('subject', jsonb_build_object('id', :'english', 'name', 'English Language', 'code', 'ENG',
                                                           'active', true),
                             'assessment_period_id', (select id from public.assessment_periods where subject_id = :'english'),
                             'period_status', 'approved', 'total_score', 70, 'grade', '5', 'position', null, 'remark', null,
                             'status', 'calculated', 'internal_score', null, 'exam_score', null),
          'a subject row carries the subject, its period and the learner''s result');

select is((select report - array['subjects', 'student', 'school'] from velmora_private.report_maps(:'term', :'class', array[:'ama'::uuid])),
          jsonb_build_object(
            'term', jsonb_build_object('id', :'term', 'name', 'Term 1', 'academic_year_id', :'year', 'start_date', '2026-09-08',
                                       'end_date', '2026-12-18', 'academic_years', jsonb_build_object(
                                         'id', :'year', 'name', '2026/2027', 'is_current', false, 'school_id', :'school')),
            'class', jsonb_build_object('id', :'class', 'name', 'Basic 7', 'level', 7, 'active', true),
            'attendance', jsonb_build_object('present_days', 0, 'school_days', 0),
            'details', '{}'::jsonb,
            'report_context', jsonb_build_object('no_on_roll', 4, 'total_score', 170, 'average_score', 56.6666666666666667,
                                                 'position_in_class', 1, 'vacation_date', '2026-12-18',
                                                 'reopening_date', '2027-01-12'),
            'summary', jsonb_build_object('subjects', 3, 'approved', 3, 'pending', 0, 'published_at', null, 'ready', true)),
          'a learner without attendance or details gets 0 of 0 days and empty details');

insert into public.attendance_records (school_id, student_id, term_id, present_days, school_days)
  values (:'school', :'ama', :'term', 58, 62);
insert into public.learner_reports (school_id, student_id, term_id, conduct, published_at)
  values (:'school', :'ama', :'term', 'Polite', '2026-12-19 10:15:00+00');
update public.schools set report_preferences = '{"palette": "Burgundy"}' where id = :'school';
select is((select jsonb_build_object('attendance', report -> 'attendance', 'conduct', report #> '{details,conduct}',
                                     'published_at', report #> '{summary,published_at}',
                                     'code', report #> '{student,student_code}',
                                     'palette', report #> '{school,report_preferences,palette}')
           from velmora_private.report_maps(:'term', :'class', array[:'ama'::uuid])),
          jsonb_build_object('attendance', jsonb_build_object('present_days', 58, 'school_days', 62), 'conduct', 'Polite',
                             'published_at', '2026-12-19T10:15:00+00:00',
                             'code', (select student_code from public.students where id = :'ama'), 'palette', 'Burgundy'),
          'attendance, details with publication, the learner and the school''s style come whole');

-- The last term of the newest year has no reopening date; a term without an end date has neither.
select is((select report -> 'report_context' ->> 'reopening_date'
           from velmora_private.report_maps(:'term2', :'class', array[:'ama'::uuid])),
          '2027-09-07', 'the next term may start in a later academic year');
update public.terms set end_date = null where id = :'term2';
select is((select (report -> 'report_context') - array['no_on_roll', 'total_score', 'average_score', 'position_in_class']
           from velmora_private.report_maps(:'term2', :'class', array[:'ama'::uuid])),
          '{"vacation_date": null, "reopening_date": null}', 'a term without an end date has no dates');

-- A new active class subject without a period: the divisor grows and nobody is complete.
insert into public.subjects (school_id, name, code) values (:'school', 'computing', 'COMP') returning id as computing \gset
insert into public.class_subjects (school_id, class_id, subject_id) values (:'school', :'class', :'computing');
select results_eq(format('select learner, subjects, average, position, ready from pg_temp.figures(%L, %L)', :'term', :'class'),
  $$values ('Ama Mensah', 4, '42.5', null::integer, false), ('Esi Owusu', 4, '40', null, false),
           ('Kofi Boateng', 4, '42.5', null, false), ('Yaw Darko', 4, '46.25', null, false)$$,
  'every active subject counts in the divisor');
select is((select (report #> '{subjects,3}') - 'subject' from velmora_private.report_maps(:'term', :'class', array[:'ama'::uuid])),
          '{"assessment_period_id": null, "period_status": null, "status": "not_created"}',
          'a subject without a period is not created and sorts by code units after capitals');

-- Who may ask, and how much.
select is(pg_temp.as_user_value(:'admin', format('select public.velmora_report_batch(%L, %L, %L)::text', :'term', :'class',
                                                 jsonb_build_array(:'ama', gen_random_uuid())))::jsonb #>> '{skipped,1,reason}',
          'Not enrolled in this class for the term''s academic year.', 'a learner not in the class is skipped as such');
create function pg_temp.batch_refusal(p_user uuid, p_term uuid, p_class uuid, p_students jsonb) returns text
language plpgsql as $$
begin
  perform pg_temp.as_user(p_user, format('select public.velmora_report_batch(%L, %L, %L)', p_term, p_class, p_students));
  return 'none';
exception when others then
  perform set_config('role', 'none', true);
  return sqlstate || ' ' || sqlerrm;
end $$;
select is(pg_temp.batch_refusal(c.account, c.term, :'class', c.students), c.refusal, c.why)
from (values
  (:'teacher'::uuid, :'term'::uuid, '[]'::jsonb, 'P0001 Only a school administrator can prepare class report cards.',
   'a teacher'),
  (:'admin_b', :'term', '[]', '42501 You do not have permission to use another school''s data.',
   'another school''s administrator'),
  (:'admin', :'term', (select jsonb_agg(gen_random_uuid()) from generate_series(1, 101)),
   'P0001 Report card batches are limited to 100 learners.', 'more than 100 learners'),
  (:'admin', :'term', '["not-an-id"]', 'P0001 Report card batches need a list of learner ids.', 'a list of other things')
) c(account, term, students, refusal, why);

select * from finish();
rollback;
