-- The helpers every row rule and procedure of the school tables uses to find the caller's
-- school from the token.

-- A statement sent by a client runs as anon or authenticated; procedures and triggers run as
-- the schema owner. Identity columns are overwritten only for client statements.
create function velmora_private.is_client_statement() returns boolean
language sql stable
as $$ select current_user in ('anon', 'authenticated') $$;

-- The tables themselves come with the account lookups; these are the value rules the school
-- administration adds to them.
alter table public.schools
  add constraint schools_name_present check (btrim(name) <> ''),
  add constraint schools_code_present check (btrim(school_code) <> ''),
  add constraint schools_report_preferences_object check (jsonb_typeof(report_preferences) = 'object');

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
