-- Academic years and terms, classes, subjects and the subjects each class offers, class teachers
-- and teaching assignments.

create table public.academic_years (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  name text not null check (btrim(name) <> ''),
  is_current boolean not null default false,
  created_at timestamptz not null default now(),
  constraint academic_years_school_id_name_key unique (school_id, name)
);
create unique index academic_years_one_current on public.academic_years (school_id) where is_current;

create function velmora_private.academic_years_new() returns trigger
language plpgsql
as $$
begin
  if velmora_private.is_client_statement() then
    new.is_current := false;
  end if;
  return new;
end $$;
create trigger academic_years_new before insert on public.academic_years
  for each row execute function velmora_private.academic_years_new();

create table public.terms (
  id uuid primary key default gen_random_uuid(),
  academic_year_id uuid not null references public.academic_years (id) on delete cascade,
  name text not null check (btrim(name) <> ''),
  start_date date,
  end_date date,
  created_at timestamptz not null default now(),
  check (end_date is null or start_date is null or end_date >= start_date)
);
create unique index terms_academic_year_id_name_key on public.terms (academic_year_id, lower(btrim(name)));

create function velmora_private.year_school(p_year uuid) returns uuid
language sql stable security definer set search_path = pg_catalog
as $$ select school_id from public.academic_years where id = p_year $$;

create function velmora_private.term_school(p_term uuid) returns uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select y.school_id from public.terms t join public.academic_years y on y.id = t.academic_year_id
  where t.id = p_term
$$;

create table public.classes (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  name text not null check (btrim(name) <> ''),
  level integer not null check (level between 2 and 9),
  active boolean not null default true,
  created_at timestamptz not null default now()
);
create unique index classes_school_id_name_key on public.classes (school_id, lower(btrim(name)));

create table public.subjects (
  id uuid primary key default gen_random_uuid(),
  school_id uuid references public.schools (id) on delete cascade,
  name text not null check (btrim(name) <> ''),
  code text not null check (btrim(code) <> ''),
  phase text,
  active boolean not null default true,
  created_at timestamptz not null default now()
);
create unique index subjects_school_id_code_key on public.subjects (school_id, upper(code))
  where school_id is not null;
create unique index subjects_catalogue_code_key on public.subjects (upper(code)) where school_id is null;

create function velmora_private.subjects_normalise() returns trigger
language plpgsql
as $$
begin
  new.code := upper(btrim(new.code));
  return new;
end $$;
create trigger subjects_normalise before insert or update of code on public.subjects
  for each row execute function velmora_private.subjects_normalise();

-- The levels at which the standard structure offers each catalogue subject.
create table velmora_private.standard_subject_levels (
  code text primary key,
  min_level integer not null,
  max_level integer not null
);

insert into public.subjects (school_id, code, name, phase) values
  (null, 'ENG', 'English Language', 'Basic 2–9'),
  (null, 'MATH', 'Mathematics', 'Basic 2–9'),
  (null, 'SCI', 'Science', 'Basic 2–9'),
  (null, 'RME', 'Religious and Moral Education', 'Basic 2–9'),
  (null, 'GHL', 'Ghanaian Language', 'Basic 2–9'),
  (null, 'CA', 'Creative Arts', 'Basic 2–6'),
  (null, 'OWOP', 'Our World and Our People', 'Basic 2–6'),
  (null, 'HIST', 'History', 'Basic 2–6'),
  (null, 'PHE', 'Physical and Health Education', 'Basic 2–9'),
  (null, 'COMP', 'Computing', 'Basic 4–9'),
  (null, 'FRE', 'French', 'Basic 4–9'),
  (null, 'SOC', 'Social Studies', 'Basic 7–9'),
  (null, 'CT', 'Career Technology', 'Basic 7–9'),
  (null, 'CAD', 'Creative Arts and Design', 'Basic 7–9');

insert into velmora_private.standard_subject_levels (code, min_level, max_level) values
  ('ENG', 2, 9), ('MATH', 2, 9), ('SCI', 2, 9), ('RME', 2, 9), ('GHL', 2, 9), ('CA', 2, 6),
  ('OWOP', 2, 6), ('HIST', 2, 6), ('PHE', 2, 9), ('COMP', 4, 9), ('FRE', 4, 9), ('SOC', 7, 9),
  ('CT', 7, 9), ('CAD', 7, 9);

create table public.class_subjects (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  class_id uuid not null references public.classes (id) on delete cascade,
  subject_id uuid not null references public.subjects (id),
  active boolean not null default true,
  created_at timestamptz not null default now(),
  constraint class_subjects_class_id_subject_id_key unique (class_id, subject_id)
);
create index class_subjects_school_idx on public.class_subjects (school_id);

create function velmora_private.class_subjects_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if not exists (select from public.classes where id = new.class_id and school_id = new.school_id)
     or not exists (select from public.subjects where id = new.subject_id and school_id = new.school_id) then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  return new;
end $$;
create trigger class_subjects_guard before insert or update on public.class_subjects
  for each row execute function velmora_private.class_subjects_guard();

create table public.class_teacher_assignments (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  class_id uuid not null references public.classes (id) on delete cascade,
  academic_year_id uuid not null references public.academic_years (id) on delete cascade,
  teacher_user_id uuid not null references public.school_users (id) on delete cascade,
  can_register_learners boolean not null default false,
  updated_at timestamptz not null default now(),
  constraint class_teacher_assignments_class_id_academic_year_id_key unique (class_id, academic_year_id)
);
create trigger class_teacher_assignments_touch before update on public.class_teacher_assignments
  for each row execute function velmora_private.touch_updated_at();

