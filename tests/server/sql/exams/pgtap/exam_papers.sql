-- Examination papers, their sections and questions and the question bank, acting as staff in and
-- out of a teaching scope, another school's administrator, an inactive teacher and a suspended
-- school; then the publishing workflow.
begin;
select plan(62);
\ir ../exam_school.sql

-- Owner and status of a new paper are the server's: forged ones are refused.
select test_support.act_as(:'teacher_in');
select throws_ok(format('insert into public.exam_papers (school_id, assessment_period_id, title, duration_minutes, total_marks, status, created_by) values (%L, %L, %L, 90, 10, %L, %L)',
                        school_id, :'period_in', 'Forged', status, created_by), '42501', null::text, description)
from (values (:'school_b'::uuid, 'draft'::text, :'teacher_in'::uuid, 'a paper for another school is refused'::text),
             (:'school_a', 'published', :'teacher_in', 'a paper cannot start published'),
             (:'school_a', 'draft', :'teacher_out', 'a paper cannot name another author')) cases(school_id, status, created_by, description);
select throws_ok(format('insert into public.exam_papers (school_id, assessment_period_id, title, duration_minutes, total_marks, status, created_by) values (%L, %L, %L, 90, 10, %L, %L)',
                        :'school_a', :'period_out', 'Out of scope', 'draft', :'teacher_in'),
                 '42501', null, 'a teacher cannot set a paper outside its teaching scope');
select test_support.act_as(:'admin_a');
select throws_ok(format('insert into public.exam_papers (school_id, assessment_period_id, title, duration_minutes, total_marks, status, created_by) values (%L, %L, %L, 90, 10, %L, %L)',
                        :'school_a', :'period_b', 'Borrowed period', 'draft', :'admin_a'),
                 '42501', null, 'not even an administrator sets a paper on another school''s period');
select test_support.act_as(:'teacher_in');
select throws_ok(format('insert into public.exam_papers (school_id, assessment_period_id, title, duration_minutes, total_marks, status, created_by, reviewed_by) values (%L, %L, %L, 90, 10, %L, %L, %L)',
                        :'school_a', :'period_in', 'Pre-reviewed', 'draft', :'teacher_in', :'admin_a'),
                 '42501', null, 'a client cannot mark its paper reviewed');
insert into public.exam_papers (school_id, assessment_period_id, title, paper_code, instructions, duration_minutes, total_marks, status, created_by)
  values (:'school_a', :'period_in', 'End-of-Term Examination', 'MATH-B7-T1', 'Answer all questions.', 90, 10, 'draft', :'teacher_in')
  returning id as paper, status as paper_status \gset
select is(:'paper_status'::text, 'draft', 'a teacher creates a draft in its scope');
insert into public.exam_sections (paper_id, title, instructions, sequence_no) values (:'paper', 'Section A', 'Answer all.', 1)
  returning id as section \gset
insert into public.exam_questions (paper_id, section_id, sequence_no, question_text, question_type, marks, options, correct_answer, cognitive_level)
  values (:'paper', :'section', 1, 'Which is a proper fraction?', 'multiple_choice', 2, '["1/2", "3/2", "5/4", "7/3"]', '1/2', 'Remember'),
         (:'paper', :'section', 2, 'A half is more than a third.', 'true_false', 1, '["True", "False"]', 'True', 'Understand'),
         (:'paper', :'section', 3, 'Simplify 6/8.', 'short_answer', 2, null, '3/4', 'Apply'),
         (:'paper', null, 4, 'Explain equivalent fractions.', 'essay', 5, null, 'Key points', 'Analyse');
select is((select count(*) from public.exam_questions where paper_id = :'paper')::int, 4,
          'questions of the four types are added, with and without a section');
select throws_ok(format('insert into public.exam_questions (paper_id, section_id, sequence_no, question_text, question_type, marks) values (%L, %L, 3, %L, %L, 1)',
                        :'paper', :'section', 'Twin', 'short_answer'),
                 '23505', null, 'a question number is used once per paper');
