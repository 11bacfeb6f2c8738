-- The class teacher's report comments: read and write forms, what they may touch, and the lock
-- that publication puts on them.
begin;
select plan(22);
\ir ../fixture/schools.sql

create function pg_temp.comments(p_class uuid, p_term uuid, p_learner uuid, p_values jsonb default null) returns jsonb
language sql as $$ select public.velmora_class_report_comments(p_class, p_term, p_learner, p_values) $$;

select test_support.act_as(:'teacher_a');
select is(pg_temp.comments(:'class_1', :'term_1', :'kofi'), '{"published": false}'::jsonb,
          'a learner without a report reads as unpublished, with no comments');
select is(pg_temp.comments(:'class_1', :'term_1', :'kofi',
                           jsonb_build_object('conduct', 'Polite', 'attitude', '', 'interest', repeat('x', 1000),
                                              'class_teacher_remarks', 'A good term.')),
          jsonb_build_object('conduct', 'Polite', 'attitude', '', 'interest', repeat('x', 1000),
                             'class_teacher_remarks', 'A good term.', 'published', false),
          'the write form stores the four comments, an empty one as empty text, and answers the read form');
select is(pg_temp.comments(:'class_2', :'term_1', :'esi', '{"conduct": "Calm"}') ->> 'conduct', 'Calm',
          'comments need no learner management');
select is(pg_temp.comments(:'class_3', :'term_0', :'yaw', '{"conduct": "Steady"}') ->> 'conduct', 'Steady',
          'nor the current year, while the report is not published');
select throws_ok(format('select pg_temp.comments(%L, %L, %L, %L)', :'class_1', :'term_1', :'kofi', v.bad), 'P0001', v.refusal, v.why)
  from (values ('{"headteacher_remarks": "x"}'::jsonb, 'Class teachers cannot set headteacher remarks, promotion, fees or publication.',
                'headteacher remarks are not the class teacher''s'),
               ('{"conduct": "x", "published_at": "2026-12-01"}', 'Class teachers cannot set headteacher remarks, promotion, fees or publication.',
                'nor is publication'),
               ('"x"', 'Class teachers cannot set headteacher remarks, promotion, fees or publication.', 'values must be a record'),
               (jsonb_build_object('class_teacher_remarks', repeat('x', 1001)), 'Report comments must contain up to 1000 characters.',
                'a comment over 1000 characters'),
               ('{"conduct": ["x"]}', 'Report comments must contain up to 1000 characters.', 'a comment that is not a text'))
       as v(bad, refusal, why);
select throws_ok(format('select pg_temp.comments(%L, %L, %L)', c.class, c.term, c.learner), 'P0001', c.refusal, c.why)
  from (values (:'class_1'::uuid, :'term_0'::uuid, :'kofi'::uuid, 'Select a term from your assigned class.',
                'a term of a year the teacher did not have the class'),
               (:'class_1', :'term_b', :'kofi', 'Select a term from your assigned class.', 'a term of another school'),
               (:'class_b', :'term_1', :'kofi', 'Select a term from your assigned class.', 'a class of another school'),
               (:'class_1', :'term_1', :'esi', 'This learner is not enrolled in your assigned class.', 'a learner of another class'))
       as c(class, term, learner, refusal, why);
select test_support.act_as(:'teacher_a2');
select throws_ok(format('select pg_temp.comments(%L, %L, %L)', :'class_1', :'term_1', :'kofi'), 'P0001',
                 'Select a term from your assigned class.', 'a teacher of no class reads nothing');
select is((select count(*) from public.learner_reports)::int, 0, 'teachers read no report rows directly');

-- The administrator's details and publication; the comments lock.
select test_support.act_as(:'admin_a');
select lives_ok(format('update public.learner_reports set headteacher_remarks = %L, published_at = now() where student_id = %L',
                       'Promoted with merit.', :'kofi'), 'the administrator adds remarks and publishes the report');
select test_support.act_as(:'teacher_a');
select throws_ok(format('select pg_temp.comments(%L, %L, %L, %L)', :'class_1', :'term_1', :'kofi', '{"conduct": "Changed"}'),
                 'P0001', 'Published report comments are locked. Ask your school admin to reopen the report.',
                 'published comments are locked');
select is(pg_temp.comments(:'class_1', :'term_1', :'kofi') ->> 'published', 'true', 'and read as published');
reset role;
select results_eq(format('select conduct, headteacher_remarks from public.learner_reports where student_id = %L', :'kofi'),
                  $$values ('Polite', 'Promoted with merit.')$$, 'the comments and the administrator''s remarks stand');

select test_support.act_as(:'admin_b');
select is((select count(*) from public.learner_reports)::int, 0, 'another school''s administrator reads no report of A');
select throws_ok(format('select pg_temp.comments(%L, %L, %L, %L)', :'class_1', :'term_1', :'ama', '{"conduct": "x"}'),
                 'P0001', 'Select a term from your assigned class.', 'nor writes A''s comments');
select throws_ok(format('insert into public.learner_reports (school_id, student_id, term_id) values (%L, %L, %L)',
                        :'school_b', :'ama', :'term_b'), '42501', 'You do not have permission to use another school''s data.',
                 'nor files a report for A''s learner under its own school');
reset role;

select * from finish();
rollback;
