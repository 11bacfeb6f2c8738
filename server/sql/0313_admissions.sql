-- Admission applications: created, moved through their statuses and accepted through procedures,
-- edited by the school's administrator; applicant photos live in the bucket admission-photos.
create table public.admission_applications (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  academic_year_id uuid not null references public.academic_years (id),
  application_no text not null,
  full_name text not null check (btrim(full_name) <> '' and char_length(full_name) <= 200),
  gender text check (gender in ('Male', 'Female')),
  date_of_birth date,
  previous_school text not null default '' check (char_length(previous_school) <= 200),
  requested_class_id uuid references public.classes (id),
  guardian_name text not null default '' check (char_length(guardian_name) <= 200),
  guardian_phone text not null default '' check (char_length(guardian_phone) <= 200),
  guardian_email text not null default '' check (char_length(guardian_email) <= 200),
  guardian_relationship text not null default '' check (char_length(guardian_relationship) <= 200),
  address text not null default '' check (char_length(address) <= 500),
  notes text not null default '' check (char_length(notes) <= 2000),
  photo_path text,
  status text not null default 'submitted'
    check (status in ('draft', 'submitted', 'under_review', 'accepted', 'rejected', 'waitlisted')),
  accepted_student_id uuid,
  decision_note text check (char_length(decision_note) <= 1000),
  decided_at timestamptz,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint admission_applications_school_id_application_no_key unique (school_id, application_no)
);
create index admission_applications_school_idx on public.admission_applications (school_id, created_at desc);

-- "ADM-<yyyy>-<nnnn>": a per-school counter for each calendar year, made here whatever the insert says.
create function velmora_private.admission_applications_number() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_year text := to_char(now(), 'YYYY');
  v_next text;
begin
  v_next := velmora_private.next_counter(new.school_id, 'application_no:' || v_year)::text;
  new.application_no := 'ADM-' || v_year || '-' || lpad(v_next, greatest(4, length(v_next)), '0');
  return new;
end $$;
create trigger admission_applications_number before insert on public.admission_applications
  for each row execute function velmora_private.admission_applications_number();

-- Values every writer meets, and what an administrator's own update may not touch: the school,
-- year and number, and what only the procedures set (status, the learner made on acceptance, the
-- decision time, the creator).
create function velmora_private.admission_applications_values() returns trigger
language plpgsql set search_path = pg_catalog
as $$
begin
  new.gender := nullif(btrim(new.gender, E' \t\r\n'), '');
  if new.requested_class_id is not null
     and velmora_private.class_school(new.requested_class_id) is distinct from new.school_id then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if new.photo_path is not null
     and (tg_op = 'INSERT' or new.photo_path is distinct from old.photo_path)
     and not velmora_private.is_photo_path(new.photo_path, new.school_id, new.id) then
    raise exception 'Upload the applicant photo for this application before attaching it.';
  end if;
  if tg_op = 'UPDATE' then
    if velmora_private.is_client_statement()
       and (new.id, new.school_id, new.academic_year_id, new.application_no, new.status, new.accepted_student_id,
            new.decided_at, new.created_by, new.created_at)
           is distinct from
           (old.id, old.school_id, old.academic_year_id, old.application_no, old.status, old.accepted_student_id,
            old.decided_at, old.created_by, old.created_at) then
      raise exception 'You do not have permission to change the year, number or status of an application here.'
        using errcode = '42501';
    end if;
    new.updated_at := clock_timestamp();
  end if;
  return new;
end $$;
create trigger admission_applications_values before insert or update on public.admission_applications
  for each row execute function velmora_private.admission_applications_values();

revoke all on function velmora_private.admission_applications_number(),
  velmora_private.admission_applications_values() from public;

alter table public.admission_applications enable row level security;
create policy admission_applications_read on public.admission_applications for select to authenticated
  using (school_id = (select velmora_private.admin_school()));
create policy admission_applications_update on public.admission_applications for update to authenticated
  using (school_id = (select velmora_private.admin_write_school()))
  with check (school_id = (select velmora_private.admin_write_school()));
grant select, update on public.admission_applications to authenticated;

-- Applicant photos: "<school>/<application>/<epoch ms>.<ext>", read and written only by the
-- administrator of that school (writes while the school is not suspended).
create policy admission_photos_read on storage.objects for select to authenticated
  using (bucket_id = 'admission-photos'
         and velmora_private.photo_path_school(name) = (select velmora_private.admin_school()));
create policy admission_photos_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'admission-photos'
              and velmora_private.photo_path_school(name) = (select velmora_private.admin_write_school()));
create policy admission_photos_update on storage.objects for update to authenticated
  using (bucket_id = 'admission-photos'
         and velmora_private.photo_path_school(name) = (select velmora_private.admin_write_school()))
  with check (bucket_id = 'admission-photos'
              and velmora_private.photo_path_school(name) = (select velmora_private.admin_write_school()));
create policy admission_photos_delete on storage.objects for delete to authenticated
  using (bucket_id = 'admission-photos'
         and velmora_private.photo_path_school(name) = (select velmora_private.admin_write_school()));

-- The application of the caller's school, locked for the change; anything else is refused alike,
-- so another school's ids reveal nothing.
create function velmora_private.lock_admission_application(p_application_id uuid, p_school uuid)
returns public.admission_applications
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_row public.admission_applications;
begin
  select * into v_row from public.admission_applications
  where id = p_application_id and school_id = p_school for update;
  if not found then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  return v_row;