delete from public.exam_questions where paper_id = :'paper' and sequence_no = 2;
select throws_ok(format('insert into public.exam_questions (paper_id, sequence_no, question_text, question_type, marks) values (%L, 3, %L, %L, 1)',
                        :'paper', 'Count plus one', 'short_answer'),
                 '23505', null, 'after a removal, "count + 1" repeats a number and is refused');
select lives_ok(format('insert into public.exam_questions (paper_id, sequence_no, question_text, question_type, marks) values (%L, 5, %L, %L, 1)',
                       :'paper', 'Highest plus one', 'short_answer'),
                'the number after the highest one is free');
select throws_ok(format('insert into public.exam_questions (paper_id, sequence_no, question_text, question_type, marks, options) values (%L, 6, %L, %L, 1, %L)',
                        :'paper', 'Bad options', 'multiple_choice', '[1, 2]'),
                 '23514', null, 'options are texts');
select throws_ok(format('insert into public.exam_questions (paper_id, sequence_no, question_text, question_type, marks) values (%L, 6, %L, %L, 0)',
                        :'paper', 'No marks', 'short_answer'),
                 '23514', null, 'a question carries marks');
reset role;

-- Another school's paper: its section cannot hold our questions, and we cannot touch it.
insert into public.exam_papers (school_id, assessment_period_id, title, duration_minutes, total_marks, created_by)
  values (:'school_b', :'period_b', 'B paper', 60, 20, :'admin_b') returning id as paper_b \gset
insert into public.exam_sections (paper_id, title, sequence_no) values (:'paper_b', 'B section', 1) returning id as section_b \gset
insert into public.exam_questions (paper_id, sequence_no, question_text, question_type, marks)
  values (:'paper_b', 1, 'B question', 'essay', 20);
select test_support.act_as(:'teacher_in');
select throws_ok(format('insert into public.exam_questions (paper_id, section_id, sequence_no, question_text, question_type, marks) values (%L, %L, 7, %L, %L, 1)',
                        :'paper', :'section_b', 'Borrowed section', 'short_answer'),
                 '42501', null, 'a question cannot sit in another paper''s section');
select throws_ok(format('insert into public.exam_sections (paper_id, title, sequence_no) values (%L, %L, 2)', :'paper_b', 'Intruder'),
                 '42501', null, 'no section can be added to another school''s paper');
select is((select count(*) from public.exam_papers)::int, 1, 'the teacher reads only its own scope''s paper');
reset role;

-- Who reads the paper, its sections and its questions.
select test_support.act_as(:'teacher_out');
select is((select count(*) from public.exam_papers)::int, 0, 'a teacher outside the scope sees no paper');
select is((select count(*) from public.exam_questions)::int + (select count(*) from public.exam_sections)::int, 0,
          'nor its sections and questions');
select throws_ok(format('insert into public.exam_questions (paper_id, sequence_no, question_text, question_type, marks) values (%L, 9, %L, %L, 1)',
                        :'paper', 'Outsider', 'short_answer'),
                 '42501', null, 'a teacher outside the scope cannot add a question');
delete from public.exam_questions where paper_id = :'paper';
update public.exam_papers set status = 'review' where id = :'paper';
reset role;
select is((select count(*) from public.exam_questions where paper_id = :'paper')::int, 4,
          'an outsider''s delete removes nothing');
select is((select status from public.exam_papers where id = :'paper'), 'draft', 'an outsider''s submit changes nothing');

select test_support.act_as(:'admin_a');
select is((select count(*) from public.exam_papers)::int, 1, 'the administrator reads every paper of its school');
select test_support.act_as(:'inactive_a');
select is((select count(*) from public.exam_papers)::int, 0, 'an inactive teacher reads no paper, even in its scope');
reset role;
select test_support.act_as(:'admin_b');
select is((select count(*) from public.exam_papers)::int, 1, 'another school''s administrator reads only its own paper');
select is((select count(*) from public.exam_questions where paper_id = :'paper')::int, 0,
          'and none of our questions');
reset role;

-- Clients move a paper only from draft to review; the rest goes through the procedures.
select test_support.act_as(:'teacher_in');
select throws_ok(format('update public.exam_papers set status = %L where id = %L', 'published', :'paper'),
                 '42501', null, 'a client cannot publish a paper by an update');
