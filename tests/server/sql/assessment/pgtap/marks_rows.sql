-- Who reads marks, periods and results, who creates periods, and the standard scheme every school
-- gets. Runs in a rolled-back transaction.
begin;
select plan(19);
\ir ../sample_school.sql

-- Marks of two periods: Mathematics (the teacher's scope) and Science (nobody's scope).
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school', :'term', :'class', :'science', :'scheme') returning id as science_period \gset
insert into public.scores (school_id, assessment_period_id, student_id, component_id, raw_score)
  select :'school', p, s, :'class_score', 20
  from unnest(array[:'period', :'science_period']::uuid[]) p, unnest(array[:'ama', :'kofi', :'esi', :'yaw']::uuid[]) s;
insert into public.result_records (school_id, assessment_period_id, student_id, status)
  values (:'school', :'period', :'ama', 'incomplete');
insert into public.term_closures (term_id, status) values (:'term2', 'reopened');

select is(pg_temp.as_user_value(c.who, format($q$
            select concat_ws(' ', (select count(*) from public.scores), (select count(*) from public.assessment_periods),
                             (select count(*) from public.assessment_components where scheme_id = %L),
                             (select count(*) from public.result_records), (select count(*) from public.term_closures))
          $q$, :'scheme')), c.seen, c.description)
from (values
  (:'admin'::uuid, '8 2 2 1 1', 'the administrator reads every mark, period, component, result and closure of its school'),
  (:'teacher'::uuid, '4 2 2 1 1', 'a teacher reads the marks of its scope only, and all periods and results'),
  (:'other_teacher'::uuid, '0 2 2 1 1', 'a teacher without the scope reads no marks'),
  (:'inactive'::uuid, '0 0 0 0 0', 'an inactive teacher reads nothing'),
  (:'admin_b'::uuid, '0 0 0 0 0', 'another school''s administrator reads nothing of this school')
) c(who, seen, description);

select throws_ok(format('select pg_temp.as_user(%L, %L)', :'admin',
                        format('insert into public.scores (school_id, assessment_period_id, student_id, component_id, raw_score) values (%L, %L, %L, %L, 1)',
                               :'school', :'period', :'ama', :'exam')),
                 '42501', null, 'marks are written only through the procedures');

-- Creating a period from the client: status and creator are the server's.
select lives_ok(format('select pg_temp.as_user(%L, %L)', :'admin',
                       format('insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id, status, created_by) values (%L, %L, %L, %L, %L, %L, %L)',
                              :'school', :'term2', :'class', :'math', :'scheme', 'approved', :'teacher')),
                'the administrator creates a period');
select is((select status || ' ' || (created_by = :'admin') from public.assessment_periods
           where term_id = :'term2' and subject_id = :'math'), 'open true',
          'a new period is open and names its real creator');

update public.class_subjects set active = false where subject_id = :'science';
insert into public.term_closures (term_id, status) values (:'term', 'closed');
insert into public.classes (school_id, name, level) values (:'school_b', 'Basic 7', 7) returning id as class_b \gset
select throws_ok(format('select pg_temp.as_user(%L, %L)', c.who,
                        format('insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id) values (%L, %L, %L, %L, %L)',
                               :'school', c.term, c.class, c.subject, :'scheme')),
                 c.code, c.message, c.description)
from (values
  (:'teacher'::uuid, :'term2'::uuid, :'class'::uuid, :'math'::uuid, '42501', null::text, 'a teacher cannot create a period'),
  (:'admin_b', :'term2', :'class', :'math', '42501', null, 'another school''s administrator cannot create one here'),
  (:'admin', :'term2', :'class_b', :'math', '42501', 'You do not have permission to use another school''s data.',
   'a class of another school is refused'),
  (:'admin', :'term2', :'class', :'science', 'P0001', 'Select an active subject for this class.',
   'a subject the class no longer offers is refused'),
  (:'admin', :'term', :'class', :'math', 'P0001', 'Approved results are locked because this term has been finalized.',
   'a finalized term takes no new period')
) c(who, term, class, subject, code, message, description);

update public.class_subjects set active = true where subject_id = :'science';
update public.schools set platform_status = 'suspended' where id = :'school';
select throws_ok(format('select pg_temp.as_user(%L, %L)', :'admin',
                        format('insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id) values (%L, %L, %L, %L, %L)',
                               :'school', :'term2', :'class', :'science', :'scheme')),
                 '42501', null, 'a suspended school takes no new period');
select is(pg_temp.as_user_value(:'teacher', 'select count(*) from public.scores'), '4',
          'a suspended school''s teacher still reads its marks');
update public.schools set platform_status = 'active' where id = :'school';

-- Registration gives the new school one standard scheme with its two components.
insert into auth.users (email, email_confirmed_at) values ('founder-' || :'run' || '@t.test', now())
  returning id as founder \gset
select lives_ok(format('select pg_temp.as_user(%L, %L)', :'founder',
                       format($q$select public.register_school('New Basic', %L, 'Ashanti', 'Kumasi', '', '0244000000',
                                                               'Founder')$q$, 'N' || left(:'run', 8))),
                'a new account registers its school');
set constraints public.schools_standard_scheme immediate;
select is((select string_agg(c.name || ' ' || c.max_score || '/' || c.weight_percent, ', ' order by c.sequence_no)
           from public.assessment_schemes s join public.assessment_components c on c.scheme_id = s.id
           join public.school_users u on u.school_id = s.school_id
           where u.id = :'founder'),
          'Class Score (SBA) 30/30, End-of-Term Exam 70/70', 'a registered school has one standard scheme');
select is((select name || ' · ' || phase || ' · ' || kind from public.assessment_schemes where id = :'scheme'),
          'Standard 30/70 (SBA /30 + Exams /70) · Basic 2–9 · sba_30_70',
          'a school made without registration gets the same scheme');
select is(velmora_private.seed_standard_scheme(:'school'), :'scheme'::uuid, 'seeding again finds the scheme');

select * from finish();
rollback;
