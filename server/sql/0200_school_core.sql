-- Schools, staff accounts and staff profiles, and the helpers every row rule and procedure uses
-- to find the caller's school from the token.

create or replace function velmora_private.touch_updated_at() returns trigger
language plpgsql
as $$
begin
  new.updated_at := clock_timestamp();
  return new;
end $$;

-- A statement sent by a client runs as anon or authenticated; procedures and triggers run as
-- the schema owner. Identity columns are overwritten only for client statements.
create function velmora_private.is_client_statement() returns boolean
language sql stable
as $$ select current_user in ('anon', 'authenticated') $$;

create table public.schools (
  id uuid primary key default gen_random_uuid(),
  name text not null check (btrim(name) <> ''),
  school_code text not null check (btrim(school_code) <> ''),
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
  report_preferences jsonb not null default '{}' check (jsonb_typeof(report_preferences) = 'object'),
  emis_code text,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create unique index schools_school_code_key on public.schools (upper(school_code));

create function velmora_private.schools_normalise() returns trigger
language plpgsql
as $$
begin
  new.school_code := upper(btrim(new.school_code));
  return new;
end $$;
create trigger schools_normalise before insert or update of school_code on public.schools
  for each row execute function velmora_private.schools_normalise();
create trigger schools_touch before update on public.schools
  for each row execute function velmora_private.touch_updated_at();

create table public.school_users (
  id uuid primary key references auth.users (id) on delete cascade,
  school_id uuid,
  role text not null check (role in ('school_admin', 'teacher', 'class_teacher', 'platform_admin')),
  full_name text not null default '',
  created_at timestamptz not null default now(),
  constraint school_users_school_id_fkey foreign key (school_id)
    references public.schools (id) on delete cascade,
  check (school_id is not null or role = 'platform_admin')
);
create index school_users_school_idx on public.school_users (school_id);

create table public.staff_profiles (
  staff_user_id uuid primary key references public.school_users (id) on delete cascade,
  school_id uuid not null references public.schools (id) on delete cascade,
  staff_code text,
  job_title text,
  department text,
  employment_type text check (employment_type in ('full_time', 'part_time', 'contract', 'volunteer')),
  date_of_joining date,
  contract_start date,
  contract_end date,
  status text not null default 'active' check (status in ('active', 'inactive', 'on_leave')),
  phone text,
  address text,
  qualification text,
  emergency_contact_name text,
  emergency_contact_phone text,
  notes text,
  updated_at timestamptz not null default now(),
  check (contract_end is null or contract_start is null or contract_end >= contract_start)
);
create index staff_profiles_school_idx on public.staff_profiles (school_id);
create trigger staff_profiles_touch before update on public.staff_profiles
  for each row execute function velmora_private.touch_updated_at();

-- Helpers: all security definer so that row rules can use them without recursing into the
-- rules of school_users.
create or replace function velmora_private.my_school() returns uuid
language sql stable security definer set search_path = pg_catalog
as $$ select school_id from public.school_users where id = auth.uid() $$;

create or replace function velmora_private.my_role() returns text
language sql stable security definer set search_path = pg_catalog
as $$ select role from public.school_users where id = auth.uid() $$;

create or replace function velmora_private.is_inactive_staff() returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select coalesce((select status = 'inactive' from public.staff_profiles
                   where staff_user_id = auth.uid()), false)
$$;

create or replace function velmora_private.is_staff(p_school uuid) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select p_school is not null and exists (
    select from public.school_users u
    where u.id = auth.uid() and u.school_id = p_school
      and u.role in ('school_admin', 'teacher', 'class_teacher'))
    and not velmora_private.is_inactive_staff()
$$;

create or replace function velmora_private.is_admin(p_school uuid) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select p_school is not null and exists (
    select from public.school_users u
    where u.id = auth.uid() and u.school_id = p_school and u.role = 'school_admin')
    and not velmora_private.is_inactive_staff()
$$;

create or replace function velmora_private.is_operator() returns boolean
language sql stable security definer set search_path = pg_catalog
as $$ select exists (select from public.school_users where id = auth.uid() and role = 'platform_admin') $$;

create or replace function velmora_private.school_writable(p_school uuid) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$ select exists (select from public.schools where id = p_school and platform_status <> 'suspended') $$;

-- Admin of the school and the school not suspended: the condition of every school write.
create function velmora_private.can_write(p_school uuid) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$ select velmora_private.is_admin(p_school) and velmora_private.school_writable(p_school) $$;

-- Whether the staff account belongs to the school (any staff role).
create function velmora_private.is_member(p_user uuid, p_school uuid) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select exists (select from public.school_users
                 where id = p_user and school_id = p_school
                   and role in ('school_admin', 'teacher', 'class_teacher'))
$$;

-- Procedure prologues: raise the refusals of the access rules and return the caller's school.
create function velmora_private.require_staff(p_write boolean) returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.my_school();
begin
  if auth.uid() is null then
    raise exception 'Please sign in.' using errcode = '42501';
  end if;
  if v_school is null or velmora_private.my_role() not in ('school_admin', 'teacher', 'class_teacher') then
    raise exception 'You do not have permission to use this school''s data.' using errcode = '42501';
  end if;
  if velmora_private.is_inactive_staff() then
    raise exception 'This staff account is inactive. Ask your school administrator to reactivate it.';
  end if;
  if p_write and not velmora_private.school_writable(v_school) then
    raise exception 'This school workspace is suspended. Changes are not allowed.' using errcode = '42501';
  end if;
  return v_school;
end $$;

create function velmora_private.require_admin(p_refusal text) returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(true);
begin
  if velmora_private.my_role() <> 'school_admin' then
    raise exception '%', coalesce(p_refusal, 'Only a school administrator can make this change.')
      using errcode = case when p_refusal is null then '42501' else 'P0001' end;
  end if;
  return v_school;
end $$;

revoke all on all functions in schema velmora_private from public;
grant usage on schema velmora_private to authenticated;
grant execute on function velmora_private.my_school(), velmora_private.my_role(),
  velmora_private.is_inactive_staff(), velmora_private.is_staff(uuid), velmora_private.is_admin(uuid),
  velmora_private.is_operator(), velmora_private.school_writable(uuid), velmora_private.can_write(uuid),
  velmora_private.is_member(uuid, uuid), velmora_private.is_client_statement()
  to authenticated;

-- Row rules.
alter table public.schools enable row level security;
alter table public.school_users enable row level security;
alter table public.staff_profiles enable row level security;

create policy schools_read on public.schools for select to authenticated
  using (velmora_private.is_staff(id) or velmora_private.is_operator());
create policy schools_update on public.schools for update to authenticated
  using (velmora_private.can_write(id)) with check (velmora_private.can_write(id));
grant select on public.schools to authenticated;
grant update (name, school_code, region, district, address, phone, email, logo_url, motto)
  on public.schools to authenticated;

create policy school_users_read on public.school_users for select to authenticated
  using (id = auth.uid()
         or velmora_private.is_operator()
         or (role <> 'platform_admin' and velmora_private.is_staff(school_id)));
grant select on public.school_users to authenticated;

create policy staff_profiles_read on public.staff_profiles for select to authenticated
  using (staff_user_id = auth.uid() or velmora_private.is_admin(school_id));
create policy staff_profiles_insert on public.staff_profiles for insert to authenticated
  with check (velmora_private.can_write(school_id)
              and velmora_private.is_member(staff_user_id, school_id));
create policy staff_profiles_update on public.staff_profiles for update to authenticated
  using (velmora_private.can_write(school_id))
  with check (velmora_private.can_write(school_id)
              and velmora_private.is_member(staff_user_id, school_id));
grant select, insert, update on public.staff_profiles to authenticated;

create function velmora_private.staff_profiles_guard() returns trigger
language plpgsql
as $$
begin
  if velmora_private.is_client_statement() and new.staff_user_id = auth.uid()
     and new.status = 'inactive' then
    raise exception 'You cannot deactivate your own staff account.';
  end if;
  return new;
end $$;
create trigger staff_profiles_guard before insert or update on public.staff_profiles
  for each row execute function velmora_private.staff_profiles_guard();
