-- The daily learner register: one status per learner and calendar date, whichever class, year and
-- term recorded it (a later save for the same learner and date replaces the earlier row). Staff of
-- the school read it; its administrators write it, and so do the teachers who teach the class in
-- the row's year (any subject) or are its class teachers. The learner must be enrolled in that
-- class and year, and a finalized term refuses every change (the trigger of the term summaries).

create table public.attendance_daily (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  class_id uuid not null references public.classes (id),
  academic_year_id uuid not null references public.academic_years (id),
  term_id uuid not null references public.terms (id),
  student_id uuid not null references public.students (id) on delete cascade,
  attendance_date date not null,
  status text not null check (status in ('present', 'late', 'absent')),
  note text check (char_length(note) <= 500),
  recorded_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint attendance_daily_student_id_attendance_date_key unique (student_id, attendance_date)
);
-- The register of one day, and a class's days of one term.
create index attendance_daily_class_date_idx on public.attendance_daily (class_id, attendance_date);
create index attendance_daily_class_term_idx on public.attendance_daily (class_id, term_id, attendance_date);

-- The class, year and learner belong to the row's school, the term to the row's year, and the
-- learner is enrolled in the class that year, whoever writes.
create function velmora_private.attendance_daily_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.classes', new.class_id);
  perform velmora_private.require_same_school(new.school_id, 'public.academic_years', new.academic_year_id);
  perform velmora_private.require_same_school(new.school_id, 'public.students', new.student_id);
  if not exists (select from public.terms where id = new.term_id and academic_year_id = new.academic_year_id) then
    raise exception 'Select an academic year and one of its terms.';
  end if;
  if not exists (select from public.student_enrolments
                 where student_id = new.student_id and class_id = new.class_id
                   and academic_year_id = new.academic_year_id) then
    raise exception 'Learner does not belong to this class in the selected academic year.';
  end if;
  return new;
end $$;

create trigger attendance_daily_guard before insert or update on public.attendance_daily
  for each row execute function velmora_private.attendance_daily_guard();
create trigger attendance_daily_term_lock before insert or update on public.attendance_daily
  for each row execute function velmora_private.refuse_closed_term_attendance();
create trigger attendance_daily_writer before insert or update on public.attendance_daily
  for each row execute function velmora_private.stamp_writer('recorded_by');
create trigger attendance_daily_touch before update on public.attendance_daily
  for each row execute function velmora_private.touch_updated_at();

-- The classes and years whose register the caller may write as a teacher: a teaching assignment
-- (any subject) or a class-teacher assignment, in the caller's school while it is writable. Row
-- rules call it once per statement, in an uncorrelated sub-select.
create function velmora_private.attendance_scopes()
returns table (class_id uuid, academic_year_id uuid)
language sql stable security definer set search_path = pg_catalog
as $$
  select a.class_id, a.academic_year_id from public.teacher_assignments a
  where a.teacher_user_id = auth.uid() and a.school_id = velmora_private.staff_write_school()
  union
  select c.class_id, c.academic_year_id from public.class_teacher_assignments c
  where c.teacher_user_id = auth.uid() and c.school_id = velmora_private.staff_write_school()
$$;
revoke all on function velmora_private.attendance_daily_guard(), velmora_private.attendance_scopes()
  from public;
grant execute on function velmora_private.attendance_scopes() to authenticated;

alter table public.attendance_daily enable row level security;
call velmora_private.add_staff_read_rule('public.attendance_daily');
create policy attendance_daily_insert on public.attendance_daily for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school())
              or (school_id = (select velmora_private.staff_write_school())
                  and (class_id, academic_year_id) in (select s.class_id, s.academic_year_id
                                                       from velmora_private.attendance_scopes() s)));
-- An upsert's update is checked against the row it replaces too, so a teacher never overwrites
-- the register of a class that is not theirs.
create policy attendance_daily_update on public.attendance_daily for update to authenticated
  using (school_id = (select velmora_private.admin_write_school())
         or (school_id = (select velmora_private.staff_write_school())
             and (class_id, academic_year_id) in (select s.class_id, s.academic_year_id
                                                  from velmora_private.attendance_scopes() s)))
  with check (school_id = (select velmora_private.admin_write_school())
              or (school_id = (select velmora_private.staff_write_school())
                  and (class_id, academic_year_id) in (select s.class_id, s.academic_year_id
                                                       from velmora_private.attendance_scopes() s)));
grant select, insert, update on public.attendance_daily to authenticated;
