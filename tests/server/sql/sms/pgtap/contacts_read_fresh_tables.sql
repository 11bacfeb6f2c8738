-- Guardian Contacts of a school that has just brought in its learners and their guardians'
-- accounts, before the database has gathered any statistics of the tables: each learner's account
-- is read through the learner's own links, never by going through the school's accounts once for
-- every learner. Counted in rows read, not in time. Runs in a rolled-back transaction.
begin;
select plan(2);
\ir ../../assessment/sample_school.sql
\ir ../guardian_numbers.sql

-- 120 learners without a number of their own, each linked to the account of a guardian of their
-- own, among as many accounts linked to nobody.
with learners as (
  insert into public.students (school_id, full_name)
  select :'school', 'Fresh learner ' || lpad(n::text, 3, '0') from generate_series(1, 120) n
  returning id),
accounts as (
  insert into public.portal_access (school_id, email, phone, full_name, role, status)
  select :'school', 'fresh-' || gen_random_uuid() || '@t.test', '0502' || lpad(n::text, 6, '0'), 'Guardian',
         'guardian', 'active'
  from generate_series(1, 240) n
  returning id),
pairs as (
  select l.id as student_id, a.id as account_id
  from (select id, row_number() over () as n from learners) l
  join (select id, row_number() over () as n from accounts) a using (n))
insert into public.portal_access_students (portal_access_id, student_id) select account_id, student_id from pairs;

-- As the tables stand before their first analysis.
delete from pg_statistic where starelid in ('public.portal_access'::regclass, 'public.portal_access_students'::regclass,
                                            'public.students'::regclass);
update pg_class set reltuples = -1
where oid in ('public.portal_access'::regclass, 'public.portal_access_students'::regclass,
              'public.students'::regclass);

-- The rows the read takes from the accounts, each scan of them counted as often as it runs: one
-- pass over the school's accounts, or one account for each link, is a few hundred rows; the
-- school's accounts read again for every learner are tens of thousands.
create function pg_temp.accounts_read(p_school uuid) returns numeric
language plpgsql as $$
declare
  v_plan jsonb;
begin
  execute format('explain (analyze, format json) select * from velmora_private.guardian_contacts(%L, null)',
                 p_school) into v_plan;
  return (select coalesce(sum((scan ->> 'Actual Rows')::numeric * (scan ->> 'Actual Loops')::numeric), 0)
          from jsonb_path_query(v_plan, '$.** ? (@."Relation Name" == "portal_access")') scan);
end $$;
select is((select count(*) from jsonb_array_elements(pg_temp.sms('{"kind": "guardian_contacts"}') -> 'contacts') c
           where c ->> 'studentName' like 'Fresh learner %' and (c ->> 'phoneValid')::boolean),
          120::bigint, 'each fresh learner is reached on their guardian''s number');
select cmp_ok(pg_temp.accounts_read(:'school'), '<', 1000::numeric,
              'the accounts are read learner by learner, not all of them for each learner');

select * from finish();
rollback;
