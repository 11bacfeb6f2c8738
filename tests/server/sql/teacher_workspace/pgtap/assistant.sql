-- The help assistant's answers: the how-to whose keywords a question names most, a fallback for
-- anything else, refusals of empty and overlong questions; the request's role and school name
-- change nothing. Runs in a rolled-back transaction.
begin;
select plan(10);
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
  ('How do I enter marks for my class?', '200 Open Marks entry, choose the assessment period of your class',
   'marks win over class'),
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
