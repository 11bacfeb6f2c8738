-- Examination sessions through their six procedures, the papers they hold, and the approval of AI
-- drafts into the question bank.
begin;
select plan(52);
\ir ../exam_school.sql

insert into public.exam_papers (school_id, assessment_period_id, title, paper_code, duration_minutes, total_marks, status, created_by)
  values (:'school_a', :'period_in', 'Mathematics paper', 'MATH-B7', 90, 2, 'draft', :'teacher_in') returning id as paper \gset
insert into public.exam_questions (paper_id, sequence_no, question_text, question_type, marks)
  values (:'paper', 1, 'What is 1/2 + 1/2?', 'short_answer', 2);
update public.exam_papers set status = 'published' where id = :'paper';
insert into public.exam_papers (school_id, assessment_period_id, title, duration_minutes, total_marks, created_by)
  values (:'school_a', :'period_out', 'English draft', 60, 10, :'teacher_out') returning id as draft_paper \gset
insert into public.exam_papers (school_id, assessment_period_id, title, duration_minutes, total_marks, status, created_by)
  values (:'school_b', :'period_b', 'B paper', 60, 10, 'published', :'admin_b') returning id as paper_b \gset

-- create_exam_session(school, year, paper, date, start, end, venue, notes, created_by, invigilators)
create function pg_temp.create_sql(p_school uuid, p_year uuid, p_paper uuid, p_start text, p_end text, p_venue text,
                                   p_created_by uuid, p_invigilators jsonb) returns text
language sql as $$
  select format('select public.create_exam_session(%L, %L, %L, %L, %L, %L, %L, %L, %L, %L)', p_school, p_year, p_paper,
                '2026-12-01', p_start, p_end, p_venue, ' Bring a ruler. ', p_created_by, p_invigilators)
$$;

select test_support.act_as(:'teacher_in');
select throws_ok(pg_temp.create_sql(:'school_a', :'year_a', :'paper', '08:00', '10:00', 'Hall A', :'teacher_in', '[]'),
                 'P0001', 'Only a school administrator can schedule examination sessions.', 'a teacher cannot schedule');
select test_support.act_as(:'admin_a');
select throws_ok(pg_temp.create_sql(school, :'year_a', :'paper', '08:00', '10:00', 'Hall A', creator, '[]'),
                 '42501', 'You do not have permission to use another school''s data.', description)
from (values (:'school_b'::uuid, :'admin_a'::uuid, 'another school''s id is refused'::text),
             (:'school_a', :'teacher_in', 'another creator''s id is refused')) cases(school, creator, description);
select throws_ok(pg_temp.create_sql(:'school_a', year, paper, start_time, end_time, venue, :'admin_a', invigilators),
                 'P0001', refusal, description)
from (values (:'year_a'::uuid, :'draft_paper'::uuid, '08:00'::text, '10:00'::text, 'Hall A'::text, '[]'::jsonb,
              'Choose a published examination paper of your school.'::text, 'a paper that is not published is refused'::text),
             (:'year_a', :'paper_b', '08:00', '10:00', 'Hall A', '[]',
              'Choose a published examination paper of your school.', 'another school''s paper is refused'),
             (:'year_b', :'paper', '08:00', '10:00', 'Hall A', '[]',
              'Select an academic year of your school.', 'another school''s year is refused'),
             (:'year_a', :'paper', '10:00', '08:00', 'Hall A', '[]',
              'Session end time must be after the start time.', 'an end before the start is refused'),
             (:'year_a', :'paper', '09:00', '09:00', 'Hall A', '[]',
              'Session end time must be after the start time.', 'an end equal to the start is refused'),
             (:'year_a', :'paper', '08:00', '10:00', '   ', '[]',
              'Enter a venue for the session.', 'a blank venue is refused'),
             (:'year_a', :'paper', '08:00', '10:00', 'Hall A', jsonb_build_array(:'admin_a'),
              'Choose a teacher of your school for every invigilator.', 'an administrator is no invigilator'),
             (:'year_a', :'paper', '08:00', '10:00', 'Hall A', jsonb_build_array(:'teacher_b'),
              'Choose a teacher of your school for every invigilator.', 'another school''s teacher is no invigilator'),
             (:'year_a', :'paper', '08:00', '10:00', 'Hall A', '["not-an-id"]',
              'Choose a teacher of your school for every invigilator.', 'an invigilator id must be an id'),
             (:'year_a', :'paper', '08:00', '10:00', 'Hall A', '{"id": 1}',
              'Choose a teacher of your school for every invigilator.', 'invigilators come as a list'))
  cases(year, paper, start_time, end_time, venue, invigilators, refusal, description);
