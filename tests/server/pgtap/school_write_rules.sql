-- Row rules that look past the caller's own row: a suspended school, an inactive administrator,
-- terms through their year, attendance and leave only for staff of the same school, class teacher
-- rows, the operator and audit rows. Each case acts as one caller. Runs in a rolled-back
-- transaction.
begin;
select plan(20);

insert into public.schools (id, name, school_code, platform_status) values
  ('00000000-0000-4000-8000-00000000300a', 'School A', 'PGTAP-WA', 'active'),
  ('00000000-0000-4000-8000-00000000300b', 'School B', 'PGTAP-WB', 'active'),
  ('00000000-0000-4000-8000-00000000300c', 'Suspended', 'PGTAP-WS', 'suspended');
insert into auth.users (id, email) values
  ('00000000-0000-4000-8000-0000000030a1', 'admin-a@write.test'),
  ('00000000-0000-4000-8000-0000000030a2', 'class-a@write.test'),
  ('00000000-0000-4000-8000-0000000030a3', 'off-a@write.test'),
  ('00000000-0000-4000-8000-0000000030b1', 'admin-b@write.test'),
  ('00000000-0000-4000-8000-0000000030c1', 'admin-s@write.test'),
  ('00000000-0000-4000-8000-0000000030f1', 'operator@write.test');
insert into public.school_users (id, school_id, role, full_name) values
  ('00000000-0000-4000-8000-0000000030a1', '00000000-0000-4000-8000-00000000300a', 'school_admin', 'Admin A'),
  ('00000000-0000-4000-8000-0000000030a2', '00000000-0000-4000-8000-00000000300a', 'class_teacher', 'Class A'),
  ('00000000-0000-4000-8000-0000000030a3', '00000000-0000-4000-8000-00000000300a', 'school_admin', 'Inactive A'),
  ('00000000-0000-4000-8000-0000000030b1', '00000000-0000-4000-8000-00000000300b', 'school_admin', 'Admin B'),
  ('00000000-0000-4000-8000-0000000030c1', '00000000-0000-4000-8000-00000000300c', 'school_admin', 'Admin S'),
  ('00000000-0000-4000-8000-0000000030f1', null, 'platform_admin', 'Operator');
insert into public.staff_profiles (staff_user_id, school_id, status) values
  ('00000000-0000-4000-8000-0000000030a3', '00000000-0000-4000-8000-00000000300a', 'inactive');
insert into public.academic_years (id, school_id, name) values
  ('00000000-0000-4000-8000-0000000030a7', '00000000-0000-4000-8000-00000000300a', '2026'),
  ('00000000-0000-4000-8000-0000000030b7', '00000000-0000-4000-8000-00000000300b', '2026');
insert into public.terms (academic_year_id, name) values
  ('00000000-0000-4000-8000-0000000030a7', 'Term 1'), ('00000000-0000-4000-8000-0000000030b7', 'Term 1');
insert into public.classes (id, school_id, name, level) values
  ('00000000-0000-4000-8000-0000000030a8', '00000000-0000-4000-8000-00000000300a', 'Basic 4', 4),
  ('00000000-0000-4000-8000-0000000030a9', '00000000-0000-4000-8000-00000000300a', 'Basic 5', 5),
  ('00000000-0000-4000-8000-0000000030c8', '00000000-0000-4000-8000-00000000300c', 'Basic 4', 4);
insert into public.class_teacher_assignments (school_id, class_id, academic_year_id, teacher_user_id) values
  ('00000000-0000-4000-8000-00000000300a', '00000000-0000-4000-8000-0000000030a8',
   '00000000-0000-4000-8000-0000000030a7', '00000000-0000-4000-8000-0000000030a2'),
  ('00000000-0000-4000-8000-00000000300a', '00000000-0000-4000-8000-0000000030a9',
   '00000000-0000-4000-8000-0000000030a7', '00000000-0000-4000-8000-0000000030a1');
insert into public.students (school_id, full_name) values
  ('00000000-0000-4000-8000-00000000300a', 'Learner A'), ('00000000-0000-4000-8000-00000000300c', 'Learner S');

-- What a statement gives when the user sends it: its first value, 'done' or the SQLSTATE.
create function pg_temp.outcome(p_user uuid, p_statement text) returns text
language plpgsql as $$
declare
  v_value text;
begin
  perform test_support.act_as(p_user);
  begin
    if p_statement ~* '^(select|with) ' then
      execute p_statement into v_value;
    else
      execute p_statement;
      v_value := 'done';
    end if;
  exception when others then
    v_value := sqlstate;
  end;
  perform set_config('role', 'none', true);
  return v_value;
end $$;

