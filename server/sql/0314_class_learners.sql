-- The class teacher's learner list: reading it, registering and editing learners singly or from a
-- spreadsheet, attaching their photos and writing their report comments. Who may do what is
-- velmora_private.class_learner_access; administrators pass for any class of their school.

-- A learner profile from the client, checked and normalised: {error} with the refusal sentence,
-- or {profile} with trimmed texts (blank ones null), gender "Male", "Female" or null, dates as
-- YYYY-MM-DD and the name order.
create function velmora_private.learner_profile(p_values jsonb, p_code_required boolean) returns jsonb
language plpgsql stable set search_path = pg_catalog
as $$
declare
  v_text jsonb := '{}';
  v_key text;
  v_value text;
  v_gender text;
  v_born date;
  v_admitted date;
begin
  if jsonb_typeof(p_values) is distinct from 'object' then
    return jsonb_build_object('error', 'Enter a learner code and full name.');
  end if;
  foreach v_key in array array['full_name', 'student_code', 'date_of_birth', 'admission_date', 'guardian_name',
                               'guardian_phone', 'guardian_email', 'address', 'gender'] loop
    v_value := velmora_private.trim_space(p_values ->> v_key);
    if char_length(v_value) > (case when v_key = 'address' then 500 else 200 end) then
      return jsonb_build_object('error', 'A learner field is too long.');
    end if;
    v_text := v_text || jsonb_build_object(v_key, v_value);
  end loop;
  if v_text ->> 'full_name' = '' or (p_code_required and v_text ->> 'student_code' = '') then
    return jsonb_build_object('error', 'Enter a learner code and full name.');
  end if;
  v_gender := case lower(v_text ->> 'gender') when 'male' then 'Male' when 'female' then 'Female'
                                              when '' then null else '?' end;
  if v_gender = '?' then
    return jsonb_build_object('error', 'Choose Male or Female.');
  end if;
  v_born := velmora_private.iso_date(v_text ->> 'date_of_birth');
  v_admitted := velmora_private.iso_date(v_text ->> 'admission_date');
  if (v_text ->> 'date_of_birth' <> '' and v_born is null)
     or (v_text ->> 'admission_date' <> '' and v_admitted is null) then
    return jsonb_build_object('error', 'Use valid dates in YYYY-MM-DD format.');
  end if;
  if v_born not between date '1900-01-01' and current_date then
    return jsonb_build_object('error', 'Date of birth must be a valid past date.');
  end if;
  if v_admitted not between date '1900-01-01' and current_date then
    return jsonb_build_object('error', 'Admission date must be a valid past date.');
  end if;
  if v_text ->> 'guardian_email' <> '' and v_text ->> 'guardian_email' !~ '^[^@\s]+@[^@\s]+\.[^@\s]+$' then
    return jsonb_build_object('error', 'Enter a valid guardian email.');
  end if;
  return jsonb_build_object('profile', jsonb_build_object(
    'full_name', v_text ->> 'full_name',
    'student_code', v_text ->> 'student_code',
    'gender', v_gender,
    'date_of_birth', v_born,
    'admission_date', v_admitted,
    'guardian_name', nullif(v_text ->> 'guardian_name', ''),
    'guardian_phone', nullif(v_text ->> 'guardian_phone', ''),
    'guardian_email', nullif(v_text ->> 'guardian_email', ''),
    'address', nullif(v_text ->> 'address', ''),
    'name_order', case when p_values ->> 'name_order' = 'surname_first' then 'surname_first' else 'unknown' end));
end $$;

-- Whether another learner of the school already holds the code (codes compare ignoring case).
create function velmora_private.learner_code_taken(p_school uuid, p_code text, p_except uuid) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select exists (select from public.students
                 where school_id = p_school and upper(student_code) = upper(p_code)
                   and id is distinct from p_except)
$$;

-- A new learner of the school from a checked profile, enrolled in the class and year.
create function velmora_private.register_class_learner(p_school uuid, p_class_id uuid, p_year_id uuid,
                                                      p_profile jsonb)
returns uuid
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_student uuid;
begin
  insert into public.students (school_id, student_code, name_order, full_name, gender, date_of_birth,
                               admission_date, guardian_name, guardian_phone, guardian_email, address)
  values (p_school, p_profile ->> 'student_code', p_profile ->> 'name_order', p_profile ->> 'full_name',
          p_profile ->> 'gender', (p_profile ->> 'date_of_birth')::date, (p_profile ->> 'admission_date')::date,
          p_profile ->> 'guardian_name', p_profile ->> 'guardian_phone', p_profile ->> 'guardian_email',
          p_profile ->> 'address')
  returning id into v_student;
  insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id)
  values (p_school, v_student, p_class_id, p_year_id);
  return v_student;
end $$;

