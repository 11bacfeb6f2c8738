-- In-app notifications of each account, and the school announcements that administrators write
-- for the portal. Publishing an announcement tells the school: one school-update device notice
-- and a notification for each member of staff.

create table public.notifications (
  id uuid primary key default gen_random_uuid(),
  school_id uuid references public.schools (id) on delete cascade,
  user_id uuid not null references auth.users (id) on delete cascade,
  title text not null,
  message text not null default '',
  kind text not null default 'info',
  entity_type text,
  entity_id text,
  read_at timestamptz,
  created_at timestamptz not null default now()
);
create index notifications_user_idx on public.notifications (user_id, created_at desc);
create index notifications_unread_idx on public.notifications (user_id) where read_at is null;

-- Each account reads and marks only its own; the server writes them.
alter table public.notifications enable row level security;
create policy notifications_read on public.notifications for select to authenticated
  using (user_id = (select auth.uid()));
create policy notifications_update on public.notifications for update to authenticated
  using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
grant select on public.notifications to authenticated;
grant update (read_at) on public.notifications to authenticated;

-- One notification for each active member of staff of the school (administrators, teachers and
-- class teachers whose profile is not inactive), or for the given accounts.
create function velmora_private.notify_staff(p_school uuid, p_kind text, p_title text, p_message text,
                                             p_entity_type text, p_entity_id text)
returns void
language sql security definer set search_path = pg_catalog
as $$
  insert into public.notifications (school_id, user_id, title, message, kind, entity_type, entity_id)
  select p_school, u.id, p_title, p_message, p_kind, p_entity_type, p_entity_id
  from public.school_users u
  where u.school_id = p_school and u.role in ('school_admin', 'teacher', 'class_teacher')
    and not exists (select from public.staff_profiles p where p.staff_user_id = u.id and p.status = 'inactive')
$$;

create table public.school_announcements (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  title text not null check (char_length(btrim(title)) between 1 and 200),
  message text not null check (char_length(btrim(message)) between 1 and 5000),
  audience_type text not null check (audience_type in ('all', 'class', 'learner')),
  target_class_id uuid references public.classes (id),
  target_student_id uuid references public.students (id),
  academic_year_id uuid references public.academic_years (id),
  status text not null default 'draft' check (status in ('draft', 'published', 'archived')),
  published_at timestamptz,
  expires_at timestamptz,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  check (audience_type <> 'class' or target_class_id is not null),
  check (audience_type <> 'learner' or target_student_id is not null)
);
create index school_announcements_school_idx on public.school_announcements (school_id, created_at desc);

-- Whoever writes: the targets and the year belong to the row's school; an announcement starts as
-- a draft and moves only draft -> published -> archived (or draft -> archived); publication
-- stamps published_at when it is missing.
create function velmora_private.school_announcements_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if new.target_class_id is not null then
    perform velmora_private.require_same_school(new.school_id, 'public.classes', new.target_class_id);
  end if;
  if new.target_student_id is not null then
    perform velmora_private.require_same_school(new.school_id, 'public.students', new.target_student_id);
  end if;
  if new.academic_year_id is not null then
    perform velmora_private.require_same_school(new.school_id, 'public.academic_years', new.academic_year_id);
  end if;
  if tg_op = 'INSERT' and new.status <> 'draft' then
    raise exception 'A new announcement starts as a draft.';
  end if;
  if tg_op = 'UPDATE' and new.status is distinct from old.status
     and not (old.status = 'draft' and new.status in ('published', 'archived')
              or old.status = 'published' and new.status = 'archived') then
    raise exception 'An announcement that is % cannot become %.', old.status, new.status;
  end if;
  if new.status = 'published' and new.published_at is null then
    new.published_at := now();
  end if;
  return new;
end $$;
create trigger school_announcements_guard before insert or update on public.school_announcements
  for each row execute function velmora_private.school_announcements_guard();
create trigger school_announcements_writer before insert on public.school_announcements
  for each row execute function velmora_private.stamp_writer('created_by');
create trigger school_announcements_touch before update on public.school_announcements
  for each row execute function velmora_private.touch_updated_at();

-- Publication tells the school once: a school-update device notice for staff and the targeted
-- portal accounts, and a notification for each member of staff.
create function velmora_private.school_announcements_published() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  insert into velmora_private.device_notices (school_id, audience, target_class_id, target_student_id, type,
                                              title, message, available_at, expires_at, source_type, source_id)
  values (new.school_id, 'all',
          case when new.audience_type = 'class' then new.target_class_id end,
          case when new.audience_type = 'learner' then new.target_student_id end,
          'school-update', new.title, new.message, now(), new.expires_at, 'school_announcement', new.id);
  perform velmora_private.notify_staff(new.school_id, 'announcement', new.title, new.message,
                                       'school_announcement', new.id::text);
  return null;
end $$;
create trigger school_announcements_published after update of status on public.school_announcements
  for each row when (new.status = 'published' and old.status is distinct from 'published')
  execute function velmora_private.school_announcements_published();

alter table public.school_announcements enable row level security;
call velmora_private.add_admin_read_rule('public.school_announcements');
call velmora_private.add_admin_write_rules('public.school_announcements');
grant select, insert, update, delete on public.school_announcements to authenticated;

