-- The help assistant chooses the answer whose topic the question names. Counting every keyword
-- alike let a word that only places the question ("for my class") outvote the thing asked about
-- ("attendance"), and a tie went to the lowest sort order. Each answer now has topics, the words
-- that name what it is about, and keywords, words that only hint at it. The answer naming the
-- most topics wins; a tie goes to the topic named first ("attendance for my class" asks about
-- attendance), then to the most keywords, then to the lowest sort order.

alter table velmora_private.assistant_faq
  add column topics jsonb not null default '[]' check (jsonb_typeof(topics) = 'array');

update velmora_private.assistant_faq f
set topics = t.topics::jsonb, keywords = t.keywords::jsonb
from (values
  (10, '["sign in", "sign-in", "login", "log in", "password", "passwords"]',
       '["forgot", "reset", "account", "e-mail", "email"]'),
  (20, '["set up", "setup", "school profile", "logo", "academic year", "academic years", "term dates"]',
       '["school", "profile", "terms", "term", "checklist"]'),
  (30, '["classes", "academic structure", "subject catalogue", "class subjects"]',
       '["class", "subject", "subjects", "level", "levels"]'),
  (40, '["assign", "assignment", "assignments", "teacher access"]',
       '["teacher", "teachers", "manage"]'),
  (50, '["learner", "learners", "student", "students", "pupil", "pupils", "admission", "admissions",
         "enrol", "enroll", "enrolment", "enrollment"]',
       '["application", "applications"]'),
  (60, '["marks", "enter marks", "scores", "score", "sba"]',
       '["mark", "enter", "import", "spreadsheet"]'),
  (70, '["assessment", "assessments", "assessment period", "assessment periods"]',
       '["period", "periods", "submitted", "submit", "create"]'),
  (80, '["results", "result", "grades", "grade", "positions", "teacher-entered"]',
       '["review", "approve", "approval", "approved", "calculate"]'),
  (90, '["report card", "report cards", "report-card", "finalize", "finalise", "term finalization",
         "close the term", "close a term"]',
       '["reports", "print", "publish", "term"]'),
  (100, '["attendance", "absent", "present", "absence", "absences"]',
        '["register", "daily", "roll"]'),
  (110, '["fees", "fee", "charges", "charge", "payment", "payments", "receipt", "receipts",
          "statement", "statements", "balance", "balances"]',
        '["pay", "paid", "owe", "owing", "money"]'),
  (120, '["payroll", "salary", "salaries", "payslip", "payslips", "ssnit", "paye"]',
        '["wages", "compensation", "staff pay"]'),
  (130, '["portal", "parent", "parents", "guardian", "guardians"]',
        '["access", "account", "accounts", "family"]'),
  (140, '["exam", "exams", "examination", "examinations", "examination papers", "question bank",
          "questions", "question", "paper", "papers"]',
        '["generate", "ai", "draft", "drafts"]'),
  (150, '["support", "contact", "problem", "error", "bug"]',
        '["help", "issue", "manual"]')
) t(sort_order, topics, keywords)
where f.sort_order = t.sort_order;

-- Where in the question the first of the keywords stands, or null when it names none.
create function velmora_private.assistant_first(p_words text, p_keywords jsonb) returns integer
language sql immutable
as $$
  select min(position(' ' || k || ' ' in p_words)) from jsonb_array_elements_text(p_keywords) k
  where position(' ' || k || ' ' in p_words) > 0
$$;

create or replace function edge.velmora_assistant(p_body jsonb, p_claims jsonb) returns edge.reply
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
  cross join lateral (
    select velmora_private.assistant_score(v_words, f.topics) as topics,
           velmora_private.assistant_first(v_words, f.topics) as first_topic,
           velmora_private.assistant_score(v_words, f.keywords) as hints
  ) s
  where s.topics + s.hints > 0
  order by s.topics desc, s.first_topic nulls last, s.hints desc, f.sort_order
  limit 1;

  return row(200, jsonb_build_object('answer', coalesce(v_answer,
    'I can help with how-to questions about Velmora, such as setting up classes, entering marks, printing report cards, attendance, fees and the parent portal. Try asking about one of these.')))::edge.reply;
end $$;