create function velmora_private.require_class_enrolment(p_student_id uuid, p_class_id uuid, p_year_id uuid)
returns void
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  if not exists (select from public.student_enrolments
                 where student_id = p_student_id and class_id = p_class_id and academic_year_id = p_year_id) then
    raise exception 'This learner is not enrolled in your assigned class.';
  end if;
end $$;

revoke all on function velmora_private.learner_profile(jsonb, boolean),
  velmora_private.learner_code_taken(uuid, text, uuid),
  velmora_private.register_class_learner(uuid, uuid, uuid, jsonb),
  velmora_private.require_class_enrolment(uuid, uuid, uuid) from public;

create function public.velmora_class_learners(p_class_id uuid, p_year_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.class_learner_access(p_class_id, p_year_id, 'read');
begin
  return (
    select coalesce(jsonb_agg(jsonb_build_object(
             'id', s.id, 'full_name', s.full_name, 'student_code', s.student_code, 'gender', s.gender,
             'date_of_birth', s.date_of_birth, 'admission_date', s.admission_date,
             'guardian_name', s.guardian_name, 'guardian_phone', s.guardian_phone,
             'guardian_email', s.guardian_email, 'address', s.address, 'photo_url', s.photo_url,
             'name_order', s.name_order)
           order by lower(s.full_name), s.student_code), '[]')
    from public.student_enrolments e
    join public.students s on s.id = e.student_id
    where e.class_id = p_class_id and e.academic_year_id = p_year_id and e.school_id = v_school);
end $$;

-- All or nothing: every row is checked before the first learner is made. Codes already held in
-- the school, or twice in the file, are refused: existing learners are never overwritten. Rows are
-- numbered as in the file, whose first row holds the headers.
create function public.velmora_import_class_learners(p_class_id uuid, p_year_id uuid, p_rows jsonb)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.class_learner_access(p_class_id, p_year_id, 'write');
  v_profiles jsonb := '[]';
  v_codes jsonb := '{}';
  v_checked jsonb;
  v_code text;
  v_row record;
begin
  if jsonb_typeof(p_rows) is distinct from 'array' or jsonb_array_length(p_rows) not between 1 and 500 then
    raise exception 'Import 1 to 500 learners per batch.';
  end if;
  for v_row in select value, ordinality + 1 as line from jsonb_array_elements(p_rows) with ordinality loop
    v_checked := velmora_private.learner_profile(v_row.value, true);
    if v_checked ? 'error' then
      raise exception 'Import row %: %', v_row.line, v_checked ->> 'error';
    end if;
    v_code := upper(v_checked #>> '{profile,student_code}');
    if v_codes ? v_code or velmora_private.learner_code_taken(v_school, v_code, null) then
      raise exception 'Import row %: This learner code is already in use.', v_row.line;
    end if;
    v_codes := v_codes || jsonb_build_object(v_code, true);
    v_profiles := v_profiles || jsonb_build_array(v_checked -> 'profile');
  end loop;
  begin
    perform velmora_private.register_class_learner(v_school, p_class_id, p_year_id, value)
    from jsonb_array_elements(v_profiles);
  exception when unique_violation then
    raise exception 'Import stopped: another registration took one of these learner codes meanwhile. Try again.';
  end;
  return jsonb_build_object('imported', jsonb_array_length(v_profiles));
end $$;

-- Registers (no learner id) or updates a learner of the class and year; returns the learner id.
-- A blank code on registration is made from the school's counter; on update the code changes only
-- to a new, free, non-blank one.
create function public.velmora_save_class_learner(p_class_id uuid, p_year_id uuid, p_student_id uuid,
                                                  p_profile jsonb)
returns text
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.class_learner_access(p_class_id, p_year_id, 'write');
  v_checked jsonb := velmora_private.learner_profile(p_profile, false);
  v_profile jsonb := v_checked -> 'profile';
  v_code text := v_checked #>> '{profile,student_code}';
  v_student uuid := p_student_id;
begin
  if v_checked ? 'error' then
    raise exception '%', v_checked ->> 'error';
  end if;
  if v_student is not null then
    perform velmora_private.require_class_enrolment(v_student, p_class_id, p_year_id);
  end if;
  if v_code <> '' and velmora_private.learner_code_taken(v_school, v_code, v_student) then
    raise exception 'This learner code is already in use.';
  end if;
  begin
    if v_student is null then
      v_student := velmora_private.register_class_learner(v_school, p_class_id, p_year_id, v_profile);
    else
      update public.students
      set student_code = case when v_code = '' then student_code else v_code end,
          name_order = v_profile ->> 'name_order',
          full_name = v_profile ->> 'full_name',
          gender = v_profile ->> 'gender',
          date_of_birth = (v_profile ->> 'date_of_birth')::date,
          admission_date = (v_profile ->> 'admission_date')::date,
          guardian_name = v_profile ->> 'guardian_name',
          guardian_phone = v_profile ->> 'guardian_phone',
          guardian_email = v_profile ->> 'guardian_email',
          address = v_profile ->> 'address'
      where id = v_student and school_id = v_school;
    end if;
  exception when unique_violation then
    raise exception 'This learner code is already in use.';
  end;
  return v_student::text;
end $$;

-- Sets or clears (null path) a learner's photo. The path must be an uploaded object of the form
-- "<school>/<learner>/<epoch ms>.<ext>" in the caller's school and this learner's folder.
create function public.velmora_set_class_learner_photo(p_class_id uuid, p_year_id uuid, p_student_id uuid,
                                                       p_path text)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.class_learner_access(p_class_id, p_year_id, 'photo');
  v_path text := nullif(p_path, '');
begin
  perform velmora_private.require_class_enrolment(p_student_id, p_class_id, p_year_id);
  if v_path is not null
     and (not velmora_private.is_photo_path(v_path, v_school, p_student_id)
          or not exists (select from storage.objects where bucket_id = 'student-photos' and name = v_path)) then
    raise exception 'Upload a photo for this learner before attaching it.';
  end if;
  update public.students set photo_url = v_path where id = p_student_id and school_id = v_school;
end $$;

-- Read form (no values): the class teacher's four comments of the learner's term report and
-- whether it is published. Write form: stores those four and answers the read form. Refused once
-- the report is published.
create function public.velmora_class_report_comments(p_class_id uuid, p_term_id uuid, p_student_id uuid,
                                                     p_values jsonb default null)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(p_values is not null);
  v_year uuid;
  v_report public.learner_reports;
  v_fields constant text[] := array['conduct', 'attitude', 'interest', 'class_teacher_remarks'];
begin
  select t.academic_year_id into v_year from public.terms t
  join public.academic_years y on y.id = t.academic_year_id
  where t.id = p_term_id and y.school_id = v_school;
  if not found or velmora_private.class_school(p_class_id) is distinct from v_school
     or (velmora_private.my_role() <> 'school_admin'
         and not exists (select from public.class_teacher_assignments
                         where class_id = p_class_id and academic_year_id = v_year
                           and teacher_user_id = auth.uid())) then
    raise exception 'Select a term from your assigned class.';
  end if;
  perform velmora_private.require_class_enrolment(p_student_id, p_class_id, v_year);

  if p_values is not null then
    if jsonb_typeof(p_values) <> 'object' then
      raise exception 'Class teachers cannot set headteacher remarks, promotion, fees or publication.';
    end if;
    if exists (select from jsonb_object_keys(p_values) k where k <> all (v_fields)) then
      raise exception 'Class teachers cannot set headteacher remarks, promotion, fees or publication.';
    end if;
    if exists (select from jsonb_each(p_values) v
               where jsonb_typeof(v.value) not in ('string', 'null') or char_length(v.value #>> '{}') > 1000) then
      raise exception 'Report comments must contain up to 1000 characters.';
    end if;
    insert into public.learner_reports (school_id, student_id, term_id)
    values (v_school, p_student_id, p_term_id)
    on conflict (student_id, term_id) do nothing;
    select * into v_report from public.learner_reports
    where student_id = p_student_id and term_id = p_term_id for update;
    if v_report.published_at is not null then
      raise exception 'Published report comments are locked. Ask your school admin to reopen the report.';
    end if;
    update public.learner_reports
    set conduct = case when p_values ? 'conduct' then p_values ->> 'conduct' else conduct end,
        attitude = case when p_values ? 'attitude' then p_values ->> 'attitude' else attitude end,
        interest = case when p_values ? 'interest' then p_values ->> 'interest' else interest end,
        class_teacher_remarks = case when p_values ? 'class_teacher_remarks'
                                     then p_values ->> 'class_teacher_remarks' else class_teacher_remarks end
    where id = v_report.id;
  end if;

  select * into v_report from public.learner_reports where student_id = p_student_id and term_id = p_term_id;
  return jsonb_strip_nulls(jsonb_build_object(
    'conduct', v_report.conduct, 'attitude', v_report.attitude, 'interest', v_report.interest,
    'class_teacher_remarks', v_report.class_teacher_remarks))
    || jsonb_build_object('published', v_report.published_at is not null);
end $$;

revoke all on function public.velmora_class_learners(uuid, uuid),
  public.velmora_import_class_learners(uuid, uuid, jsonb),
  public.velmora_save_class_learner(uuid, uuid, uuid, jsonb),
  public.velmora_set_class_learner_photo(uuid, uuid, uuid, text),
  public.velmora_class_report_comments(uuid, uuid, uuid, jsonb) from public, anon;
grant execute on function public.velmora_class_learners(uuid, uuid),
  public.velmora_import_class_learners(uuid, uuid, jsonb),
  public.velmora_save_class_learner(uuid, uuid, uuid, jsonb),
  public.velmora_set_class_learner_photo(uuid, uuid, uuid, text),
  public.velmora_class_report_comments(uuid, uuid, uuid, jsonb) to authenticated;
