-- The teacher workspace: the teaching resources teachers save from their tools, and each school's
-- teaching context.

-- A saved resource belongs to its author: a teacher reads and deletes only their own, the school's
-- administrators read and delete every one of the school's. Nothing is edited: each save is a row.
create table public.teacher_resources (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null default velmora_private.my_school() references public.schools (id) on delete cascade,
  created_by uuid not null default auth.uid() references auth.users (id) on delete cascade,
  resource_type text not null check (length(resource_type) <= 40),
  title text not null check (length(title) <= 300),
  content text not null default '' check (length(content) <= 100000),
  class_id uuid references public.classes (id),
  subject_id uuid references public.subjects (id),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index teacher_resources_school_idx on public.teacher_resources (school_id, updated_at desc);
create index teacher_resources_author_idx on public.teacher_resources (created_by, updated_at desc);

-- The class and subject belong to the row's school; the time of saving is the server's, so the
-- newest-first order never depends on a computer's clock or zone.
create function velmora_private.teacher_resources_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if new.class_id is not null then
    perform velmora_private.require_same_school(new.school_id, 'public.classes', new.class_id);
  end if;
  if new.subject_id is not null then
    perform velmora_private.require_same_school(new.school_id, 'public.subjects', new.subject_id);
  end if;
  new.created_at := now();
  new.updated_at := now();
  return new;
end $$;
create trigger teacher_resources_guard before insert on public.teacher_resources
  for each row execute function velmora_private.teacher_resources_guard();

alter table public.teacher_resources enable row level security;
create policy teacher_resources_read on public.teacher_resources for select to authenticated
  using ((created_by = (select auth.uid()) and school_id = (select velmora_private.staff_school()))
         or school_id = (select velmora_private.admin_school()));
create policy teacher_resources_insert on public.teacher_resources for insert to authenticated
  with check (created_by = (select auth.uid()) and school_id = (select velmora_private.staff_write_school()));
create policy teacher_resources_delete on public.teacher_resources for delete to authenticated
  using ((created_by = (select auth.uid()) and school_id = (select velmora_private.staff_write_school()))
         or school_id = (select velmora_private.admin_write_school()));
grant select, insert, delete on public.teacher_resources to authenticated;

-- One teaching context per school, which every member of its staff may save.
create table public.school_teaching_context (
  school_id uuid primary key references public.schools (id) on delete cascade,
  context_text text not null default '' check (length(context_text) <= 20000),
  updated_by uuid references auth.users (id) on delete set null,
  updated_at timestamptz not null default now()
);

-- The editor and the time of every save are the server's, whatever the client sent.
create function velmora_private.school_teaching_context_stamp() returns trigger
language plpgsql
as $$
begin
  if velmora_private.is_client_statement() then
    new.updated_by := auth.uid();
  end if;
  new.updated_at := now();
  return new;
end $$;
create trigger school_teaching_context_stamp before insert or update on public.school_teaching_context
  for each row execute function velmora_private.school_teaching_context_stamp();

alter table public.school_teaching_context enable row level security;
call velmora_private.add_staff_read_rule('public.school_teaching_context');
create policy school_teaching_context_insert on public.school_teaching_context for insert to authenticated
  with check (school_id = (select velmora_private.staff_write_school()));
create policy school_teaching_context_update on public.school_teaching_context for update to authenticated
  using (school_id = (select velmora_private.staff_write_school()))
  with check (school_id = (select velmora_private.staff_write_school()));
grant select, insert, update on public.school_teaching_context to authenticated;
