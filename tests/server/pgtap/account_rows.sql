-- Row rules of schools, staff accounts and staff profiles, checked as staff of two schools, an
-- inactive teacher, a portal parent and an anonymous caller; then the same checks are shown to
-- fail once the rules are taken away. Runs in a rolled-back transaction.
begin;
select plan(24);

insert into public.schools (id, name, school_code) values
  ('00000000-0000-4000-8000-00000000100a', 'School A', 'pgtap-a'),
  ('00000000-0000-4000-8000-00000000100b', 'School B', 'pgtap-b');
insert into auth.users (id, email, email_confirmed_at) values
  ('00000000-0000-4000-8000-0000000010a1', 'admin-a@pgtap.test', now()),
  ('00000000-0000-4000-8000-0000000010a2', 'teacher-a@pgtap.test', now()),
  ('00000000-0000-4000-8000-0000000010a3', 'inactive-a@pgtap.test', now()),
  ('00000000-0000-4000-8000-0000000010b1', 'admin-b@pgtap.test', now()),
  ('00000000-0000-4000-8000-0000000010c1', 'operator@pgtap.test', now()),
  ('00000000-0000-4000-8000-0000000010d1', 'parent@pgtap.test', now());
insert into public.school_users (id, school_id, role, full_name) values
  ('00000000-0000-4000-8000-0000000010a1', '00000000-0000-4000-8000-00000000100a', 'school_admin', 'Admin A'),
  ('00000000-0000-4000-8000-0000000010a2', '00000000-0000-4000-8000-00000000100a', 'teacher', 'Teacher A'),
  ('00000000-0000-4000-8000-0000000010a3', '00000000-0000-4000-8000-00000000100a', 'teacher', 'Inactive A'),
  ('00000000-0000-4000-8000-0000000010b1', '00000000-0000-4000-8000-00000000100b', 'school_admin', 'Admin B'),
  ('00000000-0000-4000-8000-0000000010c1', null, 'platform_admin', 'Operator');
insert into public.staff_profiles (staff_user_id, school_id, status) values
  ('00000000-0000-4000-8000-0000000010a1', '00000000-0000-4000-8000-00000000100a', 'active'),
  ('00000000-0000-4000-8000-0000000010a2', '00000000-0000-4000-8000-00000000100a', 'active'),
  ('00000000-0000-4000-8000-0000000010a3', '00000000-0000-4000-8000-00000000100a', 'inactive'),
  ('00000000-0000-4000-8000-0000000010b1', '00000000-0000-4000-8000-00000000100b', 'active');
insert into public.portal_access (school_id, email, full_name, role, status, user_id) values
  ('00000000-0000-4000-8000-00000000100a', 'parent@pgtap.test', 'Parent', 'guardian', 'active',
   '00000000-0000-4000-8000-0000000010d1');

select is(school_code, 'PGTAP-A', 'school codes are stored upper case')
  from public.schools where id = '00000000-0000-4000-8000-00000000100a';

create function pg_temp.rule_outcomes() returns table (rule text, held boolean)
language plpgsql as $$
declare
  v_names text[];
  v_count integer;
begin
  perform test_support.act_as('00000000-0000-4000-8000-0000000010a2');
  select array_agg(full_name order by full_name) into v_names from public.school_users;
  rule := 'a teacher reads the staff rows of its own school only';
  held := v_names is not distinct from array['Admin A', 'Inactive A', 'Teacher A'];
  return next;

  select count(*) into v_count from public.staff_profiles;
  rule := 'a teacher reads only its own staff profile';
  held := v_count = 1;
  return next;

  update public.staff_profiles set status = 'on_leave';
  get diagnostics v_count = row_count;
  rule := 'a teacher cannot change staff profiles';
  held := v_count = 0;
  return next;

  perform test_support.act_as('00000000-0000-4000-8000-0000000010a3');
  select array_agg(full_name) into v_names from public.school_users;
  rule := 'an inactive teacher reads its own staff row only';
  held := v_names is not distinct from array['Inactive A'];
  return next;

  select count(*) into v_count from public.schools;
  rule := 'an inactive teacher reads no school';
  held := v_count = 0;
  return next;

  perform test_support.act_as('00000000-0000-4000-8000-0000000010a1');
  select count(*) into v_count from public.school_users where role = 'platform_admin';
  rule := 'school staff never see the operator''s row';
  held := v_count = 0;
  return next;

  select count(*) into v_count from public.staff_profiles
   where school_id = '00000000-0000-4000-8000-00000000100b';
  rule := 'an admin reads no staff profile of another school';
  held := v_count = 0;
  return next;

  rule := 'an admin cannot deactivate its own staff account';
  begin
    update public.staff_profiles set status = 'inactive'
     where staff_user_id = '00000000-0000-4000-8000-0000000010a1';
    held := false;
  exception when raise_exception then
    held := sqlerrm = 'You cannot deactivate your own staff account.';
  end;
  return next;

  update public.schools set name = 'Taken over' where id = '00000000-0000-4000-8000-00000000100b';
  get diagnostics v_count = row_count;
  rule := 'an admin cannot rename another school';
  held := v_count = 0;
  return next;

  perform test_support.act_as('00000000-0000-4000-8000-0000000010d1');
  select array_agg(name) into v_names from public.schools;
  rule := 'a portal parent reads only the school where it holds access';
  held := v_names is not distinct from array['School A'];
  return next;

  perform test_support.act_as_anon();
  rule := 'an anonymous caller reads no school';
  begin
    perform count(*) from public.schools;
    held := false;
  exception when insufficient_privilege then
    held := true;
  end;
  return next;

  perform set_config('role', 'none', true);
end $$;

select ok(held, rule) from pg_temp.rule_outcomes();

-- The operator reads every staff row, other schools' included.
create function pg_temp.operator_staff_rows() returns integer
language plpgsql as $$
declare
  v_count integer;
begin
  perform test_support.act_as('00000000-0000-4000-8000-0000000010c1');
  select count(*) into v_count from public.school_users
   where id::text like '00000000-0000-4000-8000-000000001%';
  perform set_config('role', 'none', true);
  return v_count;
end $$;
select is(pg_temp.operator_staff_rows(), 5, 'the operator reads every staff row');

-- Without the rules (open policies, table grants for everyone, no own-status guard) every check
-- above must fail.
drop trigger staff_profiles_guard_own_status on public.staff_profiles;
drop policy school_users_read on public.school_users;
drop policy staff_profiles_read on public.staff_profiles;
drop policy staff_profiles_update on public.staff_profiles;
drop policy schools_read on public.schools;
drop policy schools_update on public.schools;
create policy school_users_open on public.school_users for all using (true) with check (true);
create policy staff_profiles_open on public.staff_profiles for all using (true) with check (true);
create policy schools_open on public.schools for all using (true) with check (true);
grant select, update on public.school_users, public.staff_profiles, public.schools to anon, authenticated;
select ok(not held, rule || ' (fails without its rule)') from pg_temp.rule_outcomes();

select * from finish();
rollback;
