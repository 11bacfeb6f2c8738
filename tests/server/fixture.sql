-- Sample tables, procedures, an edge function and a bucket that only the test backend has: the
-- gateway and row-rule tests run against them. Each test makes its own schools and users.
create extension if not exists pgtap with schema extensions;

create table public.sample_schools (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  created_at timestamptz not null default now()
);

create table public.sample_members (
  user_id uuid primary key references auth.users (id) on delete cascade,
  school_id uuid not null references public.sample_schools (id) on delete cascade
);

create function public.sample_my_school() returns uuid
language sql stable security definer set search_path = public, pg_temp
as $$ select school_id from public.sample_members where user_id = auth.uid() $$;

create table public.sample_classes (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.sample_schools (id) on delete cascade,
  name text not null,
  level integer,
  unique (school_id, name)
);

create table public.sample_students (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.sample_schools (id) on delete cascade,
  class_id uuid references public.sample_classes (id),
  full_name text not null,
  born date,
  fee numeric(12, 2),
  active boolean not null default true,
  tags jsonb not null default '[]',
  note text default 'none',
  created_at timestamptz not null default now()
);

-- One-to-one by key: a profile per student.
create table public.sample_profiles (
  student_id uuid primary key references public.sample_students (id) on delete cascade,
  school_id uuid not null references public.sample_schools (id) on delete cascade,
  motto text
);

-- Two paths to sample_students: embedding needs a hint.
create table public.sample_transfers (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.sample_schools (id) on delete cascade,
  from_student_id uuid not null references public.sample_students (id) on delete cascade,
  to_student_id uuid references public.sample_students (id) on delete cascade
);

create table public.sample_notes (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.sample_schools (id) on delete cascade,
  body text not null,
  created_by uuid default auth.uid(),
  created_at timestamptz not null default now()
);

do $$
declare
  t text;
begin
  foreach t in array array['sample_classes', 'sample_students', 'sample_profiles',
                           'sample_transfers', 'sample_notes'] loop
    execute format('alter table public.%I enable row level security', t);
    execute format('create policy %I on public.%I for all to authenticated
                      using (school_id = public.sample_my_school())
                      with check (school_id = public.sample_my_school())', t || '_school', t);
    execute format('grant select, insert, update, delete on public.%I to authenticated', t);
  end loop;
end $$;
alter table public.sample_schools enable row level security;
create policy sample_schools_member on public.sample_schools for select to authenticated
  using (id = public.sample_my_school());
grant select on public.sample_schools to authenticated;
alter table public.sample_members enable row level security;
create policy sample_members_self on public.sample_members for select to authenticated
  using (user_id = auth.uid());
grant select on public.sample_members to authenticated;

-- Procedures of every reply shape.
create function public.sample_add(p_a integer, p_b integer default 10) returns integer
language sql immutable as $$ select p_a + p_b $$;

create function public.sample_whoami() returns jsonb
language sql stable as $$ select jsonb_build_object('uid', auth.uid(), 'role', auth.role()) $$;

create function public.sample_class_names(p_school_id uuid) returns setof text
language sql stable as $$
  select name from public.sample_classes where school_id = p_school_id order by name $$;

create function public.sample_classes_of(p_school_id uuid) returns setof public.sample_classes
language sql stable as $$
  select * from public.sample_classes where school_id = p_school_id order by name $$;

create function public.sample_refuse(p_message text) returns void
language plpgsql as $$ begin raise exception '%', p_message; end $$;

create function public.sample_touch(p_ids jsonb, p_day date default null) returns jsonb
language sql stable as $$ select jsonb_build_object('count', jsonb_array_length(p_ids), 'day', p_day) $$;

create function public.sample_echo_json(jsonb) returns jsonb
language sql immutable as $$ select $1 $$;

grant execute on function public.sample_add(integer, integer), public.sample_whoami(),
  public.sample_echo_json(jsonb) to anon;

-- An edge function: echoes the body and who called.
create function edge.sample_echo(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql as $$
begin
  if p_body ? 'fail' then
    raise exception 'sample failure';
  end if;
  if auth.uid() is null and not (p_body ? 'anonymous') then
    return row(401, '{"success":false,"error":"Please sign in."}'::jsonb)::edge.reply;
  end if;
  return row(200, jsonb_build_object('success', true, 'body', p_body, 'uid', auth.uid(),
                                     'role', p_claims ->> 'role'))::edge.reply;
end $$;

-- A private bucket whose first path segment is the member's school.
insert into storage.buckets (id, public, file_size_limit, allowed_mime_types)
  values ('sample-files', false, 2097152, '["image/png","image/jpeg","image/webp"]');
create policy sample_files_school on storage.objects for all to authenticated
  using (bucket_id = 'sample-files' and (storage.foldername(name))[1] = public.sample_my_school()::text)
  with check (bucket_id = 'sample-files' and (storage.foldername(name))[1] = public.sample_my_school()::text);

-- The Google sign-in stand-in, which the sign-in tests go through.
update velmora_private.platform_settings set value = 'true' where key = 'google_stand_in';

-- A procedure that writes: GET and HEAD must not be able to run it.
create function public.sample_add_note(p_school_id uuid, p_body text) returns uuid
language sql as $$
  insert into public.sample_notes (school_id, body) values (p_school_id, p_body) returning id $$;

-- What every pgTAP file may use: act_as, act_as_anon and the two-school fixture.
\ir test_support.sql
