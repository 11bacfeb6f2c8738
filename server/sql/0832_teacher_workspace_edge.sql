-- Edge function velmora-assistant. No language model runs here: the function answers how-to
-- questions from a table of answers, picking the one whose keywords the question names most often.
-- It reads no school data and changes nothing; the route, role and school name in the request are
-- not used, so the answer depends on the question alone.

create table velmora_private.assistant_faq (
  id uuid primary key default gen_random_uuid(),
  keywords jsonb not null check (jsonb_typeof(keywords) = 'array'),
  answer text not null,
  route_hint text,
  sort_order integer not null
);

insert into velmora_private.assistant_faq (sort_order, route_hint, keywords, answer) values
  (10, '/login', '["sign in", "login", "log in", "password", "forgot", "reset"]',
   'To sign in, open Velmora and enter your school e-mail address and password. If you forgot your password, choose "Forgot password?" on the sign-in page and follow the link sent to your e-mail.'),
  (20, '/settings', '["set up", "setup", "school profile", "logo", "academic year", "term dates", "terms"]',
   'Open School Setup to enter the school profile and logo, then create the academic year and its term dates under Classes & Academic Structure. The dashboard checklist shows which set-up steps remain.'),
  (30, '/classes', '["class", "classes", "subjects", "subject", "academic structure"]',
   'Open Classes & Academic Structure to add classes (Basic 2 to Basic 9) and choose the subjects each class offers. The Subject Catalogue holds the school''s subjects.'),
  (40, '/assignments', '["assign", "assignment", "assignments", "teacher access"]',
   'Administrators open Assignments, choose a teacher and academic year, press "Manage assignments" and tick every class and subject the teacher handles. These assignments decide what each teacher can open.'),
  (50, '/students', '["learner", "learners", "student", "students", "admission", "admissions", "enrol", "enrolment"]',
   'Open Students to add learners and enrol them in a class for the academic year. New applications are handled under Admissions, where accepting an application enrols the learner.'),
  (60, '/marks', '["marks", "mark", "enter marks", "scores", "score", "sba"]',
   'Open Marks entry, choose the assessment period of your class and subject, type each learner''s scores and save. Marks can also be imported from a spreadsheet. Submit the period when every mark is in.'),
  (70, '/assessments', '["assessment", "assessments", "create an assessment", "period", "periods", "submitted"]',
   'Open Assessments to create the assessment period of a class, subject and term. Teachers enter marks for their own periods and submit them; administrators review and approve submitted periods.'),
  (80, '/results', '["results", "result", "review", "approve", "approval", "teacher-entered", "grades"]',
   'Open Results to see calculated totals, grades and positions for a period. Administrators review submitted results there and approve them; approved results feed the report cards.'),
  (90, '/report-card', '["report card", "report cards", "reports", "print", "publish", "finalize", "term finalization"]',
   'Open Report Cards to preview a learner''s or a class''s report cards, then print or publish them. When every period of the term is approved, Term Finalization closes the term.'),
  (100, '/attendance', '["attendance", "register", "absent", "present"]',
   'Open Attendance, choose the class and date, mark each learner present or absent and save. Administrators sync the term summary so that report cards show each learner''s attendance.'),
  (110, '/fees', '["fees", "fee", "charges", "payment", "payments", "balance", "receipt", "statement"]',
   'Open Fees & Finance to define fee items, generate learner fee charges and record payments. Fee Statements prints a learner''s statement and receipts.'),
  (120, '/payroll', '["payroll", "salary", "salaries", "payslip", "payslips", "ssnit", "paye"]',
   'Open Payroll to set staff compensation, generate a monthly payroll run, approve it and print payslips.'),
  (130, '/portal-access', '["portal", "parent", "parents", "guardian", "guardians"]',
   'Open Portal Access to give parents and learners portal accounts. They sign in on the portal sign-in page with the school code to see published report cards.'),
  (140, '/exams', '["exam", "exams", "examination", "examination papers", "questions", "question bank"]',
   'Open Examination Papers to build and print papers from the question bank. Teachers can draft questions in the AI Question Generator and review them in Question Bank Review before approval.'),
  (150, null, '["support", "help", "contact", "problem", "error"]',
   'Choose "Contact support" from the help button to send the support team a message about a problem. The Help & User Manual describes every screen.');

-- How many of the row's keywords the question names (each keyword matched as whole words).
create function velmora_private.assistant_score(p_words text, p_keywords jsonb) returns integer
language sql immutable
as $$
  select count(*)::integer from jsonb_array_elements_text(p_keywords) k
  where position(' ' || k || ' ' in p_words) > 0
$$;

create function edge.velmora_assistant(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_message text;
  v_words text;
  v_answer text;
begin
  if auth.uid() is null then
    return row(401, jsonb_build_object('error', 'Please sign in.'))::edge.reply;
  end if;
  if jsonb_typeof(p_body) is distinct from 'object' or jsonb_typeof(p_body -> 'message') is distinct from 'string'
     or length(p_body::text) > 20000 then
    return row(200, jsonb_build_object('error', 'Ask a question of up to 3000 characters.'))::edge.reply;
  end if;
  v_message := btrim(p_body ->> 'message');
  if length(v_message) = 0 or length(v_message) > 3000 then
    return row(200, jsonb_build_object('error', 'Ask a question of up to 3000 characters.'))::edge.reply;
  end if;

  v_words := ' ' || regexp_replace(lower(v_message), '[^a-z0-9-]+', ' ', 'g') || ' ';
  select f.answer into v_answer
  from velmora_private.assistant_faq f
  where velmora_private.assistant_score(v_words, f.keywords) > 0
  order by velmora_private.assistant_score(v_words, f.keywords) desc, f.sort_order
  limit 1;

  return row(200, jsonb_build_object('answer', coalesce(v_answer,
    'I can help with how-to questions about Velmora, such as setting up classes, entering marks, printing report cards, attendance, fees and the parent portal. Try asking about one of these.')))::edge.reply;
end $$;
