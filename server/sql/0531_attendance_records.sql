-- Term attendance summaries: one row per learner and term with the days present out of the school
-- days, read by report cards and analytics. Staff of the school read them; its administrators
-- write them (an array upsert, one row per learner). While the term is finalized no attendance row
-- of it may be written; the trigger that refuses is shared with the daily attendance register.

create table public.attendance_records (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id),
  student_id uuid not null references public.students (id) on delete cascade,
  term_id uuid not null references public.terms (id),
  present_days integer not null check (present_days >= 0),
  school_days integer not null check (school_days >= 0 and school_days <= 366),
  updated_by uuid references auth.users (id) on delete set null,
  updated_at timestamptz not null default now(),
  constraint attendance_records_days check (present_days <= school_days),
  constraint attendance_records_student_id_term_id_key unique (student_id, term_id)
);
create index attendance_records_school_term_idx on public.attendance_records (school_id, term_id);

-- Attendance of a finalized term is locked: for a change, both the term the row had and the term
-- it gets must be open. Attached to every attendance table that has a term_id.
create function velmora_private.refuse_closed_term_attendance() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if velmora_private.term_closed(new.term_id)
     or (tg_op = 'UPDATE' and old.term_id is distinct from new.term_id and velmora_private.term_closed(old.term_id)) then
    raise exception 'Attendance changes are not allowed for a finalized term. Ask your school administrator to reopen the term.';
  end if;
  return new;
end $$;

-- The writer and the time are the server's.
create function velmora_private.attendance_records_stamp() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  new.updated_by := auth.uid();
  new.updated_at := clock_timestamp();
  return new;
end $$;

-- The learner and the term belong to the row's school: the rule of report details.
create trigger attendance_records_guard before insert or update on public.attendance_records
  for each row execute function velmora_private.learner_reports_guard();
create trigger attendance_records_term_lock before insert or update on public.attendance_records
  for each row execute function velmora_private.refuse_closed_term_attendance();
create trigger attendance_records_stamp before insert or update on public.attendance_records
  for each row execute function velmora_private.attendance_records_stamp();

revoke all on function velmora_private.refuse_closed_term_attendance(),
  velmora_private.attendance_records_stamp() from public;

alter table public.attendance_records enable row level security;
create policy attendance_records_read on public.attendance_records for select to authenticated
  using (school_id = (select velmora_private.staff_school()));
create policy attendance_records_insert on public.attendance_records for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));
create policy attendance_records_update on public.attendance_records for update to authenticated
  using (school_id = (select velmora_private.admin_write_school()))
  with check (school_id = (select velmora_private.admin_write_school()));
grant select, insert, update on public.attendance_records to authenticated;
