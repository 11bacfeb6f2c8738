-- Remote procedures of school administration. Each finds the caller's school from the token and
-- does its whole change in the request's one transaction.

create function public.velmora_save_class_teacher(p_class_id uuid, p_year_id uuid, p_teacher_id uuid,
                                                  p_can_register boolean)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(
    'Class teacher assignments can only be changed by a school administrator.');
begin
  if not exists (select from public.classes where id = p_class_id and school_id = v_school and active) then
    raise exception 'Select an active class for the class teacher.';
  end if;
  if p_year_id is null or velmora_private.year_school(p_year_id) is distinct from v_school then
    raise exception 'Select an academic year for the class teacher.';
  end if;
  if p_teacher_id is null then
    delete from public.class_teacher_assignments where class_id = p_class_id and academic_year_id = p_year_id;
    return;
  end if;
  if not exists (select from public.school_users where id = p_teacher_id and school_id = v_school
                   and role in ('teacher', 'class_teacher')) then
    raise exception 'Choose a teacher from your school for this class.';
  end if;
  insert into public.class_teacher_assignments (school_id, class_id, academic_year_id, teacher_user_id,
                                                can_register_learners)
  values (v_school, p_class_id, p_year_id, p_teacher_id, coalesce(p_can_register, false))
  on conflict (class_id, academic_year_id) do update
    set teacher_user_id = excluded.teacher_user_id,
        can_register_learners = excluded.can_register_learners;
end $$;

create function public.setup_standard_academic_structure() returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(
    'Only a school administrator can set up the academic structure.');
  v_result jsonb;
begin
  insert into public.classes (school_id, name, level)
  select v_school, 'Basic ' || l, l from generate_series(2, 9) l
  on conflict (school_id, lower(btrim(name))) do nothing;

  insert into public.subjects (school_id, name, code, phase)
  select v_school, c.name, c.code, c.phase from public.subjects c
  where c.school_id is null
  on conflict (school_id, upper(code)) where school_id is not null do nothing;

  insert into public.class_subjects (school_id, class_id, subject_id)
  select v_school, k.id, s.id
  from public.classes k
  join velmora_private.standard_subject_levels l on k.level between l.min_level and l.max_level
  join public.subjects s on s.school_id = v_school and upper(s.code) = l.code and s.active
  where k.school_id = v_school and k.active and lower(btrim(k.name)) = 'basic ' || k.level
  on conflict (class_id, subject_id) do nothing;

  select jsonb_build_object(
    'classes', (select count(*) from public.classes
                where school_id = v_school and active and level between 2 and 9
                  and lower(btrim(name)) = 'basic ' || level),
    'subjects', (select count(*) from public.subjects where school_id = v_school and active),
    'class_subject_links', (select count(*) from public.class_subjects where school_id = v_school and active))
  into v_result;
  return v_result;
end $$;

create function public.velmora_replace_teacher_assignments(p_teacher_id uuid, p_year_id uuid,
                                                           p_assignments jsonb)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(
    'Only a school administrator can change teaching assignments.');
  v_items jsonb := coalesce(p_assignments, '[]');
  v_item jsonb;
begin
  if p_year_id is null or velmora_private.year_school(p_year_id) is distinct from v_school then
    raise exception 'Select an academic year of your school.';
  end if;
  if not velmora_private.is_member(p_teacher_id, v_school) then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if jsonb_typeof(v_items) <> 'array' then
    raise exception 'Select an active class for every assignment.';
  end if;
  for v_item in select * from jsonb_array_elements(v_items) loop
    if jsonb_typeof(v_item) <> 'object' or not exists (
         select from public.classes
         where id::text = v_item ->> 'class_id' and school_id = v_school and active) then
      raise exception 'Select an active class for every assignment.';
    end if;
    if not exists (select from public.class_subjects cs join public.subjects s on s.id = cs.subject_id
                   where cs.class_id::text = v_item ->> 'class_id'
                     and cs.subject_id::text = v_item ->> 'subject_id'
                     and cs.active and s.active and cs.school_id = v_school) then
      raise exception 'Select an active subject for each class (the subject is not offered in that class).';
    end if;
  end loop;

  delete from public.teacher_assignments
  where school_id = v_school and teacher_user_id = p_teacher_id and academic_year_id = p_year_id;
  insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id)
  select distinct v_school, p_teacher_id, (i ->> 'class_id')::uuid, (i ->> 'subject_id')::uuid, p_year_id
  from jsonb_array_elements(v_items) i;
end $$;

create function public.remove_school_teacher(p_teacher_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(
    'Teacher removal is not possible: only a school administrator can remove teachers.');
  v_name text;
begin
  select full_name into v_name from public.school_users
  where id = p_teacher_id and school_id = v_school and role in ('teacher', 'class_teacher')
    and id <> auth.uid();
  if not found then
    raise exception 'Teacher removal is not possible: this account is not a teacher of your school.';
  end if;
  begin
    delete from public.school_users where id = p_teacher_id;
  exception when foreign_key_violation then
    raise exception 'Teacher removal is not possible while the teacher has timetable periods, library loans or payroll entries.';
  end;
  perform velmora_private.audit(v_school, auth.uid(), 'teacher.removed', 'school_users',
                                p_teacher_id::text, jsonb_build_object('full_name', v_name));
end $$;

create function public.set_current_academic_year(p_school_id uuid, p_year_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(
    'Only a school administrator can change the current academic year.');
begin
  if p_school_id is distinct from v_school then
    raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
  end if;
  if p_year_id is null or velmora_private.year_school(p_year_id) is distinct from v_school then
    raise exception 'Select an academic year of your school.';
  end if;
  update public.academic_years set is_current = false
  where school_id = v_school and is_current and id <> p_year_id;
  update public.academic_years set is_current = true where id = p_year_id and not is_current;
  perform velmora_private.audit(v_school, auth.uid(), 'academic_year.current_changed', 'academic_years',
                                p_year_id::text, '{}');
end $$;

revoke all on function public.velmora_save_class_teacher(uuid, uuid, uuid, boolean),
  public.setup_standard_academic_structure(), public.velmora_replace_teacher_assignments(uuid, uuid, jsonb),
  public.remove_school_teacher(uuid), public.set_current_academic_year(uuid, uuid) from public, anon;
grant execute on function public.velmora_save_class_teacher(uuid, uuid, uuid, boolean),
  public.setup_standard_academic_structure(), public.velmora_replace_teacher_assignments(uuid, uuid, jsonb),
  public.remove_school_teacher(uuid), public.set_current_academic_year(uuid, uuid) to authenticated;