select public.create_exam_session(:'school_a', :'year_a', :'paper', '2026-12-01', '08:00', '10:00', ' Hall A ', ' Bring a ruler. ',
                                  :'admin_a', jsonb_build_array(:'teacher_in', :'teacher_out', upper(:'teacher_in'))) as session \gset
select is((select status || '|' || venue || '|' || notes from public.exam_sessions where id = :'session'),
          'draft|Hall A|Bring a ruler.', 'a new session is a draft with trimmed venue and notes');
select is((select count(*) from public.exam_session_invigilators where session_id = :'session')::int, 2,
          'a repeated invigilator is kept once');
select throws_ok(format('select public.update_exam_session(%L, %L, %L, %L, %L, %L, %L, %L, %L)', :'session', :'year_a', :'paper',
                        '2026-12-02', '11:00', '10:00', 'Hall B', '', '[]'),
                 'P0001', 'Session end time must be after the start time.', 'an update makes the same checks');
select lives_ok(format('select public.update_exam_session(%L, %L, %L, %L, %L, %L, %L, %L, %L)', :'session', :'year_a', :'paper',
                       '2026-12-02', '09:00', '11:30', 'Hall B', '', jsonb_build_array(:'teacher_out')),
                'an update replaces the fields and the invigilators');
select is((select exam_date || ' ' || start_time || ' ' || end_time || ' ' || venue from public.exam_sessions where id = :'session'),
          '2026-12-02 09:00:00 11:30:00 Hall B', 'the session holds the new fields');
select is(array(select teacher_user_id from public.exam_session_invigilators where session_id = :'session'),
          array[:'teacher_out'::uuid], 'the invigilator set is replaced as a whole');
select throws_ok(format('select public.reopen_exam_paper(%L)', :'paper'), 'P0001',
                 'This paper is scheduled. Cancel its sessions before reopening it.', 'a scheduled paper cannot be reopened');
reset role;

-- Teachers see published sessions only, with their paper but not its questions.
select test_support.act_as(:'teacher_out');
select is((select count(*) from public.exam_sessions)::int, 0, 'a draft session is hidden from teachers');
select is((select count(*) from public.exam_papers where id = :'paper')::int, 0,
          'an unscheduled paper outside the scope stays hidden');
select test_support.act_as(:'admin_a');

-- Status moves, each refused in a status that does not allow it.
select throws_ok(format('select public.%I(%L)', procedure, :'session'), 'P0001', refusal, description)
from (values ('reopen_exam_session'::text, 'This session cannot be reopened in its current status.'::text,
              'a draft session is not reopened'::text)) cases(procedure, refusal, description);
select lives_ok(format('select public.publish_exam_session(%L)', :'session'), 'the administrator publishes a draft session');
select throws_ok(format('select public.%I(%L)', procedure, :'session'), 'P0001', refusal, description)
from (values ('publish_exam_session'::text, 'This session cannot be published in its current status.'::text,
              'a published session is not published again'::text),
             ('delete_exam_session', 'This session cannot be deleted in its current status.',
              'a published session is not deleted')) cases(procedure, refusal, description);
select test_support.act_as(:'teacher_out');
select is((select count(*) from public.exam_sessions)::int, 1, 'a published session reaches every teacher');
select is((select title from public.exam_papers where id = :'paper'), 'Mathematics paper',
          'with its paper''s title, even outside the teacher''s scope');
select is((select count(*) from public.exam_questions where paper_id = :'paper')::int, 0, 'but not the paper''s questions');
select is((select count(*) from public.exam_session_invigilators)::int, 1, 'and with its invigilators');
select throws_ok(format('select public.cancel_exam_session(%L)', :'session'), 'P0001',
                 'Only a school administrator can change examination sessions.', 'a teacher cannot cancel a session');
