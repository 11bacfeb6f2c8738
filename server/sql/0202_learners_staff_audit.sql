-- Learners and their enrolments, staff attendance and leave, the audit trail and teacher
-- invitations.

create table velmora_private.school_counters (
  school_id uuid not null references public.schools (id) on delete cascade,
  kind text not null,
  next_value integer not null default 1,
  primary key (school_id, kind)
);

create function velmora_private.next_counter(p_school uuid, p_kind text) returns integer
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_value integer;
begin
  insert into velmora_private.school_counters (school_id, kind) values (p_school, p_kind)
    on conflict do nothing;
  update velmora_private.school_counters set next_value = next_value + 1
    where school_id = p_school and kind = p_kind
    returning next_value - 1 into v_value;
  return v_value;
end $$;

create table public.students (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  student_code text not null,
  name_order text not null default 'unknown' check (name_order in ('surname_first', 'unknown')),
  full_name text not null check (btrim(full_name) <> ''),
  gender text,
  date_of_birth date,
  admission_date date,
  guardian_name text,
  guardian_phone text,
  guardian_email text,
  address text,
  photo_url text,
  status text not null default 'active',
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create unique index students_school_id_student_code_key on public.students (school_id, upper(student_code));
-- Learner lists are read a page at a time in name order: the page is read from here, whatever the
-- size of the school.
create index students_school_id_full_name_idx on public.students (school_id, full_name);

create function velmora_private.students_code() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_code text;
begin
  new.student_code := btrim(coalesce(new.student_code, ''));
  if new.student_code = '' then
    select school_code into v_code from public.schools where id = new.school_id;
    loop
      new.student_code := v_code || '-' ||
        lpad(velmora_private.next_counter(new.school_id, 'student_code')::text, 6, '0');
      exit when not exists (select from public.students
                            where school_id = new.school_id and upper(student_code) = upper(new.student_code));
    end loop;
  end if;
  return new;
end $$;
create trigger students_code before insert or update of student_code on public.students
  for each row execute function velmora_private.students_code();
create trigger students_touch before update on public.students
  for each row execute function velmora_private.touch_updated_at();

create table public.student_enrolments (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  student_id uuid not null references public.students (id) on delete cascade,
  class_id uuid not null references public.classes (id),
  academic_year_id uuid not null references public.academic_years (id),
  created_at timestamptz not null default now(),
  constraint student_enrolments_student_id_academic_year_id_key unique (student_id, academic_year_id)
);
create index student_enrolments_class_idx on public.student_enrolments (class_id, academic_year_id);
create index student_enrolments_school_idx on public.student_enrolments (school_id, academic_year_id);

create function velmora_private.student_enrolments_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if not exists (select from public.students where id = new.student_id and school_id = new.school_id)
     or not exists (select from public.classes where id = new.class_id and school_id = new.school_id)
     or velmora_private.year_school(new.academic_year_id) is distinct from new.school_id then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  return new;
end $$;
create trigger student_enrolments_guard before insert or update on public.student_enrolments
  for each row execute function velmora_private.student_enrolments_guard();

create table public.staff_attendance (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  staff_user_id uuid not null references public.school_users (id) on delete cascade,
  attendance_date date not null,
  status text not null check (status in ('present', 'late', 'absent', 'leave', 'excused')),
  check_in time,
  check_out time,
  note text,
  recorded_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint staff_attendance_school_id_staff_user_id_attendance_date_key
    unique (school_id, staff_user_id, attendance_date)
);

create function velmora_private.staff_attendance_stamp() returns trigger
language plpgsql
as $$
begin
  if velmora_private.is_client_statement() then
    new.recorded_by := auth.uid();
  end if;
  if tg_op = 'UPDATE' then
    new.updated_at := clock_timestamp();
  end if;
  return new;
end $$;
create trigger staff_attendance_stamp before insert or update on public.staff_attendance
  for each row execute function velmora_private.staff_attendance_stamp();

create table public.staff_leave (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  staff_user_id uuid not null,
  leave_type text not null check (leave_type in ('annual', 'sick', 'maternity', 'paternity', 'study', 'other')),
  start_date date not null,
  end_date date not null,
  reason text,
  status text not null default 'pending' check (status in ('pending', 'approved', 'rejected')),
  admin_note text,
  approved_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint staff_leave_staff_user_id_fkey foreign key (staff_user_id)
    references public.school_users (id) on delete cascade,
  check (end_date >= start_date)
);
create index staff_leave_school_idx on public.staff_leave (school_id, start_date);

create function velmora_private.staff_leave_stamp() returns trigger
language plpgsql
as $$
begin
  if velmora_private.is_client_statement() then
    new.approved_by := case when new.status = 'approved' then auth.uid() end;
  end if;
  if tg_op = 'UPDATE' then
    new.updated_at := clock_timestamp();
  end if;
  return new;
end $$;
create trigger staff_leave_stamp before insert or update on public.staff_leave
  for each row execute function velmora_private.staff_leave_stamp();

create table public.audit_log (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  actor_user_id uuid default auth.uid() references auth.users (id) on delete set null,
  action text not null,
  entity_type text not null,
  entity_id text,
  details jsonb not null default '{}' check (jsonb_typeof(details) = 'object'),
  created_at timestamptz not null default now()
);
create index audit_log_school_idx on public.audit_log (school_id, created_at desc);

create function velmora_private.audit_log_actor() returns trigger
language plpgsql
as $$
begin
  if velmora_private.is_client_statement() then
    new.actor_user_id := auth.uid();
  end if;
  return new;
end $$;
create trigger audit_log_actor before insert on public.audit_log
  for each row execute function velmora_private.audit_log_actor();

-- Procedures and edge functions record their own changes with this.
create function velmora_private.audit(p_school uuid, p_actor uuid, p_action text, p_entity_type text,
                                      p_entity_id text, p_details jsonb default '{}')
returns void
language sql security definer set search_path = pg_catalog
as $$
  insert into public.audit_log (school_id, actor_user_id, action, entity_type, entity_id, details)
  values (p_school, p_actor, p_action, p_entity_type, p_entity_id, coalesce(p_details, '{}'))
$$;

create table velmora_private.teacher_invitation_tokens (
  invitation_id uuid primary key references public.teacher_invitations (id) on delete cascade,
  token_hash text not null,
  created_at timestamptz not null default now()
);

revoke all on all functions in schema velmora_private from public;
revoke all on velmora_private.school_counters, velmora_private.teacher_invitation_tokens from public;

-- Row rules.
alter table public.students enable row level security;
alter table public.student_enrolments enable row level security;
alter table public.staff_attendance enable row level security;
alter table public.staff_leave enable row level security;
alter table public.audit_log enable row level security;

create policy students_read on public.students for select to authenticated
  using (school_id = (select velmora_private.staff_school()));
call velmora_private.add_admin_write_rules('public.students');
grant select, insert, update, delete on public.students to authenticated;

create policy student_enrolments_read on public.student_enrolments for select to authenticated
  using (school_id = (select velmora_private.staff_school()));
call velmora_private.add_admin_write_rules('public.student_enrolments');
grant select, insert, update, delete on public.student_enrolments to authenticated;

-- Attendance and leave are written for staff accounts of the same school (looked up by key).
create policy staff_attendance_read on public.staff_attendance for select to authenticated
  using (school_id = (select velmora_private.admin_school()));
create policy staff_attendance_insert on public.staff_attendance for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school())
              and exists (select from public.school_users u
                          where u.id = staff_user_id and u.school_id = staff_attendance.school_id
                            and u.role in ('school_admin', 'teacher', 'class_teacher')));