select is(pg_temp.outcome(caller::uuid, statement), expected, description)
  from (values
    ('00000000-0000-4000-8000-0000000030a1',
     'select count(*) from public.terms where name = ''Term 1''', '1',
     'an administrator reads the terms of its own years only'),
    ('00000000-0000-4000-8000-0000000030a1',
     'insert into public.terms (academic_year_id, name) values (''00000000-0000-4000-8000-0000000030a7'', ''Term 2'')', 'done',
     'an administrator adds a term to its own year'),
    ('00000000-0000-4000-8000-0000000030a1',
     'insert into public.terms (academic_year_id, name) values (''00000000-0000-4000-8000-0000000030b7'', ''Term 2'')', '42501',
     'an administrator cannot add a term to another school''s year'),
    ('00000000-0000-4000-8000-0000000030a1',
     'with moved as (update public.terms set academic_year_id = ''00000000-0000-4000-8000-0000000030b7'' where academic_year_id = ''00000000-0000-4000-8000-0000000030a7'' returning 1) select count(*) from moved', '42501',
     'a term cannot be moved to another school''s year'),
    ('00000000-0000-4000-8000-0000000030a1',
     'insert into public.staff_attendance (school_id, staff_user_id, attendance_date, status) values (''00000000-0000-4000-8000-00000000300a'', ''00000000-0000-4000-8000-0000000030a2'', ''2026-01-05'', ''present'')', 'done',
     'an administrator records attendance for its own staff'),
    ('00000000-0000-4000-8000-0000000030a1',
     'insert into public.staff_attendance (school_id, staff_user_id, attendance_date, status) values (''00000000-0000-4000-8000-00000000300a'', ''00000000-0000-4000-8000-0000000030b1'', ''2026-01-05'', ''present'')', '42501',
     'attendance cannot name another school''s staff'),
    ('00000000-0000-4000-8000-0000000030a1',
     'insert into public.staff_attendance (school_id, staff_user_id, attendance_date, status) values (''00000000-0000-4000-8000-00000000300a'', ''00000000-0000-4000-8000-0000000030f1'', ''2026-01-05'', ''present'')', '42501',
     'attendance cannot name the operator'),
    ('00000000-0000-4000-8000-0000000030a1',
     'insert into public.staff_leave (school_id, staff_user_id, leave_type, start_date, end_date) values (''00000000-0000-4000-8000-00000000300a'', ''00000000-0000-4000-8000-0000000030b1'', ''sick'', ''2026-02-01'', ''2026-02-02'')', '42501',
     'leave cannot name another school''s staff'),
    ('00000000-0000-4000-8000-0000000030a1',
     'select count(*) from public.class_teacher_assignments', '2',
     'an administrator reads every class teacher of its school'),
    ('00000000-0000-4000-8000-0000000030a2',
     'select count(*) from public.class_teacher_assignments', '1',
     'a class teacher reads only its own class teacher rows'),
    ('00000000-0000-4000-8000-0000000030a2',
     'insert into public.classes (school_id, name, level) values (''00000000-0000-4000-8000-00000000300a'', ''Basic 6'', 6)', '42501',
     'a class teacher cannot add a class'),
    ('00000000-0000-4000-8000-0000000030a2',
     'insert into public.audit_log (school_id, action, entity_type) values (''00000000-0000-4000-8000-00000000300a'', ''x'', ''y'')', '42501',
     'a class teacher writes no audit rows, not even for its own school'),
    ('00000000-0000-4000-8000-0000000030a3',
     'select count(*) from public.students', '0',
     'an inactive administrator reads no learners'),
    ('00000000-0000-4000-8000-0000000030a3',
     'insert into public.classes (school_id, name, level) values (''00000000-0000-4000-8000-00000000300a'', ''Basic 7'', 7)', '42501',
     'an inactive administrator cannot add a class'),
    ('00000000-0000-4000-8000-0000000030c1',
     'select count(*) from public.students', '1',
     'the administrator of a suspended school still reads its learners'),
    ('00000000-0000-4000-8000-0000000030c1',
     'insert into public.classes (school_id, name, level) values (''00000000-0000-4000-8000-00000000300c'', ''Basic 7'', 7)', '42501',
     'nothing is added to a suspended school'),
    ('00000000-0000-4000-8000-0000000030c1',
     'with changed as (update public.classes set name = ''Renamed'' returning 1) select count(*) from changed', '0',
     'nothing is changed in a suspended school'),
    ('00000000-0000-4000-8000-0000000030c1',
     'insert into public.audit_log (school_id, action, entity_type) values (''00000000-0000-4000-8000-00000000300c'', ''x'', ''y'')', '42501',
     'no audit row is written for a suspended school'),
    ('00000000-0000-4000-8000-0000000030f1',
     'select count(*) from public.classes where name = ''Basic 4''', '2',
     'the operator reads the classes of every school'),
    ('00000000-0000-4000-8000-0000000030f1',
     'select count(*) from public.students', '0',
     'the operator reads no learners')
  ) as cases (caller, statement, expected, description);

select * from finish();
rollback;
