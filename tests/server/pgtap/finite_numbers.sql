-- Every column of type numeric that carries a check refuses 'NaN', 'Infinity' and '-Infinity':
-- numeric accepts all three, and NaN sorts above every number, so a check with only a lower bound
-- lets them through. Each check of one column is evaluated for each value as the table would
-- evaluate it (a check that is null lets the row in). Runs in a rolled-back transaction.
begin;
select plan(3);

create function pg_temp.check_passes(p_check text, p_column name, p_value text) returns boolean
language plpgsql as $$
declare
  v_passes boolean;
begin
  execute format('select %s from (select %L::numeric as %I) t', p_check, p_value, p_column)
    into v_passes;
  return coalesce(v_passes, true);
end $$;

create temporary table numeric_checks as
select c.conrelid::regclass as table_name, a.attname as column_name,
       pg_get_expr(c.conbin, c.conrelid) as check_text
  from pg_constraint c
  join pg_class t on t.oid = c.conrelid
  join pg_namespace n on n.oid = t.relnamespace
  join pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
 where c.contype = 'c' and cardinality(c.conkey) = 1
   and a.atttypid = 'numeric'::regtype
   and n.nspname in ('public', 'velmora_private', 'auth', 'storage');

select cmp_ok((select count(distinct (table_name, column_name))::int from numeric_checks), '>=', 12,
              'the numeric columns with checks are found');

select is(array(select table_name::text || '.' || column_name || ' ' || v.value
                  from (select distinct table_name, column_name from numeric_checks) k
                 cross join (values ('NaN'), ('Infinity'), ('-Infinity')) v(value)
                 where not exists (select from numeric_checks c
                                    where c.table_name = k.table_name and c.column_name = k.column_name
                                      and not pg_temp.check_passes(c.check_text, c.column_name, v.value))
                 order by 1),
          '{}'::text[], 'every numeric column with a check refuses NaN and the infinities');

select is(array(select table_name::text || '.' || column_name from numeric_checks
                 where not pg_temp.check_passes(check_text, column_name, '1') order by 1),
          '{}'::text[], 'a plain number passes every check');

select * from finish();
rollback;
