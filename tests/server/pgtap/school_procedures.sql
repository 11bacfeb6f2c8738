-- Procedures and the states that lock a school's data: a suspended school and an inactive account.
begin;
select plan(9);

select gen_random_uuid() as run \gset
insert into auth.users (email) values ('admin-' || :'run' || '@t.test') returning id as admin \gset
insert into auth.users (email) values ('teacher-' || :'run' || '@t.test') returning id as teacher \gset
insert into public.schools (name, school_code) values ('School', 'P' || left(:'run', 8)) returning id as school \gset
insert into public.school_users (id, school_id, role, full_name) values
  (:'admin', :'school', 'school_admin', 'Admin'), (:'teacher', :'school', 'teacher', 'Teacher');
insert into public.academic_years (school_id, name) values (:'school', '2026/2027') returning id as year \gset
insert into public.classes (school_id, name, level) values (:'school', 'Basic 7', 7) returning id as class \gset
insert into public.subjects (school_id, name, code) values (:'school', 'Science', 'SCI') returning id as subject \gset
insert into public.class_subjects (school_id, class_id, subject_id) values (:'school', :'class', :'subject');

select test_support.act_as(:'admin');
select lives_ok(format('select public.velmora_replace_teacher_assignments(%L, %L, %L)', :'teacher', :'year',
                       jsonb_build_array(jsonb_build_object('class_id', :'class', 'subject_id', :'subject'))),
                'the administrator assigns the teacher');
select throws_ok(format('select public.velmora_replace_teacher_assignments(%L, %L, %L)', :'teacher', :'year',
                        jsonb_build_array(jsonb_build_object('class_id', :'class', 'subject_id', :'subject'),
                                          jsonb_build_object('class_id', :'class', 'subject_id', gen_random_uuid()))),
                 'P0001', 'Select an active subject for each class (the subject is not offered in that class).',
                 'a bad item refuses the whole replacement');
select is((select count(*) from public.teacher_assignments where teacher_user_id = :'teacher')::int, 1,
          'the earlier assignment is still there');
select lives_ok(format('select public.set_current_academic_year(%L, %L)', :'school', :'year'), 'the year becomes current');
reset role;
select is((select count(*) from public.audit_log where school_id = :'school' and action = 'academic_year.current_changed')::int,
          1, 'the procedure wrote its audit row');

select test_support.act_as(:'teacher');
select throws_ok(format('select public.velmora_save_class_teacher(%L, %L, %L, true)', :'class', :'year', :'teacher'),
                 'P0001', 'Class teacher assignments can only be changed by a school administrator.',
                 'a teacher cannot name a class teacher');
reset role;

update public.schools set platform_status = 'suspended' where id = :'school';
select test_support.act_as(:'admin');
select throws_ok(format('insert into public.classes (school_id, name, level) values (%L, %L, 8)', :'school', 'Basic 8'),
                 '42501', null, 'a suspended school takes no new class');
select throws_ok('select public.setup_standard_academic_structure()', '42501',
                 'This school workspace is suspended. Changes are not allowed.', 'nor a procedure''s change');
reset role;

update public.schools set platform_status = 'active' where id = :'school';
insert into public.staff_profiles (staff_user_id, school_id, status) values (:'teacher', :'school', 'inactive');
select test_support.act_as(:'teacher');
select is((select count(*) from public.classes)::int, 0, 'an inactive account reads no school data');
reset role;

select * from finish();
rollback;
