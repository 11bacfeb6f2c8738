-- The school timetable: one row per weekly period, and each school's lesson reminder settings.
-- Administrators write periods; a teacher reads only the published periods assigned to them.

create table public.timetable_entries (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  academic_year_id uuid not null references public.academic_years (id),
  term_id uuid references public.terms (id),
  class_id uuid not null references public.classes (id),
  subject_id uuid not null references public.subjects (id),
  teacher_user_id uuid not null references public.school_users (id),
  weekday integer not null check (weekday between 1 and 7),
  start_time time not null,
  end_time time not null,
  room text check (char_length(room) <= 120),
  status text not null default 'draft' check (status in ('draft', 'published')),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index timetable_entries_year_idx on public.timetable_entries (academic_year_id, weekday);
create index timetable_entries_school_idx on public.timetable_entries (school_id, academic_year_id);
create index timetable_entries_teacher_idx on public.timetable_entries (teacher_user_id, status);

-- Whoever writes: the year, term, class, subject and teacher belong to the row's school and the
-- term to the row's year; then the rules of a period, each refused with its own sentence in this
-- order. Periods overlap when they share the year and weekday, their times intersect and their
-- terms are the same or either covers the whole year; drafts count too. The year's periods are
-- checked one writer at a time, so two periods written at once cannot both pass.
create function velmora_private.timetable_entries_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.academic_years', new.academic_year_id);
  perform velmora_private.require_same_school(new.school_id, 'public.classes', new.class_id);
  perform velmora_private.require_same_school(new.school_id, 'public.subjects', new.subject_id);
  perform velmora_private.require_same_school(new.school_id, 'public.school_users', new.teacher_user_id);
  if new.term_id is not null
     and not exists (select from public.terms where id = new.term_id and academic_year_id = new.academic_year_id) then
    perform velmora_private.require_same_school(new.school_id, 'public.terms', new.term_id);
    raise exception 'Choose a term of the selected academic year.';
  end if;

  if new.end_time <= new.start_time then
    raise exception 'Timetable end time must be after start time';
  end if;
  if not exists (select from public.teacher_assignments
                 where teacher_user_id = new.teacher_user_id and class_id = new.class_id
                   and subject_id = new.subject_id and academic_year_id = new.academic_year_id) then
    raise exception 'Teacher must be assigned to this class and subject for the selected academic year';
  end if;

  perform pg_advisory_xact_lock(hashtextextended('timetable:' || new.academic_year_id::text, 0));
  if exists (select from public.timetable_entries e
             where e.academic_year_id = new.academic_year_id and e.weekday = new.weekday and e.id <> new.id
               and e.class_id = new.class_id
               and e.start_time < new.end_time and new.start_time < e.end_time
               and (e.term_id is null or new.term_id is null or e.term_id = new.term_id)) then
    raise exception 'This class already has an overlapping period';
  end if;
  if exists (select from public.timetable_entries e
             where e.academic_year_id = new.academic_year_id and e.weekday = new.weekday and e.id <> new.id
               and e.teacher_user_id = new.teacher_user_id
               and e.start_time < new.end_time and new.start_time < e.end_time
               and (e.term_id is null or new.term_id is null or e.term_id = new.term_id)) then
    raise exception 'This teacher already has an overlapping period';
  end if;
  return new;
end $$;
create trigger timetable_entries_guard before insert or update on public.timetable_entries
  for each row execute function velmora_private.timetable_entries_guard();
create trigger timetable_entries_touch before update on public.timetable_entries
  for each row execute function velmora_private.touch_updated_at();

alter table public.timetable_entries enable row level security;
create policy timetable_entries_read on public.timetable_entries for select to authenticated
  using (school_id = (select velmora_private.admin_school())
         or (teacher_user_id = (select auth.uid()) and status = 'published'
             and school_id = (select velmora_private.staff_school())));
call velmora_private.add_admin_write_rules('public.timetable_entries');
grant select, insert, update, delete on public.timetable_entries to authenticated;

-- One row per school; written only by velmora_save_lesson_reminder_settings.
create table public.lesson_reminder_settings (
  school_id uuid primary key references public.schools (id) on delete cascade,
  enabled boolean not null default true,
  minutes_before integer not null default 10 check (minutes_before between 0 and 60),
  timezone text not null default 'Africa/Accra',
  updated_by uuid references auth.users (id) on delete set null,
  updated_at timestamptz not null default now()
);
create trigger lesson_reminder_settings_touch before update on public.lesson_reminder_settings
  for each row execute function velmora_private.touch_updated_at();

alter table public.lesson_reminder_settings enable row level security;
call velmora_private.add_staff_read_rule('public.lesson_reminder_settings');
grant select on public.lesson_reminder_settings to authenticated;

-- Registration seeds new schools; the schools made before this table get their defaults here.
insert into public.lesson_reminder_settings (school_id)
  select id from public.schools
on conflict do nothing;