create table public.teacher_assignments (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  teacher_user_id uuid not null references public.school_users (id) on delete cascade,
  class_id uuid not null references public.classes (id),
  subject_id uuid not null references public.subjects (id),
  academic_year_id uuid not null references public.academic_years (id),
  created_at timestamptz not null default now(),
  unique (teacher_user_id, class_id, subject_id, academic_year_id)
);
create index teacher_assignments_school_idx on public.teacher_assignments (school_id, academic_year_id);

create function velmora_private.teacher_assignments_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if not velmora_private.is_member(new.teacher_user_id, new.school_id)
     or not exists (select from public.classes where id = new.class_id and school_id = new.school_id)
     or not exists (select from public.subjects where id = new.subject_id and school_id = new.school_id)
     or velmora_private.year_school(new.academic_year_id) is distinct from new.school_id then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if not exists (select from public.class_subjects
                 where class_id = new.class_id and subject_id = new.subject_id and active) then
    raise exception 'Select an active subject for this class.';
  end if;
  return new;
end $$;
create trigger teacher_assignments_guard before insert or update on public.teacher_assignments
  for each row execute function velmora_private.teacher_assignments_guard();

-- Read by the class usage counts; the assessment work adds its writes and the rest of its rules.
create table public.assessment_schemes (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  name text not null,
  phase text not null default '',
  kind text not null default 'custom' check (kind in ('sba_30_70', 'custom')),
  active boolean not null default true,
  created_at timestamptz not null default now(),
  unique (school_id, name)
);

create table public.assessment_periods (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id),
  term_id uuid not null references public.terms (id),
  class_id uuid not null references public.classes (id),
  subject_id uuid not null references public.subjects (id),
  scheme_id uuid not null references public.assessment_schemes (id),
  status text not null default 'open' check (status in ('open', 'submitted', 'approved')),
  submitted_at timestamptz,
  approved_at timestamptz,
  submitted_by uuid references auth.users (id),
  approved_by uuid references auth.users (id),
  created_by uuid references auth.users (id),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint assessment_periods_term_id_class_id_subject_id_key unique (term_id, class_id, subject_id)
);
create trigger assessment_periods_touch before update on public.assessment_periods
  for each row execute function velmora_private.touch_updated_at();

grant execute on function velmora_private.year_school(uuid), velmora_private.term_school(uuid)
  to authenticated;

-- Row rules.
alter table public.academic_years enable row level security;
alter table public.terms enable row level security;
alter table public.classes enable row level security;
alter table public.subjects enable row level security;
alter table public.class_subjects enable row level security;
alter table public.class_teacher_assignments enable row level security;
alter table public.teacher_assignments enable row level security;
alter table public.assessment_schemes enable row level security;
alter table public.assessment_periods enable row level security;

create policy academic_years_read on public.academic_years for select to authenticated
  using (school_id = (select velmora_private.staff_school()) or (select velmora_private.is_operator()));
create policy academic_years_insert on public.academic_years for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));
grant select, insert on public.academic_years to authenticated;

-- A term belongs to the school of its year: the years of the caller's school are found once.
create policy terms_read on public.terms for select to authenticated
  using (academic_year_id in (select y.id from public.academic_years y
                              where y.school_id = (select velmora_private.staff_school())));
create policy terms_insert on public.terms for insert to authenticated
  with check (academic_year_id in (select y.id from public.academic_years y
                                   where y.school_id = (select velmora_private.admin_write_school())));
create policy terms_update on public.terms for update to authenticated
  using (academic_year_id in (select y.id from public.academic_years y
                              where y.school_id = (select velmora_private.admin_write_school())))
  with check (academic_year_id in (select y.id from public.academic_years y
                                   where y.school_id = (select velmora_private.admin_write_school())));
grant select, insert, update on public.terms to authenticated;

create policy classes_read on public.classes for select to authenticated
  using (school_id = (select velmora_private.staff_school()) or (select velmora_private.is_operator()));
call velmora_private.add_admin_write_rules('public.classes');
grant select, insert, update, delete on public.classes to authenticated;

-- The shared catalogue (no school) is read by every account of a school and by the operator.
create policy subjects_read on public.subjects for select to authenticated
  using ((school_id is null
          and ((select velmora_private.my_school()) is not null or (select velmora_private.is_operator())))
         or school_id = (select velmora_private.staff_school()));
call velmora_private.add_admin_write_rules('public.subjects');
grant select, insert, update, delete on public.subjects to authenticated;

create policy class_subjects_read on public.class_subjects for select to authenticated
  using (school_id = (select velmora_private.staff_school()));
call velmora_private.add_admin_write_rules('public.class_subjects');
grant select, insert, update, delete on public.class_subjects to authenticated;

create policy class_teacher_assignments_read on public.class_teacher_assignments for select
  to authenticated
  using (school_id = (select velmora_private.admin_school())
         or (teacher_user_id = (select auth.uid())
             and school_id = (select velmora_private.staff_school())));
grant select on public.class_teacher_assignments to authenticated;

create policy teacher_assignments_read on public.teacher_assignments for select to authenticated
  using (school_id = (select velmora_private.staff_school()));
create policy teacher_assignments_insert on public.teacher_assignments for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));
create policy teacher_assignments_delete on public.teacher_assignments for delete to authenticated
  using (school_id = (select velmora_private.admin_write_school()));
grant select, insert, delete on public.teacher_assignments to authenticated;

-- The read rules of the assessment tables come with the rest of their rules
-- (0400_assessment_schemes_and_periods.sql).
grant select on public.assessment_schemes to authenticated;
grant select on public.assessment_periods to authenticated;
