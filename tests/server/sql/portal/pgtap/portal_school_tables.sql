-- A portal account, parent or learner, reaches none of its school's tables: it reads no row of
-- them and inserts, changes and deletes none. Everything it sees comes through the portal's
-- procedures. The tables are every table of the public schema with a school_id column, found in
-- the catalogue, so a table added later is covered as well; only the test backend's own sample
-- tables (sample_*) are left out. None is left out as meant for portal accounts: the two a portal
-- account reads directly by owner, notifications and support_tickets (its own notices and
-- tickets), hold rows of other users here. Runs in a rolled-back transaction.
begin;
select plan(4);
select * from test_support.two_schools() \gset

-- A parent and a learner of school A, each with a claimed, active access linked to the learner.
insert into auth.users (email, email_confirmed_at) values ('parent-' || gen_random_uuid() || '@t.test', now())
  returning id as parent, email as parent_email \gset
insert into auth.users (email, email_confirmed_at) values ('learner-' || gen_random_uuid() || '@t.test', now())
  returning id as learner, email as learner_email \gset
insert into public.portal_access (school_id, email, full_name, role, status, user_id, claimed_at) values
  (:'school_a', :'parent_email', 'Akosua Mensah', 'guardian', 'active', :'parent', now()),
  (:'school_a', :'learner_email', 'Ama Mensah', 'learner', 'active', :'learner', now());
insert into public.portal_access_students (portal_access_id, student_id)
  select id, :'learner_a' from public.portal_access where user_id in (:'parent', :'learner');

create temporary table school_tables as
  select c.oid::regclass as name from pg_class c
   where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p')
     and c.relname not like 'sample\_%'
     and exists (select from pg_attribute a
                  where a.attrelid = c.oid and a.attname = 'school_id' and not a.attisdropped);

-- The column list and values of a row of the school for any of the tables: its school_id and a
-- plain value of its type in each column that must have one (some defaults read the caller).
-- With p_writer, only the columns that role may insert, the others left to their defaults.
create function pg_temp.any_row(p_table regclass, p_school uuid, p_writer text default null)
returns text[]
language sql as $$
  select array[string_agg(quote_ident(a.attname), ', ' order by a.attnum),
               string_agg(format('%L::%s',
                 case when a.attname = 'school_id' then p_school::text
                      when t.typcategory = 'A' then '{}'
                      when a.atttypid = 'uuid'::regtype then gen_random_uuid()::text
                      when a.atttypid in ('json'::regtype, 'jsonb'::regtype) then '{}'
                      when a.atttypid = 'date'::regtype then current_date::text
                      when a.atttypid = 'time'::regtype then '08:00'
                      when t.typcategory = 'D' then now()::text
                      when t.typcategory = 'N' then '1'
                      when t.typcategory = 'B' then 'false'
                      else 'x' end,
                 format_type(a.atttypid, a.atttypmod)), ', ' order by a.attnum)]
    from pg_attribute a join pg_type t on t.oid = a.atttypid
   where a.attrelid = p_table and a.attnum > 0 and not a.attisdropped
     and (a.attname = 'school_id' or a.attnotnull) and a.attidentity = '' and a.attgenerated = ''
     and (p_writer is null or has_column_privilege(p_writer, p_table, a.attnum, 'INSERT'))
$$;

-- The statement that inserts the row.
create function pg_temp.insert_of(p_table regclass, p_row text[]) returns text
language sql as $$
  select case when p_row[1] is null then format('insert into %s default values', p_table)
              else format('insert into %s (%s) values (%s)', p_table, p_row[1], p_row[2]) end
$$;

-- Every table gets a row of school A. The rows stand for the school's data, not for a consistent
-- school: the tables' checks are dropped and, under the replica role (kept to the end), triggers
-- and references do not run. Row rules and grants, which are under test, still apply, and a row
-- rule lets a write through or stops it before the columns are checked.
select set_config('test.school', :'school_a', true) \g /dev/null
do $$
declare
  v_check record;
  v_table regclass;
begin
  for v_check in
    select k.conrelid::regclass as name, k.conname from pg_constraint k
     where k.contype = 'c' and k.conrelid in (select name from school_tables)
  loop
    execute format('alter table %s drop constraint %I', v_check.name, v_check.conname);
  end loop;
  set local session_replication_role = replica;
  for v_table in select name from school_tables loop
    execute pg_temp.insert_of(v_table, pg_temp.any_row(v_table, current_setting('test.school')::uuid));
  end loop;
end $$;

-- The rows of the table the account reads (none when it may not read the table at all).
create function pg_temp.rows_read(p_user uuid, p_table regclass) returns bigint
language plpgsql as $$
declare
  v_count bigint := 0;
begin
  perform test_support.act_as(p_user);
  begin
    execute format('select count(*) from %s', p_table) into v_count;
  exception when insufficient_privilege then
  end;
  perform set_config('role', 'none', true);
  return v_count;
end $$;

-- What the account reaches in the table: the rows it reads, a new row of its school inserted
-- (in the columns it may insert), the rows an update (of a column it may update) or a delete
-- touches. Empty when it reaches nothing. A refusal by grant or row rule reaches nothing; an
-- insert that fails otherwise got past them.
create function pg_temp.reached(p_user uuid, p_table regclass) returns text
language plpgsql as $$
declare
  v_insert text := pg_temp.insert_of(
    p_table, pg_temp.any_row(p_table, current_setting('test.school')::uuid, 'authenticated'));
  v_column name := (select a.attname from pg_attribute a
                     where a.attrelid = p_table and a.attnum > 0 and not a.attisdropped
                       and has_column_privilege('authenticated', p_table, a.attnum, 'UPDATE')
                     order by a.attnum limit 1);
  v_reached text[] := '{}';
  v_count bigint := pg_temp.rows_read(p_user, p_table);
  v_write text;
begin
  if v_count > 0 then
    v_reached := v_reached || format('reads %s', v_count);
  end if;
  perform test_support.act_as(p_user);
  begin
    execute v_insert;
    v_reached := v_reached || 'inserts'::text;
  exception when insufficient_privilege then
  when others then
    v_reached := v_reached || format('inserts up to %s', sqlstate);
  end;
  foreach v_write in array array[format('update %s set %I = %2$I', p_table, coalesce(v_column, 'school_id')),
                                 format('delete from %s', p_table)] loop
    begin
      execute v_write;
      get diagnostics v_count = row_count;
      if v_count > 0 then
        v_reached := v_reached || format('%ss %s', split_part(v_write, ' ', 1), v_count);
      end if;
    exception when insufficient_privilege then
    end;
  end loop;
  perform set_config('role', 'none', true);
  return array_to_string(v_reached, ', ');
end $$;

create temporary table named_tables (name) as values
  ('public.fee_items'::regclass), ('public.student_charges'), ('public.fee_payments'),
  ('public.payroll_runs'), ('public.payroll_entries'), ('public.attendance_daily'),
  ('public.attendance_records'), ('public.library_books'), ('public.library_loans');
select is_empty('select name from named_tables except select name from school_tables',
                'the tables of fees, payroll, attendance and the library are among them');
select is_empty(format('select name from named_tables where pg_temp.rows_read(%L, name) = 0', :'admin_a'),
                'the school''s administrator reads its row in each of them');

select is_empty(format($$select format('%%s: %%s', name, reach) from school_tables,
                                lateral pg_temp.reached(%L, name) as reach where reach <> ''$$, account),
                format('a portal %s reaches no row of any school table', role))
  from (values (:'parent'::uuid, 'parent'), (:'learner', 'learner')) as cases (account, role);

select * from finish();
rollback;
