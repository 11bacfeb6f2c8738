-- One teacher's class and subject pairs for a year changed in one transaction: what is added and
-- removed, that a refused change leaves every pair as it was, and who may not change them.
-- Runs in a rolled-back transaction.
begin;
select plan(7);
\ir ../../assessment/sample_school.sql

create function pg_temp.change(p_user uuid, p_teacher uuid, p_year uuid, p_add jsonb, p_remove jsonb)
returns text
language sql as $$
  select pg_temp.outcome(p_user, format('select public.velmora_change_teacher_assignments(%L, %L, %L, %L)',
                                        p_teacher, p_year, p_add, p_remove))
$$;
-- The teacher's pairs of the year as "class subject" names, sorted.
create function pg_temp.pairs(p_teacher uuid) returns text
language sql as $$
  select coalesce(string_agg(c.name || ' ' || s.name, ', ' order by c.name, s.name), '')
  from public.teacher_assignments a join public.classes c on c.id = a.class_id
  join public.subjects s on s.id = a.subject_id where a.teacher_user_id = p_teacher
$$;

select id as math_row from public.teacher_assignments where teacher_user_id = :'teacher' \gset
insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id)
  values (:'school', :'other_teacher', :'class', :'math', :'year') returning id as other_row \gset

select is(pg_temp.change(:'admin', :'teacher', :'year',
                         jsonb_build_array(jsonb_build_object('class_id', :'class', 'subject_id', :'science')),
                         jsonb_build_array(:'math_row', :'other_row')) || ' → ' || pg_temp.pairs(:'teacher')
          || ' / ' || pg_temp.pairs(:'other_teacher'),
          'done → Basic 7 Science / Basic 7 Mathematics',
          'one pair added and one removed; another teacher''s row named in the removals stays');

-- A change with one refused pair saves nothing of it.
insert into public.subjects (school_id, name, code) values (:'school', 'French', 'FRE') returning id as french \gset
select id as science_row from public.teacher_assignments where teacher_user_id = :'teacher' \gset
select is(c.outcome || ' → ' || pg_temp.pairs(:'teacher'), c.expected, c.why)
from (values
  (pg_temp.change(:'admin', :'teacher', :'year',
                  jsonb_build_array(jsonb_build_object('class_id', :'class', 'subject_id', :'math'),
                                    jsonb_build_object('class_id', :'class', 'subject_id', :'french')),
                  jsonb_build_array(:'science_row')),
   'Select an active subject for this class. → Basic 7 Science', 'a subject the class does not offer'),
  (pg_temp.change(:'admin', :'teacher', :'year',
                  jsonb_build_array(jsonb_build_object('class_id', :'class', 'subject_id', :'math'),
                                    jsonb_build_object('class_id', :'class', 'subject_id', :'science')), '[]'),
   'duplicate key value violates unique constraint "teacher_assignments_teacher_user_id_class_id_subject_id_aca_key" → Basic 7 Science',
   'a pair the teacher already holds')
) c(outcome, expected, why);

-- Who may not change them, and what may not be named.
select is(pg_temp.change(c.account, c.teacher, c.year, c.additions, '[]') || ' → ' || pg_temp.pairs(:'teacher'),
          c.refusal || ' → Basic 7 Science', c.why)
from (values
  (:'teacher'::uuid, :'teacher'::uuid, :'year'::uuid, '[]'::jsonb,
   'Only a school administrator can change teaching assignments.', 'a teacher'),
  (:'admin_b', :'teacher', :'year', '[]',
   'Select an academic year of your school.', 'another school''s administrator'),
  (:'admin', :'admin_b', :'year', '[]',
   'You do not have permission to use another school''s data.', 'a member of another school''s staff'),
  (:'admin', :'teacher', :'year', '[{"class_id": "Basic 7", "subject_id": null}]',
   'Select an active class for every assignment.', 'a pair without ids')
) c(account, teacher, year, additions, refusal, why);

select * from finish();
rollback;
