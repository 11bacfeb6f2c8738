-- Every row rule on the exposed tables keeps the form that makes its cost independent of the
-- size of a school: one policy per command (a `for all` policy also applies its write rule to
-- every read), and the private helpers that find the caller's school or role run in a sub-select,
-- once per statement, never once per row. Immutable private functions (pure expressions of the
-- row, such as a path's school) may be used on the row directly. The test backend's own sample
-- tables (sample_*) stand for a client's tables and are left out. Runs in a rolled-back
-- transaction.
begin;
select plan(11);

-- The private functions a policy expression (as stored, a node tree) calls outside any
-- sub-select, where they run for every row the statement looks at.
create function pg_temp.per_row_calls(p_tree pg_node_tree) returns setof text
language plpgsql as $$
declare
  v_token text;
  v_types text[] := '{}';
  v_funcs oid[] := '{}';
  v_top integer;
begin
  for v_token in
    select m[1] from regexp_matches(coalesce(p_tree::text, ''), '((?<!\\)\{[A-Z_]+|(?<!\\)\}|:funcid [0-9]+)', 'g') m
  loop
    v_top := cardinality(v_types);
    if v_token like '{%' then
      v_types := v_types || substr(v_token, 2);
      v_funcs := v_funcs || null::oid;
    elsif v_token like ':funcid %' then
      v_funcs[v_top] := split_part(v_token, ' ', 2)::oid;
    else
      if v_types[v_top] = 'FUNCEXPR' and array_position(v_types, 'SUBLINK') is null then
        return query
          select p.oid::regprocedure::text from pg_proc p
          where p.oid = v_funcs[v_top]
            and p.pronamespace = 'velmora_private'::regnamespace
            and (p.provolatile <> 'i' or p.prosecdef);
      end if;
      v_types := v_types[1:v_top - 1];
      v_funcs := v_funcs[1:v_top - 1];
    end if;
  end loop;
end $$;

-- What the check finds in a policy's condition, by example.
create table public.rule_convention_probe (id uuid, school_id uuid, name text);
create function pg_temp.flags(p_condition text) returns text
language plpgsql as $$
declare
  v_found text;
begin
  execute format('create policy probe on public.rule_convention_probe for select using (%s)', p_condition);
  select string_agg(f, ', ' order by f) into v_found
    from pg_policy p, pg_temp.per_row_calls(p.polqual) f
   where p.polrelid = 'public.rule_convention_probe'::regclass and p.polname = 'probe';
  execute 'drop policy probe on public.rule_convention_probe';
  return coalesce(v_found, '');
end $$;

select is(pg_temp.flags(condition), flagged, description)
  from (values
    ('school_id = (select velmora_private.staff_school())', '',
     'the school of the caller in a sub-select passes'),
    ('id in (select y.id from public.academic_years y where y.school_id = (select velmora_private.admin_school()))', '',
     'a lookup in another table by a sub-select passes'),
    ('velmora_private.logo_path_school(name) = (select velmora_private.admin_write_school())', '',
     'an immutable private function of the row passes'),
    ('velmora_private.school_writable(school_id)', 'velmora_private.school_writable(uuid)',
     'a helper called on a column is found'),
    ('school_id = velmora_private.staff_school() or (select velmora_private.is_operator())', 'velmora_private.staff_school()',
     'a helper without arguments outside a sub-select is found'),
    ('velmora_private.school_writable(velmora_private.logo_path_school(name)) and velmora_private.is_operator()',
     'velmora_private.is_operator(), velmora_private.school_writable(uuid)',
     'every call outside a sub-select is found, nested ones too'),
    ('velmora_private.school_writable((select y.school_id from public.academic_years y where y.id = rule_convention_probe.id))',
     'velmora_private.school_writable(uuid)',
     'a helper whose argument is a sub-select still runs per row'),
    ('exists (select from public.school_users "{u}" where "{u}".id = rule_convention_probe.id and "{u}".full_name = ''}'')', '',
     'braces in names and literals do not confuse the check')
  ) as cases (condition, flagged, description);

select is_empty($$
  select format('%s on %s', p.polname, p.polrelid::regclass)
    from pg_policy p join pg_class c on c.oid = p.polrelid
   where c.relnamespace in ('public'::regnamespace, 'storage'::regnamespace)
     and p.polname not like 'sample\_%' and p.polrelid <> 'public.rule_convention_probe'::regclass
     and p.polcmd = '*'
   order by 1
$$, 'no row rule is written for all commands');

select is_empty($$
  select format('%s on %s calls %s per row', p.polname, p.polrelid::regclass, f)
    from pg_policy p join pg_class c on c.oid = p.polrelid,
         lateral (select pg_temp.per_row_calls(p.polqual)
                  union select pg_temp.per_row_calls(p.polwithcheck)) as calls (f)
   where c.relnamespace in ('public'::regnamespace, 'storage'::regnamespace)
     and p.polname not like 'sample\_%' and p.polrelid <> 'public.rule_convention_probe'::regclass
   order by 1
$$, 'no row rule calls a private helper once per row');

select isnt_empty($$
  select from pg_policy p join pg_class c on c.oid = p.polrelid
   where c.relnamespace = 'storage'::regnamespace and p.polname not like 'sample\_%'
$$, 'the storage rules are among those checked');

select * from finish();
rollback;
