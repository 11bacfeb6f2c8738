-- What the tables and procedures of every area use beside the administrators' write rules and the
-- procedure prologues of 0200: the read rules of a school table, the school a referenced row
-- belongs to, the guard that refuses another school's row, and the stamp of the account that
-- wrote a row.

-- The read rule (policy <table>_read) of a school table that every active member of staff of the
-- row's school reads; the school is found once per statement.
create procedure velmora_private.add_staff_read_rule(p_table regclass)
language plpgsql
as $$
begin
  execute format('create policy %I on %s for select to authenticated
                    using (school_id = (select velmora_private.staff_school()))',
                 (select relname from pg_catalog.pg_class where oid = p_table) || '_read', p_table);
end $$;

-- The read rule (policy <table>_read) of a school table that only the school's active
-- administrators read.
create procedure velmora_private.add_admin_read_rule(p_table regclass)
language plpgsql
as $$
begin
  execute format('create policy %I on %s for select to authenticated
                    using (school_id = (select velmora_private.admin_school()))',
                 (select relname from pg_catalog.pg_class where oid = p_table) || '_read', p_table);
end $$;

-- The school of a row, read past the row rules; null when there is no such row. A term's school
-- is its year's; an account's is its school while it holds a staff role. The tables that other
-- areas refer to most are read by statements planned once per session; any other table needs
-- `id` and `school_id` columns and is read by a statement built for the call.
create function velmora_private.row_school(p_table regclass, p_id uuid) returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid;
begin
  if p_id is null then
    return null;
  elsif p_table = 'public.classes'::regclass then
    select school_id into v_school from public.classes where id = p_id;
  elsif p_table = 'public.subjects'::regclass then
    select school_id into v_school from public.subjects where id = p_id;
  elsif p_table = 'public.students'::regclass then
    select school_id into v_school from public.students where id = p_id;
  elsif p_table = 'public.academic_years'::regclass then
    select school_id into v_school from public.academic_years where id = p_id;
  elsif p_table = 'public.terms'::regclass then
    select y.school_id into v_school
    from public.terms t join public.academic_years y on y.id = t.academic_year_id where t.id = p_id;
  elsif p_table = 'public.school_users'::regclass then
    select school_id into v_school from public.school_users
    where id = p_id and role in ('school_admin', 'teacher', 'class_teacher');
  elsif p_table = 'public.assessment_periods'::regclass then
    select school_id into v_school from public.assessment_periods where id = p_id;
  else
    execute format('select school_id from %s where id = $1', p_table) into v_school using p_id;
  end if;
  return v_school;
end $$;

-- Refuses a reference to a row that is not of p_school (or does not exist, or is null): with the
-- user's sentence p_refusal (P0001) where the user chose the row, else as an access refusal
-- (42501). Procedures pass the caller's school, guard triggers the row's.
create function velmora_private.require_same_school(p_school uuid, p_table regclass, p_id uuid,
                                                    p_refusal text default null)
returns void
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  if p_school is null or velmora_private.row_school(p_table, p_id) is distinct from p_school then
    if p_refusal is null then
      raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
    end if;
    raise exception '%', p_refusal;
  end if;
end $$;

-- Trigger: a client's insert or update names the caller in the column given as the trigger's
-- argument, whatever the row said (`execute function velmora_private.stamp_writer('recorded_by')`).
-- Procedures run as the schema owner and set the column themselves.
create function velmora_private.stamp_writer() returns trigger
language plpgsql
as $$
begin
  if velmora_private.is_client_statement() then
    if tg_nargs <> 1 or not (to_jsonb(new) ? tg_argv[0]) then
      raise exception 'stamp_writer on % needs the name of one of its columns', tg_table_name;
    end if;
    new := jsonb_populate_record(new, jsonb_build_object(tg_argv[0], auth.uid()));
  end if;
  return new;
end $$;
