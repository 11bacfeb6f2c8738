-- The read rules that add_staff_read_rule and add_admin_read_rule give a school table, read by the
-- staff of two schools. Runs in a rolled-back transaction.
begin;
select plan(7);
select * from test_support.two_schools() \gset
insert into auth.users (email) values ('inactive-' || gen_random_uuid() || '@t.test') returning id as inactive_a \gset
insert into public.school_users (id, school_id, role, full_name) values (:'inactive_a', :'school_a', 'teacher', 'Inactive A');
insert into public.staff_profiles (staff_user_id, school_id, status) values (:'inactive_a', :'school_a', 'inactive');

create table public.staff_notes (id uuid primary key default gen_random_uuid(), school_id uuid not null, body text);
create table public.admin_notes (id uuid primary key default gen_random_uuid(), school_id uuid not null, body text);
alter table public.staff_notes enable row level security;
alter table public.admin_notes enable row level security;
call velmora_private.add_staff_read_rule('public.staff_notes');
call velmora_private.add_admin_read_rule('public.admin_notes');
grant select on public.staff_notes, public.admin_notes to authenticated;
insert into public.staff_notes (school_id, body) values (:'school_a', 'A'), (:'school_b', 'B');
insert into public.admin_notes (school_id, body) values (:'school_a', 'A'), (:'school_b', 'B');

select is(array_agg(polname::text order by polname), array['admin_notes_read', 'staff_notes_read'],
          'each helper adds one select rule named after its table')
  from pg_policy where polrelid in ('public.staff_notes'::regclass, 'public.admin_notes'::regclass);

-- The bodies the account reads in each table: "staff table / admin table".
create function pg_temp.reads(p_user uuid) returns text
language plpgsql as $$
declare
  v_staff text;
  v_admin text;
begin
  perform test_support.act_as(p_user);
  select coalesce(string_agg(body, ',' order by body), '') into v_staff from public.staff_notes;
  select coalesce(string_agg(body, ',' order by body), '') into v_admin from public.admin_notes;
  perform set_config('role', 'none', true);
  return v_staff || ' / ' || v_admin;
end $$;

select is(pg_temp.reads(reader), reads, description)
from (values
  (:'admin_a'::uuid, 'A / A', 'an administrator reads its school''s rows of both tables'),
  (:'teacher_a', 'A / ', 'a teacher reads the staff table only'),
  (:'class_teacher_a', 'A / ', 'so does a class teacher'),
  (:'inactive_a', ' / ', 'an inactive teacher reads neither'),
  (:'admin_b', 'B / B', 'the other school''s administrator reads its own rows only'),
  (:'teacher_b', 'B / ', 'and its teacher its own staff rows')
) as cases (reader, reads, description);

select * from finish();
rollback;
