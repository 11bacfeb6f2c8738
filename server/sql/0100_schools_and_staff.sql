-- Schools, their staff accounts and staff profiles, with the helpers the row rules of every
-- school table use. A caller's school always comes from its staff row, never from a parameter.

create or replace function velmora_private.touch_updated_at() returns trigger
language plpgsql
as $$
begin
  new.updated_at := clock_timestamp();
  return new;
end $$;

create table public.schools (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  school_code text not null,
  region text,
  district text,
  address text,
  phone text,
  email text,
  motto text,
  logo_url text,
  platform_status text not null default 'active' check (platform_status in ('active', 'suspended')),
  suspension_reason text,
  suspended_at timestamptz,
  report_preferences jsonb not null default '{}',
  emis_code text,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create unique index schools_school_code_key on public.schools (upper(school_code));

create or replace function velmora_private.normalise_school_code() returns trigger
language plpgsql
as $$
begin
  new.school_code := upper(btrim(new.school_code));
  return new;
end $$;

create trigger schools_normalise_code before insert or update of school_code on public.schools
  for each row execute function velmora_private.normalise_school_code();
create trigger schools_touch before update on public.schools
  for each row execute function velmora_private.touch_updated_at();

create table public.school_users (
  id uuid primary key references auth.users (id) on delete cascade,
  school_id uuid,
  role text not null check (role in ('school_admin', 'teacher', 'class_teacher', 'platform_admin')),
  full_name text not null default '',
  created_at timestamptz not null default now(),
  constraint school_users_school_id_fkey foreign key (school_id) references public.schools (id) on delete cascade,
  constraint school_users_school_needed check (school_id is not null or role = 'platform_admin')
);
create index school_users_school_idx on public.school_users (school_id);

create table public.staff_profiles (
  staff_user_id uuid primary key references public.school_users (id) on delete cascade,
  school_id uuid not null references public.schools (id) on delete cascade,
  staff_code text,
  job_title text,
  department text,
  phone text,
  address text,
  qualification text,
  emergency_contact_name text,
  emergency_contact_phone text,
  notes text,
  employment_type text check (employment_type in ('full_time', 'part_time', 'contract', 'volunteer')),
  date_of_joining date,
  contract_start date,
  contract_end date,
  status text not null default 'active' check (status in ('active', 'inactive', 'on_leave')),
  updated_at timestamptz not null default now(),
  constraint staff_profiles_contract_dates check (
    contract_end is null or contract_start is null or contract_end >= contract_start)
);
create index staff_profiles_school_idx on public.staff_profiles (school_id);
create trigger staff_profiles_touch before update on public.staff_profiles
  for each row execute function velmora_private.touch_updated_at();

-- Helpers for row rules and procedures: security definer, so that they read past the row rules of
-- the tables above (and a rule of school_users can use them without recursing into itself).
-- Those that row rules call are written in PL/pgSQL, which keeps a query's plan for the session:
-- an SQL function that cannot be inlined is parsed and planned again for every statement.
create function velmora_private.my_school() returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return (select school_id from public.school_users where id = auth.uid());
end $$;

create function velmora_private.my_role() returns text
language sql stable security definer set search_path = pg_catalog
as $$ select role from public.school_users where id = auth.uid() $$;

create function velmora_private.is_inactive_staff() returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select coalesce((select status = 'inactive' from public.staff_profiles
                   where staff_user_id = auth.uid()), false)
$$;

create function velmora_private.is_operator() returns boolean
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return exists (select from public.school_users where id = auth.uid() and role = 'platform_admin');
end $$;

create function velmora_private.school_writable(p_school uuid) returns boolean
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return exists (select from public.schools where id = p_school and platform_status <> 'suspended');
end $$;

-- The caller's school for row rules, computed once per statement.
--
-- A row rule written as `school_id = (select velmora_private.staff_school())` runs the helper
-- once as an init plan; calling a security-definer helper with the row's columns instead runs
-- it for every row, which makes a page cost grow with the size of the school. Rules that need
-- another table's rows look them up by key or in a sub-select that runs once.

-- The caller's school when the caller is active staff of it (school_admin, teacher or
-- class_teacher, staff profile not inactive); null otherwise.
create function velmora_private.staff_school() returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return (select u.school_id from public.school_users u
          where u.id = auth.uid() and u.role in ('school_admin', 'teacher', 'class_teacher')
            and not exists (select from public.staff_profiles p
                            where p.staff_user_id = u.id and p.status = 'inactive'));