end $$;
revoke all on function velmora_private.lock_admission_application(uuid, uuid) from public;

create function public.create_admission_application(
  p_academic_year_id uuid, p_full_name text, p_gender text, p_date_of_birth date, p_previous_school text,
  p_requested_class_id uuid, p_guardian_name text, p_guardian_phone text, p_guardian_email text,
  p_guardian_relationship text, p_address text, p_notes text, p_photo_path text, p_school_id uuid)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can manage admissions.');
  v_gender text := nullif(velmora_private.trim_space(p_gender), '');
  v_id uuid;
begin
  if p_school_id is distinct from v_school then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if velmora_private.year_school(p_academic_year_id) is distinct from v_school then
    raise exception 'Select an academic year of your school.';
  end if;
  if velmora_private.trim_space(p_full_name) = '' then
    raise exception 'Enter the applicant''s full name.';
  end if;
  if v_gender is not null and v_gender not in ('Male', 'Female') then
    raise exception 'Choose Male or Female.';
  end if;
  if p_date_of_birth > current_date then
    raise exception 'Date of birth must be a valid past date.';
  end if;
  if greatest(char_length(p_full_name), char_length(p_previous_school), char_length(p_guardian_name),
              char_length(p_guardian_phone), char_length(p_guardian_email),
              char_length(p_guardian_relationship)) > 200
     or char_length(p_address) > 500 or char_length(p_notes) > 2000 then
    raise exception 'An admission field is too long.';
  end if;
  insert into public.admission_applications (
    school_id, academic_year_id, full_name, gender, date_of_birth, previous_school, requested_class_id,
    guardian_name, guardian_phone, guardian_email, guardian_relationship, address, notes, photo_path,
    status, created_by)
  values (
    v_school, p_academic_year_id, velmora_private.trim_space(p_full_name), v_gender, p_date_of_birth,
    velmora_private.trim_space(p_previous_school), p_requested_class_id,
    velmora_private.trim_space(p_guardian_name), velmora_private.trim_space(p_guardian_phone),
    lower(velmora_private.trim_space(p_guardian_email)), velmora_private.trim_space(p_guardian_relationship),
    velmora_private.trim_space(p_address), velmora_private.trim_space(p_notes), p_photo_path,
    'submitted', auth.uid())
  returning id into v_id;
  return jsonb_build_object('id', v_id);
end $$;

create function public.set_admission_status(p_application_id uuid, p_status text, p_note text)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can manage admissions.');
  v_row public.admission_applications := velmora_private.lock_admission_application(p_application_id, v_school);
begin
  if v_row.status = 'accepted' then
    raise exception 'An accepted application cannot change status.';
  end if;
  if p_status = 'accepted' then
    raise exception 'Use Accept to turn an application into a learner.';
  end if;
  if p_status is null or p_status not in ('draft', 'submitted', 'under_review', 'waitlisted', 'rejected') then
    raise exception 'Choose draft, submitted, under review, waitlisted or rejected.';
  end if;
  if char_length(p_note) > 1000 then
    raise exception 'An admission field is too long.';
  end if;
  update public.admission_applications
  set status = p_status, decision_note = p_note, decided_at = clock_timestamp()
  where id = v_row.id;
  perform velmora_private.audit(v_school, auth.uid(), 'admission.status_changed', 'admission_applications',
                                v_row.id::text, jsonb_build_object('from', v_row.status, 'to', p_status));
end $$;

-- The learner is made from the application (code from the school's counter, admitted today) and
-- enrolled in the application's year only when the requested class is set and still active.
create function public.accept_admission_application(p_application_id uuid)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can manage admissions.');
  v_row public.admission_applications := velmora_private.lock_admission_application(p_application_id, v_school);
  v_student uuid;
begin
  if v_row.status = 'accepted' then
    raise exception 'This application has already been accepted.';
  end if;
  insert into public.students (school_id, full_name, gender, date_of_birth, admission_date, guardian_name,
                               guardian_phone, guardian_email, address)
  values (v_school, v_row.full_name, v_row.gender, v_row.date_of_birth, current_date,
          nullif(v_row.guardian_name, ''), nullif(v_row.guardian_phone, ''), nullif(v_row.guardian_email, ''),
          nullif(v_row.address, ''))
  returning id into v_student;
  insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
  select v_school, v_student, c.id, v_row.academic_year_id
  from public.classes c
  where c.id = v_row.requested_class_id and c.school_id = v_school and c.active;
  update public.admission_applications
  set status = 'accepted', accepted_student_id = v_student, decided_at = clock_timestamp()
  where id = v_row.id;
  perform velmora_private.audit(v_school, auth.uid(), 'admission.accepted', 'admission_applications',
                                v_row.id::text, jsonb_build_object('student_id', v_student));
  return jsonb_build_object('student_id', v_student, 'photo_path', v_row.photo_path);
end $$;

revoke all on function
  public.create_admission_application(uuid, text, text, date, text, uuid, text, text, text, text, text, text,
                                      text, uuid),
  public.set_admission_status(uuid, text, text), public.accept_admission_application(uuid)
  from public, anon;
grant execute on function
  public.create_admission_application(uuid, text, text, date, text, uuid, text, text, text, text, text, text,
                                      text, uuid),
  public.set_admission_status(uuid, text, text), public.accept_admission_application(uuid)
  to authenticated;
