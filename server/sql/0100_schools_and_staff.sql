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

-- Helpers for row rules and procedures; they read past the row rules of the tables above.
create or replace function velmora_private.my_school() returns uuid
language sql stable security definer set search_path = public, pg_temp
as $$ select school_id from public.school_users where id = auth.uid() $$;

create or replace function velmora_private.my_role() returns text
language sql stable security definer set search_path = public, pg_temp
as $$ select role from public.school_users where id = auth.uid() $$;

create or replace function velmora_private.is_inactive_staff() returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$
  select coalesce((select p.status = 'inactive' from public.staff_profiles p where p.staff_user_id = auth.uid()),
                  false)
$$;

create or replace function velmora_private.is_staff(p_school uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$
  select exists (
    select from public.school_users u
    left join public.staff_profiles p on p.staff_user_id = u.id
    where u.id = auth.uid() and u.school_id = p_school
      and u.role in ('school_admin', 'teacher', 'class_teacher')
      and (p.status is null or p.status <> 'inactive'))
$$;

create or replace function velmora_private.is_admin(p_school uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$ select velmora_private.is_staff(p_school) and velmora_private.my_role() = 'school_admin' $$;

create or replace function velmora_private.is_operator() returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$ select exists (select from public.school_users where id = auth.uid() and role = 'platform_admin') $$;

create or replace function velmora_private.school_writable(p_school uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$ select exists (select from public.schools where id = p_school and platform_status <> 'suspended') $$;

create or replace function velmora_private.require_staff() returns uuid
language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  v_school uuid := velmora_private.my_school();
begin
  if auth.uid() is null then
    raise exception 'Please sign in.' using errcode = '42501';
  end if;
  if velmora_private.is_inactive_staff() then
    raise exception 'This staff account is inactive. Ask your school administrator to reactivate it.'
      using errcode = 'P0001';
  end if;
  if v_school is null or not velmora_private.is_staff(v_school) then
    raise exception 'You do not have permission to use this school''s data.' using errcode = '42501';
  end if;
  return v_school;
end $$;

create or replace function velmora_private.require_admin() returns uuid
language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  v_school uuid := velmora_private.require_staff();
begin
  if not velmora_private.is_admin(v_school) then
    raise exception 'You do not have permission to change this school''s data.' using errcode = '42501';
  end if;
  return v_school;
end $$;

-- Row rules run as the caller, so the caller may use these helpers and nothing else of the
-- private schema: its functions are no longer executable by everyone.
revoke execute on all functions in schema velmora_private from public;
alter default privileges in schema velmora_private revoke execute on functions from public;
grant execute on all functions in schema velmora_private to service_role;
alter default privileges in schema velmora_private grant execute on functions to service_role;
grant usage on schema velmora_private to authenticated;
grant execute on function velmora_private.my_school(), velmora_private.my_role(),
  velmora_private.is_inactive_staff(), velmora_private.is_staff(uuid), velmora_private.is_admin(uuid),
  velmora_private.is_operator(), velmora_private.school_writable(uuid), velmora_private.require_staff(),
  velmora_private.require_admin()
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
  using (id = auth.uid()
         or velmora_private.is_operator()
         or (role <> 'platform_admin' and velmora_private.is_staff(school_id)));
grant select on public.school_users to authenticated;

create policy staff_profiles_read on public.staff_profiles for select to authenticated
  using (staff_user_id = auth.uid() or velmora_private.is_admin(school_id));
create policy staff_profiles_insert on public.staff_profiles for insert to authenticated
  with check (velmora_private.is_admin(school_id)
              and school_id = velmora_private.my_school()
              and velmora_private.school_writable(school_id)
              and exists (select from public.school_users u
                          where u.id = staff_user_id and u.school_id = staff_profiles.school_id));
create policy staff_profiles_update on public.staff_profiles for update to authenticated
  using (velmora_private.is_admin(school_id) and velmora_private.school_writable(school_id))
  with check (velmora_private.is_admin(school_id)
              and school_id = velmora_private.my_school()
              and exists (select from public.school_users u
                          where u.id = staff_user_id and u.school_id = staff_profiles.school_id));
grant select, insert, update on public.staff_profiles to authenticated;

create policy schools_update on public.schools for update to authenticated
  using (velmora_private.is_admin(id) and velmora_private.school_writable(id))
  with check (velmora_private.is_admin(id));
grant select on public.schools to authenticated;
grant update (name, school_code, region, district, address, phone, email, logo_url, motto)
  on public.schools to authenticated;
