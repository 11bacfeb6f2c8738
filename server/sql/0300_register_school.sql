-- School registration: a signed-in account that belongs to no school creates one and becomes its
-- administrator, all in one transaction. The input rules are the set-up page's, checked again
-- here for any caller.
-- The text without white space of any kind around it, as the client trims it.
create or replace function velmora_private.trim_space(p_text text) returns text
language sql immutable
as $$ select regexp_replace(coalesce(p_text, ''), '^\s+|\s+$', '', 'g') $$;

create or replace function public.register_school(school_name text, school_code text, region text,
                                                  district text, school_email text, phone text,
                                                  admin_name text)
returns text
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_uid uuid := auth.uid();
  v_name text := velmora_private.trim_space(school_name);
  v_code text := velmora_private.trim_space(school_code);
  v_region text := velmora_private.trim_space(region);
  v_district text := velmora_private.trim_space(district);
  v_email text := velmora_private.trim_space(school_email);
  v_phone text := velmora_private.trim_space(phone);
  v_admin text := velmora_private.trim_space(admin_name);
  v_school uuid;
begin
  if v_uid is null then
    raise exception 'You do not have permission to register a school without signing in.'
      using errcode = '42501';
  end if;
  if exists (select from public.school_users u where u.id = v_uid) then
    raise exception 'Your account already belongs to a school.';
  end if;
  if v_name = '' or v_code = '' then
    raise exception 'School name and school code are required.';
  end if;
  if v_admin = '' or v_phone = '' or v_region = '' or v_district = '' then
    raise exception 'Administrator name, phone, region and district are required.';
  end if;
  if v_code !~ '^[A-Za-z0-9_-]{3,30}$' then
    raise exception 'The school code must have 3–30 letters, numbers, hyphens or underscores.';
  end if;
  if length(regexp_replace(v_phone, '[^0-9]', '', 'g')) < 10 then
    raise exception 'The phone number must have at least 10 digits.';
  end if;
  if v_email <> '' and position('@' in v_email) = 0 then
    raise exception 'The school email must be a valid email address.';
  end if;

  -- A code taken in any mix of capitals fails here with 23505 from schools_school_code_key.
  insert into public.schools (name, school_code, region, district, phone, email, created_by)
    values (v_name, upper(v_code), v_region, v_district, v_phone, nullif(v_email, ''), v_uid)
    returning id into v_school;
  insert into public.school_users (id, school_id, role, full_name)
    values (v_uid, v_school, 'school_admin', v_admin);
  insert into public.staff_profiles (staff_user_id, school_id, status)
    values (v_uid, v_school, 'active');
  perform velmora_private.audit(v_school, v_uid, 'school.registered', 'school', v_school::text,
                                jsonb_build_object('school_code', upper(v_code)));

  -- Per-school seeds of areas whose tables arrive with their own migrations; each is written
  -- once its table exists.
  if to_regclass('public.lesson_reminder_settings') is not null then
    execute 'insert into public.lesson_reminder_settings (school_id) values ($1)
             on conflict do nothing' using v_school;
  end if;
  if to_regclass('public.assessment_schemes') is not null
     and to_regclass('public.assessment_components') is not null then
    execute $seed$
      with scheme as (
        insert into public.assessment_schemes (school_id, name, phase, kind)
          values ($1, 'Standard 30/70 (SBA /30 + Exams /70)', 'Basic 2–9', 'sba_30_70')
          returning id)
      insert into public.assessment_components (scheme_id, name, max_score, weight_percent, sequence_no)
        select scheme.id, c.name, c.max_score, c.weight_percent, c.sequence_no
          from scheme, (values ('Class Score (SBA)', 30, 30, 1),
                               ('End-of-Term Exam', 70, 70, 2)) as c(name, max_score, weight_percent, sequence_no)
    $seed$ using v_school;
  end if;
  if to_regclass('velmora_private.school_houses') is not null then
    execute $seed$
      insert into velmora_private.school_houses (school_id, name, sort_order)
        select $1, h.name, h.position
          from unnest(array['Red House', 'Blue House', 'Green House', 'Yellow House'])
               with ordinality as h(name, position)
    $seed$ using v_school;
  end if;
  return v_school::text;
end $$;

revoke execute on function public.register_school(text, text, text, text, text, text, text) from public;
grant execute on function public.register_school(text, text, text, text, text, text, text) to authenticated;
