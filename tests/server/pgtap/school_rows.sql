-- Row rules of the school tables, acting as the staff of two schools.
begin;
select plan(24);

select gen_random_uuid() as run \gset
insert into auth.users (email) values ('admin-a-' || :'run' || '@t.test') returning id as admin_a \gset
insert into auth.users (email) values ('teacher-a-' || :'run' || '@t.test') returning id as teacher_a \gset
insert into auth.users (email) values ('admin-b-' || :'run' || '@t.test') returning id as admin_b \gset
insert into public.schools (name, school_code) values ('School A', 'A' || left(:'run', 8)) returning id as school_a \gset
insert into public.schools (name, school_code) values ('School B', 'B' || left(:'run', 8)) returning id as school_b \gset
insert into public.school_users (id, school_id, role, full_name) values
  (:'admin_a', :'school_a', 'school_admin', 'Admin A'),
  (:'teacher_a', :'school_a', 'teacher', 'Teacher A'),
  (:'admin_b', :'school_b', 'school_admin', 'Admin B');
insert into public.classes (school_id, name, level) values (:'school_b', 'Basic 5', 5) returning id as class_b \gset
insert into public.academic_years (school_id, name) values (:'school_b', '2026/2027') returning id as year_b \gset
insert into public.students (school_id, full_name) values (:'school_b', 'Learner B') returning id as student_b, student_code as code_b \gset

select is(:'code_b', 'B' || upper(left(:'run', 8)) || '-000001', 'a missing learner code is made from the school code');

-- Administrator of school A.
select test_support.act_as(:'admin_a');
select is((select count(*) from public.classes where school_id = :'school_b')::int, 0, 'A cannot read B''s classes');
select is((select count(*) from public.students)::int, 0, 'A sees no learners of B');
select is((select count(*) from public.school_users where school_id = :'school_b')::int, 0, 'A cannot read B''s staff');
select is((select count(*) from public.schools)::int, 1, 'A reads only its own school');
select throws_ok(format('insert into public.classes (school_id, name, level) values (%L, %L, 4)', :'school_b', 'Basic 4'),
                 '42501', null, 'A cannot insert a class into B');
select lives_ok(format('update public.classes set name = %L where id = %L', 'Hacked', :'class_b'),
                'an update of B''s class is silently empty');
select lives_ok(format('delete from public.students where id = %L', :'student_b'), 'a delete of B''s learner is empty');
select throws_ok(format('insert into public.academic_years (school_id, name) values (%L, %L)', :'school_b', 'X'),
                 '42501', null, 'A cannot add a year to B');
select throws_ok(format('insert into public.staff_profiles (staff_user_id, school_id, status) values (%L, %L, %L)', :'admin_b', :'school_a', 'inactive'),
                 '42501', null, 'A cannot write a profile for B''s administrator');
select throws_ok(format('insert into public.audit_log (school_id, action, entity_type) values (%L, %L, %L)', :'school_b', 'x', 'y'),
                 '42501', null, 'A cannot write audit rows for B');
select lives_ok(format('insert into public.audit_log (school_id, actor_user_id, action, entity_type) values (%L, %L, %L, %L)', :'school_a', :'admin_b', 'x', 'y'),
                'A writes its own audit row');
select throws_ok(format('select public.set_current_academic_year(%L, %L)', :'school_b', :'year_b'),
                 '42501', null, 'set_current_academic_year refuses another school''s id');
select throws_ok(format('select public.set_current_academic_year(%L, %L)', :'school_a', :'year_b'),
                 'P0001', 'Select an academic year of your school.', 'set_current_academic_year refuses another school''s year');
select lives_ok(format('insert into public.classes (school_id, name, level) values (%L, %L, 4)', :'school_a', 'Basic 4'),
                'A adds a class to its school');
select throws_ok(format('insert into public.classes (school_id, name, level) values (%L, %L, 4)', :'school_a', ' basic 4 '),
                 '23505', null, 'class names are unique per school ignoring case and blanks');
select throws_ok(format('insert into public.class_subjects (school_id, class_id, subject_id) select %L, %L, id from public.subjects where school_id is null limit 1', :'school_a', :'class_b'),
                 '42501', null, 'a class of B cannot be linked by A');
reset role;

-- The audit row names the caller, whatever it said.
select is((select actor_user_id from public.audit_log where school_id = :'school_a' and action = 'x'), :'admin_a'::uuid,
          'the audit actor is the caller');
select is((select name from public.classes where id = :'class_b'), 'Basic 5', 'B''s class is unchanged');
select is((select count(*) from public.students where id = :'student_b')::int, 1, 'B''s learner is still there');

-- A teacher of school A reads, but does not write.
select test_support.act_as(:'teacher_a');
select is((select count(*) from public.classes)::int, 1, 'the teacher reads its school''s classes');
select throws_ok(format('insert into public.classes (school_id, name, level) values (%L, %L, 6)', :'school_a', 'Basic 6'),
                 '42501', null, 'a teacher cannot add a class');
select is((select count(*) from public.teacher_invitations)::int, 0, 'a teacher reads no invitations');
select is((select count(*) from public.staff_profiles where staff_user_id <> :'teacher_a')::int, 0,
          'a teacher reads only its own staff profile');
reset role;

select * from finish();
rollback;
