-- Saved teaching resources belong to their author (the school's administrators read and delete
-- them all); the teaching context is one row per school that its staff save. Runs in a
-- rolled-back transaction.
begin;
select plan(15);
select * from test_support.two_schools() \gset

-- Inserts a resource as the given account and answers 'done' or the refusal.
create function pg_temp.save(p_user uuid, p_values text) returns text
language plpgsql as $$
declare
  v_outcome text;
begin
  perform test_support.act_as(p_user);
  v_outcome := test_support.outcome(
    'insert into public.teacher_resources (resource_type, title, content, class_id, subject_id, school_id, created_by, updated_at) values ' || p_values);
  reset role;
  return v_outcome;
end $$;
-- The titles the account reads, sorted.
create function pg_temp.titles(p_user uuid) returns text
language plpgsql as $$
declare
  v_titles text;
begin
  perform test_support.act_as(p_user);
  select coalesce(string_agg(title, ', ' order by title), '') into v_titles from public.teacher_resources;
  reset role;
  return v_titles;
end $$;

select is(pg_temp.save(c.account, c.row_values), c.outcome, c.why)
from (values
  (:'teacher_a'::uuid, format('(''lesson_plan'', ''Fractions'', '''', %L, %L, %L, %L, ''2001-01-01T08:00:00'')',
                             :'class_a', :'subject_a', :'school_a', :'teacher_a'), 'done', 'a teacher saves a resource of the class'),
  (:'class_teacher_a', format('(''quiz'', ''Quiz 1'', ''Q1'', null, null, %L, %L, now())', :'school_a', :'class_teacher_a'),
   'done', 'another teacher saves a general resource'),
  (:'teacher_a', format('(''quiz'', ''Posing'', '''', null, null, %L, %L, now())', :'school_a', :'class_teacher_a'),
   '42501: new row violates row-level security policy for table "teacher_resources"', 'nobody saves in another author''s name'),
  (:'teacher_a', format('(''quiz'', ''Elsewhere'', '''', null, null, %L, %L, now())', :'school_b', :'teacher_a'),
   '42501: new row violates row-level security policy for table "teacher_resources"', 'nor in another school'),
  (:'teacher_a', format('(''quiz'', ''Their class'', '''', %L, null, %L, %L, now())', :'class_b', :'school_a', :'teacher_a'),
   '42501: You do not have permission to use another school''s data.', 'nor for another school''s class')
) c(account, row_values, outcome, why);

select is((select updated_at > now() - interval '1 minute' from public.teacher_resources where title = 'Fractions'),
          true, 'the time of saving is the server''s, whatever the client sent');

select is(pg_temp.titles(c.account), c.titles, c.why)
from (values
  (:'teacher_a'::uuid, 'Fractions', 'a teacher reads only their own resources'),
  (:'admin_a', 'Fractions, Quiz 1', 'the administrator reads the school''s'),
  (:'admin_b', '', 'another school reads none')
) c(account, titles, why);

-- Deleting another teacher's resource removes nothing; the administrator may.
select test_support.act_as(:'class_teacher_a') \g /dev/null
delete from public.teacher_resources where title = 'Fractions';
reset role;
select test_support.act_as(:'admin_b') \g /dev/null
delete from public.teacher_resources where title = 'Quiz 1';
reset role;
select is(pg_temp.titles(:'admin_a'), 'Fractions, Quiz 1', 'another teacher and another school delete nothing');
select test_support.act_as(:'admin_a') \g /dev/null
delete from public.teacher_resources where title = 'Fractions';
reset role;
select is(pg_temp.titles(:'admin_a'), 'Quiz 1', 'the administrator deletes a teacher''s resource');

-- The teaching context: any staff role saves it, the second save replaces the first.
create function pg_temp.save_context(p_user uuid, p_school uuid, p_text text) returns text
language plpgsql as $$
declare
  v_outcome text;
begin
  perform test_support.act_as(p_user);
  v_outcome := test_support.outcome(format(
    'insert into public.school_teaching_context (school_id, context_text, updated_by, updated_at)
     values (%L, %L, %L, ''2001-01-01T00:00:00'') on conflict (school_id)
     do update set context_text = excluded.context_text, updated_by = excluded.updated_by,
                   updated_at = excluded.updated_at', p_school, p_text, p_user));
  reset role;
  return v_outcome;
end $$;
select is(pg_temp.save_context(:'teacher_a', :'school_a', 'Values: respect.') || ' / '
          || pg_temp.save_context(:'class_teacher_a', :'school_a', 'Values: respect and care.'),
          'done / done', 'a teacher and a class teacher save the context');
select is((select context_text || ' by ' || (updated_by = :'class_teacher_a') || ', recent ' || (updated_at > now() - interval '1 minute')
           from public.school_teaching_context where school_id = :'school_a'),
          'Values: respect and care. by true, recent true', 'one row holds the second save');
select is(pg_temp.save_context(:'admin_b', :'school_a', 'Taken over.'),
          '42501: new row violates row-level security policy for table "school_teaching_context"',
          'another school cannot write it');
select test_support.act_as(:'teacher_b') \g /dev/null
select is((select count(*) from public.school_teaching_context)::integer, 0, 'nor read it');
reset role;

select * from finish();
rollback;
