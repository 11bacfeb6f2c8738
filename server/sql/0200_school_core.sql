-- What the school tables share: who sent the statement, whether an account is staff of a school,
-- the administrators' write rules, and the procedure prologues that find the caller's school from
-- the token.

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

-- Whether the staff account belongs to the school (any staff role).
create function velmora_private.is_member(p_user uuid, p_school uuid) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select exists (select from public.school_users
                 where id = p_user and school_id = p_school
                   and role in ('school_admin', 'teacher', 'class_teacher'))
$$;

-- The write rules of a school table that only an administrator changes, and only while the school
-- is not suspended: one policy per command, each comparing the row's school with the caller's
-- school found once per statement.
create procedure velmora_private.add_admin_write_rules(p_table regclass)
language plpgsql
as $$
declare
  v_name text := (select relname from pg_catalog.pg_class where oid = p_table);
  v_rule text := 'school_id = (select velmora_private.admin_write_school())';
begin
  execute format('create policy %I on %s for insert to authenticated with check (%s)',
                 v_name || '_insert', p_table, v_rule);
  execute format('create policy %I on %s for update to authenticated using (%s) with check (%s)',
                 v_name || '_update', p_table, v_rule, v_rule);
  execute format('create policy %I on %s for delete to authenticated using (%s)',
                 v_name || '_delete', p_table, v_rule);
end $$;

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

-- Triggers that run as the caller ask who sent the statement.
grant execute on function velmora_private.is_client_statement() to authenticated;