select test_support.act_as(:'admin_b');
select throws_ok(format('select public.cancel_exam_session(%L)', :'session'), 'P0001',
                 'This examination session could not be found.', 'another school cannot cancel it');
select is((select count(*) from public.exam_sessions)::int, 0, 'nor read it');
select test_support.act_as(:'admin_a');
select lives_ok(format('select public.reopen_exam_session(%L)', :'session'), 'a published session is reopened');
select is((select status from public.exam_sessions where id = :'session'), 'draft', 'reopening leads to draft');
select lives_ok(format('select public.cancel_exam_session(%L)', :'session'), 'a draft session is cancelled');
select throws_ok(format('select public.%I(%L)', procedure, :'session'), 'P0001', refusal, description)
from (values ('cancel_exam_session'::text, 'This session cannot be cancelled in its current status.'::text,
              'a cancelled session is not cancelled again'::text),
             ('publish_exam_session', 'This session cannot be published in its current status.', 'nor published'),
             ('reopen_exam_session', 'This session cannot be reopened in its current status.', 'nor reopened'),
             ('delete_exam_session', 'This session cannot be deleted in its current status.', 'nor deleted'))
  cases(procedure, refusal, description);
select lives_ok(format('select public.update_exam_session(%L, %L, %L, %L, %L, %L, %L, %L, %L)', :'session', :'year_a', :'paper',
                       '2026-12-03', '09:00', '11:00', 'Hall C', 'Moved', '[]'),
                'a cancelled session can still be edited');
select lives_ok(format('select public.reopen_exam_paper(%L)', :'paper'), 'with its sessions cancelled the paper reopens');
select public.publish_exam_paper(:'paper');
select public.create_exam_session(:'school_a', :'year_a', :'paper', '2026-12-04', '08:00', '09:00', 'Hall D', '',
                                  :'admin_a', jsonb_build_array(:'teacher_in')) as doomed \gset
select lives_ok(format('select public.delete_exam_session(%L)', :'doomed'), 'a draft session is deleted');
reset role;
select is((select count(*) from public.exam_session_invigilators where session_id = :'doomed')::int
          + (select count(*) from public.exam_sessions where id = :'doomed')::int, 0,
          'the deleted session takes its invigilators');
select is((select count(*) from public.audit_log where entity_type = 'exam_sessions' and school_id = :'school_a')::int, 8,
          'every session change is in the audit trail');

-- AI drafts: any member of staff approves one; it then joins the approved bank.
insert into public.question_bank (school_id, subject_id, class_id, question_text, source, created_by)
  values (:'school_a', :'math', :'b7', 'AI draft', 'ai', :'teacher_in') returning id as draft \gset
insert into public.question_bank (school_id, subject_id, class_id, question_text, source, created_by)
  values (:'school_a', :'math', :'b7', 'Manual question', 'manual', :'teacher_in') returning id as manual \gset
select test_support.act_as(:'admin_b');
select throws_ok(format('select public.approve_ai_question(%L)', :'draft'), 'P0001',
                 'This AI question is no longer waiting for approval.', 'another school cannot approve our draft');
select test_support.act_as(:'teacher_out');
select throws_ok(format('select public.approve_ai_question(%L)', :'manual'), 'P0001',
                 'This AI question is no longer waiting for approval.', 'only AI drafts go through approval');
select lives_ok(format('select public.approve_ai_question(%L)', :'draft'), 'another teacher approves the draft');
select throws_ok(format('select public.approve_ai_question(%L)', :'draft'), 'P0001',
                 'This AI question is no longer waiting for approval.', 'a second approval is refused');
select test_support.act_as(:'teacher_in');
select is((select approved::text || ' ' || (approved_by = :'teacher_out') || ' ' || (approved_at is not null)
           from public.question_bank where id = :'draft'), 'true true true', 'the approval names its approver and time');
select is((select count(*) from public.question_bank
           where school_id = :'school_a' and class_id = :'b7' and subject_id = :'math' and approved)::int, 1,
          'the approved question is in the bank the examinations page reads');
select test_support.act_as(:'inactive_a');
select throws_ok(format('select public.approve_ai_question(%L)', :'manual'), 'P0001',
                 'This staff account is inactive. Ask your school administrator to reactivate it.',
                 'an inactive teacher approves nothing');
reset role;

select * from finish();
rollback;
