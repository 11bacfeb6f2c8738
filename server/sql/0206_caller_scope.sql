-- The caller's school for row rules, computed once per statement.
--
-- A row rule written as `school_id = (select velmora_private.staff_school())` runs the helper
-- once as an init plan; calling a security-definer helper with the row's columns instead runs
-- it for every row, which makes a page cost grow with the size of the school.

-- The caller's school when the caller is active staff of it (school_admin, teacher or
-- class_teacher, staff profile not inactive); null otherwise.
create function velmora_private.staff_school() returns uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select u.school_id from public.school_users u
  where u.id = auth.uid() and u.role in ('school_admin', 'teacher', 'class_teacher')
    and not exists (select from public.staff_profiles p
                    where p.staff_user_id = u.id and p.status = 'inactive')
$$;

-- The caller's school when the caller is an active school administrator of it.
create function velmora_private.admin_school() returns uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select u.school_id from public.school_users u
  where u.id = auth.uid() and u.role = 'school_admin'
    and not exists (select from public.staff_profiles p
                    where p.staff_user_id = u.id and p.status = 'inactive')
$$;

-- admin_school() while the school is not suspended: the school an administrator may write.
create function velmora_private.admin_write_school() returns uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select s.id from public.schools s
  where s.id = velmora_private.admin_school() and s.platform_status <> 'suspended'
$$;

revoke all on function velmora_private.staff_school(), velmora_private.admin_school(),
  velmora_private.admin_write_school() from public;
grant execute on function velmora_private.staff_school(), velmora_private.admin_school(),
  velmora_private.admin_write_school() to authenticated;