select throws_ok(format('update public.exam_papers set total_marks = 9 where id = %L', :'paper'),
                 '42501', null, 'a client cannot change the paper''s other columns');
select throws_ok(format('select public.publish_exam_paper(%L)', :'paper'), 'P0001',
                 'Only a school administrator can publish an examination paper.', 'a teacher cannot publish');
update public.exam_papers set status = 'review' where id = :'paper';
select is((select status from public.exam_papers where id = :'paper'), 'review', 'the teacher submits the draft for review');
select lives_ok(format('insert into public.exam_questions (paper_id, sequence_no, question_text, question_type, marks) values (%L, 6, %L, %L, 1)',
                       :'paper', 'Late addition', 'short_answer'),
                'a paper in review stays open for editing');
delete from public.exam_papers where id = :'paper';
reset role;
select is((select count(*) from public.exam_papers where id = :'paper')::int, 1, 'a teacher cannot delete a paper');

-- Bank questions: staff file unapproved drafts of their own school under their own name.
select test_support.act_as(:'teacher_in');
select throws_ok(format('insert into public.question_bank (school_id, subject_id, class_id, question_text, source, created_by, approved) values (%L, %L, %L, %L, %L, %L, %L)',
                        school_id, subject_id, class_id, 'Forged', 'ai', created_by, approved), '42501', null::text, description)
from (values (:'school_a'::uuid, :'math'::uuid, :'b7'::uuid, :'teacher_in'::uuid, true, 'no client inserts an approved question'::text),
             (:'school_b', :'math', :'b7', :'teacher_in', false, 'no draft for another school'),
             (:'school_a', :'math', :'b7', :'admin_a', false, 'no draft under another author'),
             (:'school_a', :'subject_b', :'class_b', :'teacher_in', false, 'no draft for another school''s class and subject'))
  cases(school_id, subject_id, class_id, created_by, approved, description);
select throws_ok(format('insert into public.question_bank (school_id, subject_id, class_id, question_text, source, created_by, approved, approved_by) values (%L, %L, %L, %L, %L, %L, false, %L)',
                        :'school_a', :'math', :'b7', 'Forged approver', 'ai', :'teacher_in', :'admin_a'),
                 '42501', null, 'no draft names its approver');
insert into public.question_bank (school_id, subject_id, class_id, question_text, question_type, marks, options, correct_answer, source, created_by, approved)
  values (:'school_a', :'math', :'b7', ' Draft one ', 'multiple_choice', 2, '["A", "B"]', 'A', 'ai', :'teacher_in', false)
  returning id as draft \gset
update public.question_bank set question_text = 'Corrected', marks = 3 where id = :'draft';
select is((select question_text || ' ' || marks from public.question_bank where id = :'draft'), 'Corrected 3',
          'a draft is corrected');
select throws_ok(format('update public.question_bank set approved = true where id = %L', :'draft'),
                 '42501', null, 'approval is not an update a client can make');
reset role;
update public.question_bank set approved = true, approved_by = :'admin_a', approved_at = now() where id = :'draft';
select test_support.act_as(:'teacher_in');
update public.question_bank set question_text = 'Changed after approval' where id = :'draft';
select is((select question_text from public.question_bank where id = :'draft'), 'Corrected',
          'an approved question no longer changes through the draft update');
select test_support.act_as(:'admin_b');
select is((select count(*) from public.question_bank)::int, 0, 'another school reads none of the bank');
reset role;

-- Publishing: only balanced papers, from draft or review, by an administrator of the school.
select test_support.act_as(:'admin_a');
select throws_ok(format('select public.publish_exam_paper(%L)', :'paper'), 'P0001',
                 'Question marks must equal the declared total marks before publishing.', 'marks 11 against a total of 10 are refused');
delete from public.exam_questions where paper_id = :'paper' and sequence_no = 6;
select lives_ok(format('select public.publish_exam_paper(%L)', :'paper'), 'balanced marks publish');
select is((select status || ' ' || (reviewed_by = :'admin_a') || ' ' || (published_at is not null)
           from public.exam_papers where id = :'paper'), 'published true true',
          'publication records the reviewer and the time');
select throws_ok(format('select public.publish_exam_paper(%L)', :'paper'), 'P0001',
                 'This paper cannot be published in its current status.', 'a published paper is not published twice');
