-- Sample school for the assessment and results SQL tests, made inside the test's transaction:
-- school A with an administrator, a teacher of Basic 7 Mathematics, a teacher without that scope
-- and an inactive teacher; four learners enrolled in Basic 7; an open Mathematics period of Term 1
-- on the school's standard scheme; school B with its administrator. psql variables name each id.
select gen_random_uuid() as run \gset
insert into auth.users (email) values ('admin-' || :'run' || '@t.test') returning id as admin \gset
insert into auth.users (email) values ('teacher-' || :'run' || '@t.test') returning id as teacher \gset
insert into auth.users (email) values ('other-' || :'run' || '@t.test') returning id as other_teacher \gset
insert into auth.users (email) values ('inactive-' || :'run' || '@t.test') returning id as inactive \gset
insert into auth.users (email) values ('admin-b-' || :'run' || '@t.test') returning id as admin_b \gset
insert into public.schools (name, school_code) values ('Asante Basic', 'A' || left(:'run', 8)) returning id as school \gset
insert into public.schools (name, school_code) values ('Other Basic', 'B' || left(:'run', 8)) returning id as school_b \gset
-- The standard scheme of a new school is made when its transaction commits; run that now.
set constraints public.schools_standard_scheme immediate;
set constraints public.schools_standard_scheme deferred;
insert into public.school_users (id, school_id, role, full_name) values
  (:'admin', :'school', 'school_admin', 'Admin'), (:'teacher', :'school', 'teacher', 'Teacher'),
  (:'other_teacher', :'school', 'class_teacher', 'Other teacher'), (:'inactive', :'school', 'teacher', 'Inactive'),
  (:'admin_b', :'school_b', 'school_admin', 'Admin B');
insert into public.staff_profiles (staff_user_id, school_id, status) values (:'inactive', :'school', 'inactive');

select id as scheme from public.assessment_schemes where school_id = :'school' and kind = 'sba_30_70' \gset
select id as class_score from public.assessment_components where scheme_id = :'scheme' and sequence_no = 1 \gset
select id as exam from public.assessment_components where scheme_id = :'scheme' and sequence_no = 2 \gset

insert into public.academic_years (school_id, name) values (:'school', '2026/2027') returning id as year \gset
insert into public.terms (academic_year_id, name) values (:'year', 'Term 1') returning id as term \gset
insert into public.terms (academic_year_id, name) values (:'year', 'Term 2') returning id as term2 \gset
insert into public.classes (school_id, name, level) values (:'school', 'Basic 7', 7) returning id as class \gset
insert into public.subjects (school_id, name, code) values (:'school', 'Mathematics', 'MATH') returning id as math \gset
insert into public.subjects (school_id, name, code) values (:'school', 'Science', 'SCI') returning id as science \gset
insert into public.class_subjects (school_id, class_id, subject_id) values
  (:'school', :'class', :'math'), (:'school', :'class', :'science');
insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id)
  values (:'school', :'teacher', :'class', :'math', :'year');

insert into public.students (school_id, full_name) values (:'school', 'Ama Mensah') returning id as ama \gset
insert into public.students (school_id, full_name) values (:'school', 'Kofi Boateng') returning id as kofi \gset
insert into public.students (school_id, full_name) values (:'school', 'Esi Owusu') returning id as esi \gset
insert into public.students (school_id, full_name) values (:'school', 'Yaw Darko') returning id as yaw \gset
insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
  select :'school', s, :'class', :'year' from unnest(array[:'ama', :'kofi', :'esi', :'yaw']::uuid[]) s;

insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school', :'term', :'class', :'math', :'scheme') returning id as period \gset

-- Runs the statement as the given signed-in user (the role change ends with the statement, also
-- when it fails).
create function pg_temp.as_user(p_user uuid, p_sql text) returns void
language plpgsql as $$
begin
  perform test_support.act_as(p_user);
  execute p_sql;
  perform set_config('role', 'none', true);
end $$;

-- The first value of the query as the given user, as text.
create function pg_temp.as_user_value(p_user uuid, p_sql text) returns text
language plpgsql as $$
declare
  v_value text;
begin
  perform test_support.act_as(p_user);
  execute p_sql into v_value;
  perform set_config('role', 'none', true);
  return v_value;
end $$;

-- What the statement does as the given user: 'done', or the message of the error it raises (the
-- failed statement's changes and role are rolled back).
create function pg_temp.outcome(p_user uuid, p_sql text) returns text
language plpgsql as $$
begin
  perform pg_temp.as_user(p_user, p_sql);
  return 'done';
exception when others then
  return sqlerrm;
end $$;

-- The first value of the query as the given user, as text, or the message of the error it raises.
create function pg_temp.value_or_error(p_user uuid, p_sql text) returns text
language plpgsql as $$
begin
  return pg_temp.as_user_value(p_user, p_sql);
exception when others then
  return sqlerrm;
end $$;

-- A mark row as the save procedure takes it.
create function pg_temp.mark(p_period uuid, p_student uuid, p_component uuid, p_score numeric,
                             p_expected timestamptz default null) returns jsonb
language sql as $$
  select jsonb_build_object('assessment_period_id', p_period, 'student_id', p_student, 'component_id', p_component,
                            'raw_score', p_score, 'expected_updated_at', p_expected)
$$;

-- Stores marks given as {learner's full name: {component sequence_no: mark}}.
create function pg_temp.marks(p_period uuid, p_marks jsonb) returns void
language sql as $$
  insert into public.scores (school_id, assessment_period_id, student_id, component_id, raw_score)
  select p.school_id, p.id, st.id, c.id, (m ->> c.sequence_no::text)::numeric
  from jsonb_each(p_marks) l(name, m)
  join public.students st on st.full_name = l.name
  join public.assessment_periods p on p.id = p_period
  join public.assessment_components c on c.scheme_id = p.scheme_id
  where m ->> c.sequence_no::text is not null
$$;
