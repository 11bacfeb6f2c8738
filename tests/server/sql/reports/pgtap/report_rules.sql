-- Who writes report details, term attendance and the school's report style, and what each accepts.
-- Runs in a rolled-back transaction.
begin;
select plan(25);
\ir ../../assessment/sample_school.sql

-- Report details: the administrator writes them directly, teachers do not.
select is(pg_temp.outcome(:'admin', format(
  'insert into public.learner_reports (school_id, student_id, term_id, headteacher_remarks, published_at)
   values (%L, %L, %L, %L, %L)', :'school', :'ama', :'term', 'Well done.', '2026-12-19T10:15:00.123')), 'done',
  'the administrator publishes with a local time text');
select is((select published_at from public.learner_reports where student_id = :'ama'),
          '2026-12-19 10:15:00.123+00'::timestamptz, 'which is stored as that instant in UTC');
select is(pg_temp.outcome(:'admin', format(
  'insert into public.learner_reports (school_id, student_id, term_id, conduct) values (%L, %L, %L, %L)
   on conflict (student_id, term_id) do update set conduct = excluded.conduct', :'school', :'ama', :'term', 'Calm')), 'done',
  'a details upsert merges into the row');
select is((select conduct || ' / ' || published_at from public.learner_reports where student_id = :'ama'),
          'Calm / 2026-12-19 10:15:00.123+00', 'and publication survives it');
select is(pg_temp.outcome(:'admin', format('update public.learner_reports set arrears = %L where student_id = %L',
                                       repeat('x', 2001), :'ama')),
          'Report card details must contain up to 2000 characters each.', 'details are bounded');
select is(pg_temp.as_user_value(c.account, 'select count(*) from public.learner_reports'), '0', c.why)
from (values (:'teacher'::uuid, 'a teacher reads no report row'), (:'admin_b', 'nor does another school''s administrator'))
  c(account, why);
select is(pg_temp.outcome(:'teacher', format(
  'insert into public.learner_reports (school_id, student_id, term_id, conduct) values (%L, %L, %L, %L)',
  :'school', :'kofi', :'term', 'x')), 'new row violates row-level security policy for table "learner_reports"',
  'a teacher writes no report row');
select is(pg_temp.outcome(:'admin', format('delete from public.learner_reports where student_id = %L', :'ama')),
          'permission denied for table learner_reports', 'nobody deletes a report row');

-- Term attendance summaries: staff read them, the administrator writes them.
select is(pg_temp.outcome(:'admin', format(
  'insert into public.attendance_records (school_id, student_id, term_id, present_days, school_days, updated_by)
   values (%L, %L, %L, 60, 62, %L), (%L, %L, %L, 55, 62, null)
   on conflict (student_id, term_id) do update set present_days = excluded.present_days',
  :'school', :'ama', :'term', :'admin_b', :'school', :'kofi', :'term')), 'done', 'the administrator upserts a class''s days');
select is((select string_agg(present_days || '/' || school_days || ' by ' || (updated_by = :'admin'), ', ' order by present_days)
           from public.attendance_records), '55/62 by true, 60/62 by true', 'the writer is the caller, whatever is sent');
select is(pg_temp.as_user_value(:'teacher', 'select count(*) from public.attendance_records'), '2', 'a teacher reads them');
select is(pg_temp.as_user_value(:'admin_b', 'select count(*) from public.attendance_records'), '0',
          'another school''s administrator does not');
select is(pg_temp.outcome(c.account, c.statement), c.refusal, c.why)
from (values
  (:'teacher'::uuid, format('update public.attendance_records set present_days = 1 where student_id = %L', :'ama'), 'done',
   'a teacher''s update changes nothing'),
  (:'admin', format('update public.attendance_records set present_days = 63 where student_id = %L', :'ama'),
   'new row for relation "attendance_records" violates check constraint "attendance_records_days"',
   'more days present than school days'),
  (:'admin_b', format('insert into public.attendance_records (school_id, student_id, term_id, present_days, school_days)
                       values (%L, %L, %L, 1, 2)', (select id from public.schools where name = 'Other Basic'), :'esi', :'term'),
   'You do not have permission to use another school''s data.', 'another school''s learner')
) c(account, statement, refusal, why);
select is((select present_days from public.attendance_records where student_id = :'ama'), 60, 'Ama''s days stand');

-- The report style.
create function pg_temp.save_style(p_user uuid, p_style jsonb) returns text
language sql as $$ select pg_temp.outcome(p_user, format('select public.velmora_save_report_preferences(%L)', p_style)) $$;
select is(pg_temp.save_style(c.account, c.style), c.refusal, c.why)
from (values
  (:'teacher'::uuid, '{}'::jsonb, 'Report styling can only be changed by a school administrator.', 'a teacher'),
  (:'admin', '["Burgundy"]', 'Report styling settings must be an object.', 'a list'),
  (:'admin', '{"show_arrears": "false"}', 'Report styling settings need a palette name and true or false for each field.',
   'a switch as text'),
  (:'admin', '{"palette": 3}', 'Report styling settings need a palette name and true or false for each field.',
   'a palette that is not a name'),
  (:'admin', jsonb_build_object('notes', repeat('x', 9000)), 'Report styling settings must stay under 8 KB.', 'a huge object')
) c(account, style, refusal, why);

select is(pg_temp.save_style(:'admin', '{"palette": "burgundy ", "show_arrears": false, "signature": {"name": "Head"}}'), 'done',
          'the administrator saves a style');
select is((select report_preferences from public.schools where id = :'school'),
          '{"palette": "burgundy ", "show_arrears": false, "signature": {"name": "Head"}}',
          'stored whole, an unknown palette name and unknown keys as sent');
update public.schools set platform_status = 'suspended' where id = :'school';
select is(pg_temp.save_style(:'admin', '{}'), 'This school workspace is suspended. Changes are not allowed.',
          'a suspended school keeps its style');

select * from finish();
rollback;