create policy staff_attendance_update on public.staff_attendance for update to authenticated
  using (school_id = (select velmora_private.admin_write_school()))
  with check (school_id = (select velmora_private.admin_write_school())
              and exists (select from public.school_users u
                          where u.id = staff_user_id and u.school_id = staff_attendance.school_id
                            and u.role in ('school_admin', 'teacher', 'class_teacher')));
grant select, insert, update on public.staff_attendance to authenticated;

create policy staff_leave_read on public.staff_leave for select to authenticated
  using (school_id = (select velmora_private.admin_school()));
create policy staff_leave_insert on public.staff_leave for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school())
              and exists (select from public.school_users u
                          where u.id = staff_user_id and u.school_id = staff_leave.school_id
                            and u.role in ('school_admin', 'teacher', 'class_teacher')));
create policy staff_leave_update on public.staff_leave for update to authenticated
  using (school_id = (select velmora_private.admin_write_school()))
  with check (school_id = (select velmora_private.admin_write_school())
              and exists (select from public.school_users u
                          where u.id = staff_user_id and u.school_id = staff_leave.school_id
                            and u.role in ('school_admin', 'teacher', 'class_teacher')));
create policy staff_leave_delete on public.staff_leave for delete to authenticated
  using (school_id = (select velmora_private.admin_write_school()));
grant select, insert, update, delete on public.staff_leave to authenticated;

create policy audit_log_insert on public.audit_log for insert to authenticated
  with check (school_id = (select velmora_private.staff_school())
              and (select velmora_private.school_writable(velmora_private.staff_school())));
grant insert on public.audit_log to authenticated;