end $$;

-- The caller's school when the caller is an active school administrator of it.
create function velmora_private.admin_school() returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return (select u.school_id from public.school_users u
          where u.id = auth.uid() and u.role = 'school_admin'
            and not exists (select from public.staff_profiles p
                            where p.staff_user_id = u.id and p.status = 'inactive'));
end $$;

-- admin_school() while the school is not suspended: the school an administrator may write.
create function velmora_private.admin_write_school() returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return (select s.id from public.school_users u join public.schools s on s.id = u.school_id
          where u.id = auth.uid() and u.role = 'school_admin' and s.platform_status <> 'suspended'
            and not exists (select from public.staff_profiles p
                            where p.staff_user_id = u.id and p.status = 'inactive'));
end $$;

-- Row rules run as the caller, so the caller may use these helpers and nothing else of the
-- private schema: its functions are no longer executable by everyone.
revoke execute on all functions in schema velmora_private from public;
alter default privileges in schema velmora_private revoke execute on functions from public;
grant execute on all functions in schema velmora_private to service_role;
alter default privileges in schema velmora_private grant execute on functions to service_role;
grant usage on schema velmora_private to authenticated;
grant execute on function velmora_private.my_school(), velmora_private.my_role(),
  velmora_private.is_inactive_staff(), velmora_private.is_operator(),
  velmora_private.school_writable(uuid), velmora_private.staff_school(), velmora_private.admin_school(),
  velmora_private.admin_write_school()
  to authenticated;

-- A school admin may not deactivate its own staff account.
create or replace function velmora_private.guard_own_staff_status() returns trigger
language plpgsql
as $$
begin
  if new.staff_user_id = auth.uid() and new.status = 'inactive'
     and (tg_op = 'INSERT' or old.status is distinct from 'inactive') then
    raise exception 'You cannot deactivate your own staff account.' using errcode = 'P0001';
  end if;
  return new;
end $$;

create trigger staff_profiles_guard_own_status before insert or update of status on public.staff_profiles
  for each row execute function velmora_private.guard_own_staff_status();

-- Row rules.
alter table public.schools enable row level security;
alter table public.school_users enable row level security;
alter table public.staff_profiles enable row level security;

create policy school_users_read on public.school_users for select to authenticated
  using (id = (select auth.uid())
         or (select velmora_private.is_operator())
         or (role <> 'platform_admin' and school_id = (select velmora_private.staff_school())));
grant select on public.school_users to authenticated;

-- A profile is written for a staff account of the same school (looked up by key).
create policy staff_profiles_read on public.staff_profiles for select to authenticated
  using (staff_user_id = (select auth.uid()) or school_id = (select velmora_private.admin_school()));
create policy staff_profiles_insert on public.staff_profiles for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school())
              and exists (select from public.school_users u
                          where u.id = staff_user_id and u.school_id = staff_profiles.school_id));
create policy staff_profiles_update on public.staff_profiles for update to authenticated
  using (school_id = (select velmora_private.admin_write_school()))
  with check (school_id = (select velmora_private.admin_school())
              and exists (select from public.school_users u
                          where u.id = staff_user_id and u.school_id = staff_profiles.school_id));
grant select, insert, update on public.staff_profiles to authenticated;

create policy schools_update on public.schools for update to authenticated
  using (id = (select velmora_private.admin_write_school()))
  with check (id = (select velmora_private.admin_school()));
grant select on public.schools to authenticated;
grant update (name, school_code, region, district, address, phone, email, logo_url, motto)
  on public.schools to authenticated;
