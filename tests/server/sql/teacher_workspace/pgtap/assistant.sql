-- The help assistant's answers: a question for each answer, chosen by the topic the question
-- names rather than by words that only place it ("attendance for my class"), the suggested
-- questions of the sheet, a fallback for anything else, refusals of empty and overlong questions;
-- the request's role and school name change nothing. Runs in a rolled-back transaction.
begin;
select plan(26);
select * from test_support.two_schools() \gset

create function pg_temp.ask(p_user uuid, p_body jsonb) returns text
language plpgsql as $$
declare
  v_reply edge.reply;
begin
  if p_user is null then
    perform test_support.act_as_anon();
  else
    perform test_support.act_as(p_user);
  end if;
  select * into v_reply from edge.velmora_assistant(p_body, '{}');
  reset role;
  return v_reply.status || ' ' || left(coalesce(v_reply.body ->> 'answer', 'error: ' || (v_reply.body ->> 'error')), 60);
end $$;

select is(pg_temp.ask(:'teacher_a', jsonb_build_object('message', c.question, 'current_route', '/dashboard',
                                                        'role', 'teacher', 'school_name', 'Asante Basic')),
          c.reply, c.why)
from (values
  ('I forgot my password. How do I sign in?', '200 To sign in, open Velmora and enter your school e-mail addres',
   'signing in'),
  ('Where do I upload the school logo?', '200 Open School Setup to enter the school profile and logo, then',
   'school set-up'),
  ('How do I add a class and choose its subjects?', '200 Open Classes & Academic Structure to add classes (Basic 2 to',
   'classes and subjects, named only by hints'),
  ('How do I assign a teacher to a class and subject?', '200 Administrators open Assignments, choose a teacher and academ',
   'assigning wins over the class and subject it is for'),
  ('How do I enrol a new learner?', '200 Open Students to add learners and enrol them in a class for ',
   'learners'),
  ('How do I take daily attendance for my class?', '200 Open Attendance, choose the class and date, mark each learne',
   'attendance wins over the class it is for'),
  ('How do I print payslips for my staff?', '200 Open Payroll to set staff compensation, generate a monthly p',
   'payroll wins over printing'),
  ('How do I give parents a portal account?', '200 Open Portal Access to give parents and learners portal accou',
   'the portal'),
  ('How do I contact support about a problem?', '200 Choose "Contact support" from the help button to send the su',
   'support'),
  ('Where do I print report cards?', '200 Open Report Cards to preview a learner''s or a class''s report',
   'report cards'),
  -- The questions the sheet suggests to teachers, then to administrators.
  ('How do I enter marks for my class?', '200 Open Marks entry, choose the assessment period of your class',
   'marks win over class'),
  ('How do I create an assessment?', '200 Open Assessments to create the assessment period of a class,',
   'assessments'),
  ('How do I review my submitted results?', '200 Open Results to see calculated totals, grades and positions ',
   'results win over submitting'),
  ('Where can I generate examination questions?', '200 Open Examination Papers to build and print papers from the q',
   'examination questions'),
  ('How do I finalize a term?', '200 Open Report Cards to preview a learner''s or a class''s report',
   'finalizing a term'),
  ('How do I generate student fee charges?', '200 Open Fees & Finance to define fee items, generate learner fe',
   'fee charges win over the learners they are for'),
  ('How do I create and print examination papers?', '200 Open Examination Papers to build and print papers from the q',
   'examination papers'),
  ('  HOW DO I GENERATE STUDENT FEE CHARGES?  ', '200 Open Fees & Finance to define fee items, generate learner fe',
   'letter case and spaces do not matter'),
  ('How do I review teacher-entered results?', '200 Open Results to see calculated totals, grades and positions ',
   'a hyphenated keyword'),
  ('What is the capital of Ghana?', '200 I can help with how-to questions about Velmora, such as sett',
   'an unknown question gets the fallback'),
  ('   ', '200 error: Ask a question of up to 3000 characters.', 'an empty question'),
  (repeat('marks ', 500) || 'x', '200 error: Ask a question of up to 3000 characters.', '3001 characters'),
  (repeat('marks ', 499) || 'marks', '200 Open Marks entry, choose the assessment period of your class',
   'exactly 3000 characters')
) c(question, reply, why);

select is(pg_temp.ask(:'admin_a', '{"message": "Where do I print report cards?", "role": "platform_admin", "school_name": "Bono Basic"}'),
          pg_temp.ask(:'teacher_b', '{"message": "Where do I print report cards?"}'),
          'the role and school name sent do not change the answer');
select is(pg_temp.ask(null, '{"message": "How do I sign in?"}'), '401 error: Please sign in.', 'signed out');
select is(pg_temp.ask(:'teacher_a', '["marks"]'), '200 error: Ask a question of up to 3000 characters.',
          'a body that is not an object');

select * from finish();
rollback;
