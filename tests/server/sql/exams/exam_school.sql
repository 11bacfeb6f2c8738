-- Shared by the pgTAP files of this folder (psql \ir): two schools, their staff and the academic
-- structure of school A. Sets psql variables; rows disappear with the including file's rollback.
--   school_a: admin_a, teacher_in (teaches Basic 7 Mathematics and Basic 9 Mathematics),
--             teacher_out (teaches Basic 7 English), inactive_a (an inactive teacher)
--   school_b: admin_b, teacher_b
--   period_in / period_out: Term 1 periods of Basic 7 Mathematics / English; period_b of school B
select gen_random_uuid() as run \gset
insert into auth.users (email) values ('admin-a-' || :'run' || '@t.test') returning id as admin_a \gset
insert into auth.users (email) values ('teacher-in-' || :'run' || '@t.test') returning id as teacher_in \gset
insert into auth.users (email) values ('teacher-out-' || :'run' || '@t.test') returning id as teacher_out \gset
insert into auth.users (email) values ('inactive-a-' || :'run' || '@t.test') returning id as inactive_a \gset
insert into auth.users (email) values ('admin-b-' || :'run' || '@t.test') returning id as admin_b \gset
insert into auth.users (email) values ('teacher-b-' || :'run' || '@t.test') returning id as teacher_b \gset
insert into public.schools (name, school_code) values ('Asante Basic', 'A' || left(:'run', 8)) returning id as school_a \gset
insert into public.schools (name, school_code) values ('Bono Basic', 'B' || left(:'run', 8)) returning id as school_b \gset
insert into public.school_users (id, school_id, role, full_name) values
  (:'admin_a', :'school_a', 'school_admin', 'Admin A'),
  (:'teacher_in', :'school_a', 'teacher', 'Teacher In'),
  (:'teacher_out', :'school_a', 'class_teacher', 'Teacher Out'),
  (:'inactive_a', :'school_a', 'teacher', 'Inactive A'),
  (:'admin_b', :'school_b', 'school_admin', 'Admin B'),
  (:'teacher_b', :'school_b', 'teacher', 'Teacher B');
insert into public.staff_profiles (staff_user_id, school_id, status) values (:'inactive_a', :'school_a', 'inactive');

insert into public.academic_years (school_id, name) values (:'school_a', '2026/2027') returning id as year_a \gset
insert into public.terms (academic_year_id, name, start_date, end_date)
  values (:'year_a', 'Term 1', '2026-09-08', '2026-12-18') returning id as term_a \gset
insert into public.classes (school_id, name, level) values (:'school_a', 'Basic 7', 7) returning id as b7 \gset
insert into public.classes (school_id, name, level) values (:'school_a', 'Basic 9', 9) returning id as b9 \gset
insert into public.subjects (school_id, name, code) values (:'school_a', 'Mathematics', 'MATH') returning id as math \gset
insert into public.subjects (school_id, name, code) values (:'school_a', 'English Language', 'ENG') returning id as eng \gset
insert into public.class_subjects (school_id, class_id, subject_id) values
  (:'school_a', :'b7', :'math'), (:'school_a', :'b7', :'eng'), (:'school_a', :'b9', :'math'), (:'school_a', :'b9', :'eng');
insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id) values
  (:'school_a', :'teacher_in', :'b7', :'math', :'year_a'),
  (:'school_a', :'teacher_in', :'b9', :'math', :'year_a'),
  (:'school_a', :'teacher_out', :'b7', :'eng', :'year_a'),
  (:'school_a', :'inactive_a', :'b7', :'math', :'year_a');
insert into public.assessment_schemes (school_id, name) values (:'school_a', 'Standard') returning id as scheme_a \gset
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school_a', :'term_a', :'b7', :'math', :'scheme_a') returning id as period_in \gset
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school_a', :'term_a', :'b7', :'eng', :'scheme_a') returning id as period_out \gset

insert into public.academic_years (school_id, name) values (:'school_b', '2026/2027') returning id as year_b \gset
insert into public.terms (academic_year_id, name) values (:'year_b', 'Term 1') returning id as term_b \gset
insert into public.classes (school_id, name, level) values (:'school_b', 'Basic 7', 7) returning id as class_b \gset
insert into public.subjects (school_id, name, code) values (:'school_b', 'Mathematics', 'MATH') returning id as subject_b \gset
insert into public.class_subjects (school_id, class_id, subject_id) values (:'school_b', :'class_b', :'subject_b');
insert into public.assessment_schemes (school_id, name) values (:'school_b', 'Standard') returning id as scheme_b \gset
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school_b', :'term_b', :'class_b', :'subject_b', :'scheme_b') returning id as period_b \gset
