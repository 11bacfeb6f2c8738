-- What every pgTAP file may use (the test backend only): signing in as an account, the outcome of
-- a statement, and the two-school fixture, whose rows go with the calling test's rollback.
create schema test_support;
grant usage on schema test_support to anon, authenticated;

-- Signs in as the account for the rest of the transaction (role authenticated and the claims of
-- its token); `reset role` or `set_config('role', 'none', true)` returns to the superuser. Called
-- again while signed in, it changes the account.
create function test_support.act_as(p_user uuid) returns void
language plpgsql as $$
begin
  perform set_config('request.jwt.claims', jsonb_build_object('sub', p_user, 'role', 'authenticated')::text, true);
  perform set_config('role', 'authenticated', true);
end $$;

-- A caller without a session, for the rest of the transaction.
create function test_support.act_as_anon() returns void
language plpgsql as $$
begin
  perform set_config('request.jwt.claims', '{"role": "anon"}', true);
  perform set_config('role', 'anon', true);
end $$;

-- What a statement does for the current caller: 'done', or its SQLSTATE and message
-- ('42501: You do not have permission to use another school''s data.'). A table of statements
-- and outcomes checks many cases with one `is`; a failed statement leaves nothing behind.
create function test_support.outcome(p_statement text) returns text
language plpgsql as $$
begin
  execute p_statement;
  return 'done';
exception when others then
  return sqlstate || ': ' || sqlerrm;
end $$;

grant execute on function test_support.act_as(uuid), test_support.act_as_anon(),
  test_support.outcome(text) to anon, authenticated;

-- One school of the fixture below, its name, codes and addresses told apart by p_letter.
create function test_support.one_school(p_letter text, p_name text, p_learner text)
returns table (school uuid, admin uuid, teacher uuid, class_teacher uuid, class uuid, subject uuid,
               year uuid, term1 uuid, term2 uuid, term3 uuid, learner uuid)
language plpgsql as $$
declare
  v_run text := left(gen_random_uuid()::text, 8);
  v_email text := '-' || lower(p_letter) || '-' || v_run || '@t.test';
begin
  insert into public.schools (name, school_code) values (p_name, p_letter || v_run) returning id into school;
  insert into auth.users (email) values ('admin' || v_email) returning id into admin;
  insert into auth.users (email) values ('teacher' || v_email) returning id into teacher;
  insert into auth.users (email) values ('class-teacher' || v_email) returning id into class_teacher;
  insert into public.school_users (id, school_id, role, full_name) values
    (admin, school, 'school_admin', 'Admin ' || p_letter),
    (teacher, school, 'teacher', 'Teacher ' || p_letter),
    (class_teacher, school, 'class_teacher', 'Class Teacher ' || p_letter);

  insert into public.academic_years (school_id, name, is_current) values (school, '2026/2027', true)
    returning id into year;
  insert into public.terms (academic_year_id, name, start_date, end_date)
    values (year, 'Term 1', '2026-09-08', '2026-12-18') returning id into term1;
  insert into public.terms (academic_year_id, name, start_date, end_date)
    values (year, 'Term 2', '2027-01-11', '2027-04-09') returning id into term2;
  insert into public.terms (academic_year_id, name, start_date, end_date)
    values (year, 'Term 3', '2027-05-03', '2027-07-30') returning id into term3;

  insert into public.classes (school_id, name, level) values (school, 'Basic 7', 7) returning id into class;
  insert into public.subjects (school_id, name, code) values (school, 'Mathematics', 'MATH') returning id into subject;
  insert into public.class_subjects (school_id, class_id, subject_id) values (school, class, subject);
  insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id)
    values (school, teacher, class, subject, year);
  insert into public.class_teacher_assignments (school_id, class_id, academic_year_id, teacher_user_id)
    values (school, class, year, class_teacher);

  insert into public.students (school_id, full_name) values (school, p_learner) returning id into learner;
  insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
    values (school, learner, class, year);
  return next;
end $$;

-- Two schools, A and B, alike: an administrator, a teacher who teaches the subject in the class,
-- a class teacher of the class, the class "Basic 7" offering the subject "Mathematics", the
-- current year "2026/2027" with Term 1 to Term 3, and a learner enrolled in the class. One row of
-- ids; in psql `select * from test_support.two_schools() \gset` names each as a variable.
create function test_support.two_schools()
returns table (school_a uuid, admin_a uuid, teacher_a uuid, class_teacher_a uuid, class_a uuid,
               subject_a uuid, year_a uuid, term_a1 uuid, term_a2 uuid, term_a3 uuid, learner_a uuid,
               school_b uuid, admin_b uuid, teacher_b uuid, class_teacher_b uuid, class_b uuid,
               subject_b uuid, year_b uuid, term_b1 uuid, term_b2 uuid, term_b3 uuid, learner_b uuid)
language plpgsql as $$
begin
  select * into school_a, admin_a, teacher_a, class_teacher_a, class_a, subject_a, year_a,
                term_a1, term_a2, term_a3, learner_a
    from test_support.one_school('A', 'Asante Basic', 'Ama Mensah');
  select * into school_b, admin_b, teacher_b, class_teacher_b, class_b, subject_b, year_b,
                term_b1, term_b2, term_b3, learner_b
    from test_support.one_school('B', 'Bono Basic', 'Kofi Boateng');
  return next;
end $$;