select throws_ok(format('insert into public.exam_questions (paper_id, sequence_no, question_text, question_type, marks) values (%L, 8, %L, %L, 1)',
                        :'paper', 'After publication', 'short_answer'),
                 '42501', null, 'a published paper takes no question');
delete from public.exam_questions where paper_id = :'paper';
select is((select count(*) from public.exam_questions where paper_id = :'paper')::int, 4,
          'nor loses one');
select throws_ok(format('select public.archive_exam_paper(%L)', :'paper_b'), 'P0001',
                 'This examination paper could not be found.', 'another school''s paper is out of reach');
select throws_ok(format('select public.reopen_exam_paper(%L)', :'paper_b'), 'P0001',
                 'This examination paper could not be found.', 'for every procedure');
select lives_ok(format('select public.reopen_exam_paper(%L)', :'paper'), 'an administrator reopens a published paper');
select is((select status || ' ' || (published_at is null) from public.exam_papers where id = :'paper'), 'draft true',
          'reopening leads back to draft');
select throws_ok(format('select public.reopen_exam_paper(%L)', :'paper'), 'P0001',
                 'This paper cannot be reopened in its current status.', 'a draft is not reopened');
select throws_ok(format('select public.archive_exam_paper(%L)', :'paper'), 'P0001',
                 'This paper cannot be archived in its current status.', 'a draft is not archived');
select lives_ok(format('select public.publish_exam_paper(%L)', :'paper'), 'an administrator publishes a draft directly');
select lives_ok(format('select public.archive_exam_paper(%L)', :'paper'), 'and archives it');
select is((select status from public.exam_papers where id = :'paper'), 'archived', 'the paper is archived');
delete from public.exam_papers where id = :'paper';
select is((select count(*) from public.exam_papers where id = :'paper')::int, 1, 'only drafts can be deleted');
reset role;
select is((select count(*) from public.audit_log where entity_id = :'paper' and action like 'exam_paper.%')::int, 4,
          'each move of the paper is in the audit trail');

-- Deleting a draft removes its sections and questions with it.
insert into public.exam_papers (school_id, assessment_period_id, title, duration_minutes, total_marks, created_by)
  values (:'school_a', :'period_out', 'Short-lived', 30, 5, :'teacher_out') returning id as draft_paper \gset
insert into public.exam_sections (paper_id, title, sequence_no) values (:'draft_paper', 'Only section', 1) returning id as draft_section \gset
insert into public.exam_questions (paper_id, section_id, sequence_no, question_text, question_type, marks)
  values (:'draft_paper', :'draft_section', 1, 'Gone soon', 'essay', 5);
select test_support.act_as(:'admin_a');
delete from public.exam_papers where id = :'draft_paper';
reset role;
select is((select count(*) from public.exam_questions where paper_id = :'draft_paper')::int
          + (select count(*) from public.exam_sections where paper_id = :'draft_paper')::int, 0,
          'the administrator''s delete of a draft takes its sections and questions');

-- A suspended school reads its papers but changes nothing.
update public.schools set platform_status = 'suspended' where id = :'school_a';
select test_support.act_as(:'teacher_in');
select is((select count(*) from public.exam_papers)::int, 1, 'a suspended school still reads its papers');
select throws_ok(format('insert into public.exam_papers (school_id, assessment_period_id, title, duration_minutes, total_marks, status, created_by) values (%L, %L, %L, 90, 10, %L, %L)',
                        :'school_a', :'period_in', 'While suspended', 'draft', :'teacher_in'),
                 '42501', null, 'a suspended school creates no paper');
select throws_ok(format('insert into public.question_bank (school_id, subject_id, class_id, question_text, source, created_by, approved) values (%L, %L, %L, %L, %L, %L, false)',
                        :'school_a', :'math', :'b7', 'While suspended', 'ai', :'teacher_in'),
                 '42501', null, 'nor a bank draft');
select test_support.act_as(:'admin_a');
select throws_ok(format('select public.reopen_exam_paper(%L)', :'paper'), '42501',
                 'This school workspace is suspended. Changes are not allowed.', 'nor moves a paper');
reset role;

select * from finish();
rollback;
